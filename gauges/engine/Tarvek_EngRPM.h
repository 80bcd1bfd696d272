// Constants of the engine RPM gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace eng_rpm {

inline constexpr int32_t DIAL = 6144;
inline constexpr int32_t LEFT_NEEDLE = 6400;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 8192; // white, engine 2

inline constexpr Point NEEDLE_POSITION{176, 169};

// Marked 0 to 40 (x100 RPM), clockwise over the top from the lower left.
inline constexpr NonlinearityEntry SCALE[] = {
    {78, 228, 0.0, 0.0},
    {275, 226, 4000.0, 0.0},
};
inline constexpr double SCALE_TOP = 4000.0;
inline constexpr double MAJOR_MARK_STEP = 500.0; // labelled
inline constexpr double MINOR_MARK_STEP = 100.0;
inline constexpr double RED_ARC_FROM = 3500.0;
inline constexpr double RED_ARC_TO = SCALE_TOP;

// The numbers count hundreds of RPM (the dial's legend says x100).
inline constexpr round_gauge::ScaleLabel LABELS[] = {
    {0.0, "0"},     {500.0, "5"},   {1000.0, "10"}, {1500.0, "15"}, {2000.0, "20"},
    {2500.0, "25"}, {3000.0, "30"}, {3500.0, "35"}, {4000.0, "40"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace eng_rpm
