// Constants of the cylinder-head and coolant temperature gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace cht_wt {

inline constexpr int32_t DIAL = 6400;
inline constexpr int32_t LEFT_COOLANT_NEEDLE = 8192;  // yellow, engine 1
inline constexpr int32_t RIGHT_COOLANT_NEEDLE = 8448; // white, engine 2
inline constexpr int32_t LEFT_CHT_NEEDLE = 8704;      // yellow, engine 1
inline constexpr int32_t RIGHT_CHT_NEEDLE = 8960;     // white, engine 2

inline constexpr Point NEEDLE_POSITION{174, 168};

// Coolant, right-hand scale 0 to 120 degrees C: the table lists 120 first, so
// the needles turn clockwise from 120 (upper right) to 0 (lower right).
inline constexpr NonlinearityEntry COOLANT_SCALE[] = {
    {232, 69, 120.0, 0.0},
    {233, 268, 0.0, 0.0},
};
inline constexpr double COOLANT_TOP = 120.0;
inline constexpr double COOLANT_MAJOR_MARK_STEP = 20.0; // labelled
inline constexpr double COOLANT_MINOR_MARK_STEP = 5.0;
inline constexpr double COOLANT_RED_ARC_FROM = 110.0;
inline constexpr double COOLANT_RED_ARC_TO = COOLANT_TOP;

// The numbers count tens of degrees (the dial's legend says x10).
inline constexpr round_gauge::ScaleLabel COOLANT_LABELS[] = {
    {0.0, "0"}, {20.0, "2"}, {40.0, "4"}, {60.0, "6"}, {80.0, "8"}, {100.0, "10"}, {120.0, "12"},
};

// Cylinder head, left-hand scale 0 to 300 degrees C, clockwise from the lower left.
inline constexpr NonlinearityEntry CHT_SCALE[] = {
    {118, 268, 0.0, 0.0},
    {117, 71, 300.0, 0.0},
};
inline constexpr double CHT_TOP = 300.0;
inline constexpr double CHT_MAJOR_MARK_STEP = 50.0; // labelled
inline constexpr double CHT_MINOR_MARK_STEP = 10.0;
inline constexpr double CHT_RED_ARC_FROM = 260.0;
inline constexpr double CHT_RED_ARC_TO = CHT_TOP;

inline constexpr round_gauge::ScaleLabel CHT_LABELS[] = {
    {0.0, "0"}, {50.0, "5"}, {100.0, "10"}, {150.0, "15"}, {200.0, "20"}, {250.0, "25"}, {300.0, "30"},
};

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {LEFT_COOLANT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_COOLANT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {LEFT_CHT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
    {RIGHT_CHT_NEEDLE, round_gauge::LR_NEEDLE_SIZE.width, round_gauge::LR_NEEDLE_SIZE.height, 8},
};

} // namespace cht_wt
