// Constants of the oil temperature and pressure gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace oil {

inline constexpr int32_t DIAL = 5376;
inline constexpr int32_t LEFT_TEMPERATURE_NEEDLE = 5632;  // yellow, engine 1
inline constexpr int32_t RIGHT_TEMPERATURE_NEEDLE = 5888; // white, engine 2
inline constexpr int32_t LEFT_PRESSURE_NEEDLE = 6144;     // yellow, engine 1
inline constexpr int32_t RIGHT_PRESSURE_NEEDLE = 6400;    // white, engine 2

inline constexpr Point NEEDLE_POSITION{174, 168};

// Temperature, right-hand scale 0 to 120 degrees C: the table lists 120
// first, so the needles turn clockwise from 120 (upper right) to 0 (lower right).
inline constexpr NonlinearityEntry TEMPERATURE_SCALE[] = {
    {231, 70, 120.0, 0.0},
    {233, 270, 0.0, 0.0},
};
inline constexpr double TEMPERATURE_TOP = 120.0;
inline constexpr double TEMPERATURE_MAJOR_MARK_STEP = 20.0; // labelled
inline constexpr double TEMPERATURE_MINOR_MARK_STEP = 5.0;
inline constexpr double TEMPERATURE_YELLOW_ARC_FROM = 0.0; // oil too cold for high power
inline constexpr double TEMPERATURE_YELLOW_ARC_TO = 40.0;
inline constexpr double TEMPERATURE_RED_MARK = TEMPERATURE_TOP;

inline constexpr round_gauge::ScaleLabel TEMPERATURE_LABELS[] = {
    {0.0, "0"}, {20.0, "20"}, {40.0, "40"}, {60.0, "60"}, {80.0, "80"}, {100.0, "100"}, {120.0, "120"},
};

// Pressure, left-hand scale 0 to 80 PSI (marked 0 to 8, x10), clockwise from the lower left.
inline constexpr NonlinearityEntry PRESSURE_SCALE[] = {
    {87, 243, 0.0, 0.0},
    {84, 95, 80.0, 0.0},
};
inline constexpr double PRESSURE_TOP = 80.0;
inline constexpr double PRESSURE_MAJOR_MARK_STEP = 10.0; // every second one labelled
inline constexpr double PRESSURE_MINOR_MARK_STEP = 5.0;
// Red below the idle minimum and above the maximum, yellow between them and the normal range.
inline constexpr double PRESSURE_LOW_RED_TO = 10.0;
inline constexpr double PRESSURE_LOW_YELLOW_TO = 25.0;
inline constexpr double PRESSURE_HIGH_YELLOW_FROM = 60.0;
inline constexpr double PRESSURE_HIGH_RED_FROM = 70.0;

// The numbers count tens of PSI (the dial's legend says x10).
inline constexpr round_gauge::ScaleLabel PRESSURE_LABELS[] = {
    {0.0, "0"}, {20.0, "2"}, {40.0, "4"}, {60.0, "6"}, {80.0, "8"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_TEMPERATURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_TEMPERATURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {LEFT_PRESSURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_PRESSURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace oil
