// Constants of the exhaust temperature and manifold pressure gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace egt_suc {

inline constexpr int32_t DIAL = 6144;
inline constexpr int32_t LEFT_EXHAUST_NEEDLE = 6400;   // yellow, engine 1
inline constexpr int32_t RIGHT_EXHAUST_NEEDLE = 8192;  // white, engine 2
inline constexpr int32_t LEFT_MANIFOLD_NEEDLE = 8448;  // yellow, engine 1
inline constexpr int32_t RIGHT_MANIFOLD_NEEDLE = 8704; // white, engine 2

inline constexpr Point NEEDLE_POSITION{174, 168};

// Exhaust gas, right-hand scale 0 to 650 degrees C (marked 0 to 6, x100): the
// table lists 650 first, so the needles turn clockwise from 650 (upper right)
// to 0 (lower right).
inline constexpr NonlinearityEntry EXHAUST_SCALE[] = {
    {223, 66, 650.0, 0.0},
    {223, 273, 0.0, 0.0},
};
inline constexpr double EXHAUST_TOP = 650.0;
inline constexpr double EXHAUST_MAJOR_MARK_STEP = 100.0; // labelled, 0 to 600
inline constexpr double EXHAUST_MAJOR_MARK_TOP = 600.0;
inline constexpr double EXHAUST_MINOR_MARK_STEP = 25.0;  // on to the scale's end
inline constexpr double EXHAUST_RED_MARK = EXHAUST_TOP;

// The numbers count hundreds of degrees (the dial's legend says x100).
inline constexpr round_gauge::ScaleLabel EXHAUST_LABELS[] = {
    {0.0, "0"}, {100.0, "1"}, {200.0, "2"}, {300.0, "3"}, {400.0, "4"}, {500.0, "5"}, {600.0, "6"},
};

// Manifold pressure, left-hand scale 0 to 100 (marked 0 to 10, inches of
// mercury), clockwise from the lower left.
inline constexpr NonlinearityEntry MANIFOLD_SCALE[] = {
    {101, 259, 0.0, 0.0},
    {101, 83, 100.0, 0.0},
};
inline constexpr double MANIFOLD_TOP = 100.0;
inline constexpr double MANIFOLD_MAJOR_MARK_STEP = 10.0; // every second one labelled
inline constexpr double MANIFOLD_MINOR_MARK_STEP = 5.0;

// The numbers count tens of the value, as the marks 0 to 10 stand for 0 to 100.
inline constexpr round_gauge::ScaleLabel MANIFOLD_LABELS[] = {
    {0.0, "0"}, {20.0, "2"}, {40.0, "4"}, {60.0, "6"}, {80.0, "8"}, {100.0, "10"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_EXHAUST_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_EXHAUST_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {LEFT_MANIFOLD_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_MANIFOLD_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace egt_suc
