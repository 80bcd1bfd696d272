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

// Pressure, left-hand scale 0 to 80 PSI (marked 0 to 8, x10), clockwise from the lower left.
inline constexpr NonlinearityEntry PRESSURE_SCALE[] = {
    {87, 243, 0.0, 0.0},
    {84, 95, 80.0, 0.0},
};
inline constexpr double PRESSURE_TOP = 80.0;

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_TEMPERATURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_TEMPERATURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {LEFT_PRESSURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_PRESSURE_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace oil
