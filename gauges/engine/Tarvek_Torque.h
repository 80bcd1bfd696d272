// Constants of the propeller torque gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace torque {

inline constexpr int32_t DIAL = 6400;
inline constexpr int32_t LEFT_NEEDLE = 5888;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 6144; // white, engine 2

inline constexpr Point NEEDLE_POSITION{176, 170};

// Marked 0 to 35 (x100 foot-pounds), clockwise over the top from the left.
inline constexpr NonlinearityEntry SCALE[] = {
    {68, 198, 0.0, 0.0},
    {286, 199, 3500.0, 0.0},
};
inline constexpr double SCALE_TOP = 3500.0;
inline constexpr double MAJOR_MARK_STEP = 500.0; // labelled
inline constexpr double MINOR_MARK_STEP = 100.0;
inline constexpr double RED_MARK = SCALE_TOP; // the limit, a red line

// The numbers count hundreds of foot-pounds (the dial's legend says x100).
inline constexpr round_gauge::ScaleLabel LABELS[] = {
    {0.0, "0"},     {500.0, "5"},   {1000.0, "10"}, {1500.0, "15"},
    {2000.0, "20"}, {2500.0, "25"}, {3000.0, "30"}, {3500.0, "35"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace torque
