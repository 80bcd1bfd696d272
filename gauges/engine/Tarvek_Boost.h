// Constants of the turbo boost gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace boost {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_Boost];

inline constexpr int32_t DIAL = 5632;
inline constexpr int32_t LEFT_NEEDLE = 5888;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 6144; // white, engine 2
inline constexpr PairBitmaps NEEDLES{LEFT_NEEDLE, RIGHT_NEEDLE};

inline constexpr Point NEEDLE_POSITION{174, 169};

// Percent, marked 0 to 10 (x10), clockwise over the top from the lower left.
inline constexpr NonlinearityEntry BOOST_TABLE[] = {
    {76, 228, 0.0, 0.0},
    {274, 227, 100.0, 0.0},
};
// The numbers count tens of percent (the dial's legend says x10).
inline constexpr ScaleLabel BOOST_LABELS[] = {
    {0.0, "0"},  {10.0, "1"}, {20.0, "2"}, {30.0, "3"}, {40.0, "4"},  {50.0, "5"},
    {60.0, "6"}, {70.0, "7"}, {80.0, "8"}, {90.0, "9"}, {100.0, "10"},
};

//                                table        bottom top    major minor major top  labels        size  rings
inline constexpr NeedleScale BOOST{BOOST_TABLE, 0.0, 100.0, 10.0, 5.0, 100.0,     BOOST_LABELS, 24.0, LR_RINGS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_NEEDLE),
    lr_needle_bitmap(RIGHT_NEEDLE),
};

} // namespace boost
