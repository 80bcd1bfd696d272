// Constants of the propeller RPM gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace prop_rpm {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_PropRPM];

inline constexpr int32_t DIAL = 5888;
inline constexpr int32_t LEFT_NEEDLE = 6144;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 6400; // white, engine 2
inline constexpr PairBitmaps NEEDLES{LEFT_NEEDLE, RIGHT_NEEDLE};

inline constexpr Point NEEDLE_POSITION{174, 168};

// Marked 0 to 20 (x100 RPM), clockwise over the top from the lower left; red
// from 1900 to the top.
inline constexpr NonlinearityEntry RPM_TABLE[] = {
    {75, 228, 0.0, 0.0},
    {275, 226, 2000.0, 0.0},
};
// The numbers count hundreds of RPM (the dial's legend says x100).
inline constexpr ScaleLabel RPM_LABELS[] = {
    {0.0, "0"},     {200.0, "2"},   {400.0, "4"},   {600.0, "6"},   {800.0, "8"},   {1000.0, "10"},
    {1200.0, "12"}, {1400.0, "14"}, {1600.0, "16"}, {1800.0, "18"}, {2000.0, "20"},
};
inline constexpr ScaleBand RPM_BANDS[] = {{1900.0, 2000.0, Zone::warning}};

//                              table      bottom top     major  minor major top  labels      size  rings     bands
inline constexpr NeedleScale RPM{RPM_TABLE, 0.0, 2000.0, 200.0, 50.0, 2000.0,    RPM_LABELS, 24.0, LR_RINGS, RPM_BANDS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_NEEDLE),
    lr_needle_bitmap(RIGHT_NEEDLE),
};

} // namespace prop_rpm
