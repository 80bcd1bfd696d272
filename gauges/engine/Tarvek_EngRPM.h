// Constants of the engine RPM gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace eng_rpm {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_EngRPM];

inline constexpr int32_t DIAL = 6144;
inline constexpr int32_t LEFT_NEEDLE = 6400;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 8192; // white, engine 2
inline constexpr PairBitmaps NEEDLES{LEFT_NEEDLE, RIGHT_NEEDLE};

inline constexpr Point NEEDLE_POSITION{176, 169};

// Marked 0 to 40 (x100 RPM), clockwise over the top from the lower left; red
// from 3500 to the top.
inline constexpr NonlinearityEntry RPM_TABLE[] = {
    {78, 228, 0.0, 0.0},
    {275, 226, 4000.0, 0.0},
};
// The numbers count hundreds of RPM (the dial's legend says x100).
inline constexpr ScaleLabel RPM_LABELS[] = {
    {0.0, "0"},     {500.0, "5"},   {1000.0, "10"}, {1500.0, "15"}, {2000.0, "20"},
    {2500.0, "25"}, {3000.0, "30"}, {3500.0, "35"}, {4000.0, "40"},
};
inline constexpr ScaleBand RPM_BANDS[] = {{3500.0, 4000.0, Zone::warning}};

//                              table      bottom top     major  minor  major top  labels      size  rings     bands
inline constexpr NeedleScale RPM{RPM_TABLE, 0.0, 4000.0, 500.0, 100.0, 4000.0,    RPM_LABELS, 24.0, LR_RINGS, RPM_BANDS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_NEEDLE),
    lr_needle_bitmap(RIGHT_NEEDLE),
};

} // namespace eng_rpm
