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
inline constexpr double LOAD_MAJOR_MARK_STEP = 10.0; // labelled
inline constexpr double LOAD_MINOR_MARK_STEP = 2.0;

inline constexpr round_gauge::ScaleLabel LOAD_LABELS[] = {
    {0.0, "0"}, {10.0, "10"}, {20.0, "20"}, {30.0, "30"}, {40.0, "40"}, {50.0, "50"}, {60.0, "60"},
};

// Bus volts, right-hand scale 0 to 30: the table lists 30 first, so the
// needle turns clockwise from 30 (upper right) to 0 (lower right).
inline constexpr NonlinearityEntry VOLTAGE_SCALE[] = {
    {273, 111, 30.0, 0.0},
    {273, 226, 0.0, 0.0},
};
inline constexpr double VOLTAGE_TOP = 30.0;
inline constexpr double VOLTAGE_MAJOR_MARK_STEP = 10.0; // labelled
inline constexpr double VOLTAGE_MINOR_MARK_STEP = 2.0;

inline constexpr round_gauge::ScaleLabel VOLTAGE_LABELS[] = {
    {0.0, "0"}, {10.0, "10"}, {20.0, "20"}, {30.0, "30"},
};

// The voltage scale in pixels from the pivot. Its needle is shorter than the
// L/R needles, so its marks form an inner ring that the tip lands on the
// white of; the load scale keeps round_gauge's radii.
inline constexpr int32_t VOLTAGE_NEEDLE_TIP_DISTANCE = VOLTAGE_NEEDLE_SIZE.width - 1 - VOLTAGE_NEEDLE_PIVOT.x;
inline constexpr int32_t VOLTAGE_MARK_OUTER_RADIUS = 128;
inline constexpr int32_t VOLTAGE_MAJOR_MARK_INNER_RADIUS = 102;
inline constexpr int32_t VOLTAGE_MINOR_MARK_INNER_RADIUS = 110;
inline constexpr int32_t VOLTAGE_LABEL_RADIUS = 84; // centre of a mark's number
static_assert(VOLTAGE_MINOR_MARK_INNER_RADIUS + 2 <= VOLTAGE_NEEDLE_TIP_DISTANCE &&
              VOLTAGE_NEEDLE_TIP_DISTANCE + 2 < VOLTAGE_MARK_OUTER_RADIUS,
              "the voltage needle's tip must land on the white part of every voltage mark");

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 24},
    {LEFT_LOAD_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_LOAD_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {VOLTAGE_NEEDLE, VOLTAGE_NEEDLE_SIZE.width, VOLTAGE_NEEDLE_SIZE.height, 8},
};

} // namespace amps_volts
