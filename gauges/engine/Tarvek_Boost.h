// Constants of the turbo boost gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace boost {

inline constexpr int32_t DIAL = 5632;
inline constexpr int32_t LEFT_NEEDLE = 5888;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 6144; // white, engine 2

inline constexpr Point NEEDLE_POSITION{174, 169};

// Percent, marked 0 to 10 (x10), clockwise over the top from the lower left.
inline constexpr NonlinearityEntry SCALE[] = {
    {76, 228, 0.0, 0.0},
    {274, 227, 100.0, 0.0},
};
inline constexpr double SCALE_TOP = 100.0;
inline constexpr double MAJOR_MARK_STEP = 10.0; // labelled
inline constexpr double MINOR_MARK_STEP = 5.0;

// The numbers count tens of percent (the dial's legend says x10).
inline constexpr round_gauge::ScaleLabel LABELS[] = {
    {0.0, "0"},  {10.0, "1"}, {20.0, "2"}, {30.0, "3"}, {40.0, "4"},  {50.0, "5"},
    {60.0, "6"}, {70.0, "7"}, {80.0, "8"}, {90.0, "9"}, {100.0, "10"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace boost
