// Constants of the alternator load and bus voltage gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace amps_volts {

inline constexpr int32_t DIAL = 8192;         // 24 bits per pixel
inline constexpr int32_t LEFT_LOAD_NEEDLE = 5888;  // yellow, engine 1
inline constexpr int32_t RIGHT_LOAD_NEEDLE = 6144; // white, engine 2
inline constexpr int32_t VOLTAGE_NEEDLE = 8448;    // plain white, tapered

inline constexpr Point NEEDLE_POSITION{176, 168};
inline constexpr Size VOLTAGE_NEEDLE_SIZE{130, 23};
inline constexpr Point VOLTAGE_NEEDLE_PIVOT{11, 11};

// Alternator load, left-hand scale 0 to 60, clockwise from the lower left.
inline constexpr NonlinearityEntry LOAD_SCALE[] = {
    {121, 268, 0.0, 0.0},
    {121, 71, 60.0, 0.0},
};
inline constexpr double LOAD_TOP = 60.0;

// Bus volts, right-hand scale 0 to 30: the table lists 30 first, so the
// needle turns clockwise from 30 (upper right) to 0 (lower right).
inline constexpr NonlinearityEntry VOLTAGE_SCALE[] = {
    {273, 111, 30.0, 0.0},
    {273, 226, 0.0, 0.0},
};
inline constexpr double VOLTAGE_TOP = 30.0;

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 24},
    {LEFT_LOAD_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_LOAD_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {VOLTAGE_NEEDLE, VOLTAGE_NEEDLE_SIZE.width, VOLTAGE_NEEDLE_SIZE.height, 8},
};

} // namespace amps_volts
