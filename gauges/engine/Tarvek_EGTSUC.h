// Constants of the exhaust temperature and manifold pressure gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace egt_suc {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_EGTSUC];

inline constexpr int32_t DIAL = 6144;
inline constexpr int32_t LEFT_EXHAUST_NEEDLE = 6400;   // yellow, engine 1
inline constexpr int32_t RIGHT_EXHAUST_NEEDLE = 8192;  // white, engine 2
inline constexpr int32_t LEFT_MANIFOLD_NEEDLE = 8448;  // yellow, engine 1
inline constexpr int32_t RIGHT_MANIFOLD_NEEDLE = 8704; // white, engine 2
inline constexpr PairBitmaps EXHAUST_NEEDLES{LEFT_EXHAUST_NEEDLE, RIGHT_EXHAUST_NEEDLE};
inline constexpr PairBitmaps MANIFOLD_NEEDLES{LEFT_MANIFOLD_NEEDLE, RIGHT_MANIFOLD_NEEDLE};

inline constexpr Point NEEDLE_POSITION{174, 168};

// Exhaust gas, right-hand scale 0 to 650 degrees C (marked 0 to 6, x100): the
// table lists 650 first, so the needles turn clockwise from 650 (upper right)
// to 0 (lower right). Major marks to 600, minor ones on to the scale's end; a
// red line at 650 reaching past the marks' outer ends (the needle tip stays
// on white below it).
inline constexpr NonlinearityEntry EXHAUST_TABLE[] = {
    {223, 66, 650.0, 0.0},
    {223, 273, 0.0, 0.0},
};
// The numbers count hundreds of degrees (the dial's legend says x100).
inline constexpr ScaleLabel EXHAUST_LABELS[] = {
    {0.0, "0"}, {100.0, "1"}, {200.0, "2"}, {300.0, "3"}, {400.0, "4"}, {500.0, "5"}, {600.0, "6"},
};
inline constexpr RedLine EXHAUST_LIMIT[] = {{650.0, FACE_RADIUS - 3, 5.0}};

// Manifold pressure, left-hand scale 0 to 100 (marked 0 to 10, inches of
// mercury), clockwise from the lower left.
inline constexpr NonlinearityEntry MANIFOLD_TABLE[] = {
    {101, 259, 0.0, 0.0},
    {101, 83, 100.0, 0.0},
};
// The numbers count tens of the value, as the marks 0 to 10 stand for 0 to
// 100, every second mark.
inline constexpr ScaleLabel MANIFOLD_LABELS[] = {
    {0.0, "0"}, {20.0, "2"}, {40.0, "4"}, {60.0, "6"}, {80.0, "8"}, {100.0, "10"},
};

//                                  table           bottom top    major  minor major top  labels           size  rings     bands red lines
inline constexpr NeedleScale EXHAUST {EXHAUST_TABLE,  0.0, 650.0, 100.0, 25.0, 600.0,     EXHAUST_LABELS,  22.0, LR_RINGS, {},   EXHAUST_LIMIT};
inline constexpr NeedleScale MANIFOLD{MANIFOLD_TABLE, 0.0, 100.0, 10.0,  5.0,  100.0,     MANIFOLD_LABELS, 22.0, LR_RINGS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_EXHAUST_NEEDLE),
    lr_needle_bitmap(RIGHT_EXHAUST_NEEDLE),
    lr_needle_bitmap(LEFT_MANIFOLD_NEEDLE),
    lr_needle_bitmap(RIGHT_MANIFOLD_NEEDLE),
};

} // namespace egt_suc
