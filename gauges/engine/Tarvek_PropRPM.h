// Constants of the propeller RPM gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace prop_rpm {

inline constexpr int32_t DIAL = 5888;
inline constexpr int32_t LEFT_NEEDLE = 6144;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 6400; // white, engine 2

inline constexpr Point NEEDLE_POSITION{174, 168};

// Marked 0 to 20 (x100 RPM), clockwise over the top from the lower left.
inline constexpr NonlinearityEntry SCALE[] = {
    {75, 228, 0.0, 0.0},
    {275, 226, 2000.0, 0.0},
};
inline constexpr double SCALE_TOP = 2000.0;
inline constexpr double MAJOR_MARK_STEP = 200.0; // labelled
inline constexpr double MINOR_MARK_STEP = 50.0;
inline constexpr double RED_ARC_FROM = 1900.0;
inline constexpr double RED_ARC_TO = SCALE_TOP;

// The numbers count hundreds of RPM (the dial's legend says x100).
inline constexpr round_gauge::ScaleLabel LABELS[] = {
    {0.0, "0"},     {200.0, "2"},   {400.0, "4"},   {600.0, "6"},   {800.0, "8"},   {1000.0, "10"},
    {1200.0, "12"}, {1400.0, "14"}, {1600.0, "16"}, {1800.0, "18"}, {2000.0, "20"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace prop_rpm
