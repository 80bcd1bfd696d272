// Constants of the alternator load and bus voltage gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace amps_volts {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_AmpsVolts];

inline constexpr int32_t DIAL = 8192;              // 24 bits per pixel
inline constexpr int32_t LEFT_LOAD_NEEDLE = 5888;  // yellow, engine 1
inline constexpr int32_t RIGHT_LOAD_NEEDLE = 6144; // white, engine 2
inline constexpr int32_t VOLTAGE_NEEDLE = 8448;    // plain white, tapered
inline constexpr PairBitmaps LOAD_NEEDLES{LEFT_LOAD_NEEDLE, RIGHT_LOAD_NEEDLE};

inline constexpr Point NEEDLE_POSITION{176, 168};
inline constexpr Size VOLTAGE_NEEDLE_SIZE{130, 23};
inline constexpr Point VOLTAGE_NEEDLE_PIVOT{11, 11};
inline constexpr int32_t VOLTAGE_NEEDLE_TIP_DISTANCE = VOLTAGE_NEEDLE_SIZE.width - 1 - VOLTAGE_NEEDLE_PIVOT.x;

// Alternator load, left-hand scale 0 to 60, clockwise from the lower left.
inline constexpr NonlinearityEntry LOAD_TABLE[] = {
    {121, 268, 0.0, 0.0},
    {121, 71, 60.0, 0.0},
};
inline constexpr ScaleLabel LOAD_LABELS[] = {
    {0.0, "0"}, {10.0, "10"}, {20.0, "20"}, {30.0, "30"}, {40.0, "40"}, {50.0, "50"}, {60.0, "60"},
};

// Bus volts, right-hand scale 0 to 30: the table lists 30 first, so the
// needle turns clockwise from 30 (upper right) to 0 (lower right).
inline constexpr NonlinearityEntry VOLTAGE_TABLE[] = {
    {273, 111, 30.0, 0.0},
    {273, 226, 0.0, 0.0},
};
inline constexpr ScaleLabel VOLTAGE_LABELS[] = {
    {0.0, "0"}, {10.0, "10"}, {20.0, "20"}, {30.0, "30"},
};

// The voltage needle is shorter than the L/R needles, so its marks form an
// inner ring that its tip lands on the white of.
inline constexpr ScaleRings VOLTAGE_RINGS{102, 110, 128, 120, 84};
static_assert(VOLTAGE_RINGS.minor_inner + 2 <= VOLTAGE_NEEDLE_TIP_DISTANCE &&
              VOLTAGE_NEEDLE_TIP_DISTANCE + 2 < VOLTAGE_RINGS.outer,
              "the voltage needle's tip must land on the white part of every voltage mark");

//                                  table          bottom top   major minor major top  labels          size  rings
inline constexpr NeedleScale LOAD   {LOAD_TABLE,    0.0,   60.0, 10.0, 2.0,  60.0,      LOAD_LABELS,    22.0, LR_RINGS};
inline constexpr NeedleScale VOLTAGE{VOLTAGE_TABLE, 0.0,   30.0, 10.0, 2.0,  30.0,      VOLTAGE_LABELS, 20.0, VOLTAGE_RINGS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL, 24),
    lr_needle_bitmap(LEFT_LOAD_NEEDLE),
    lr_needle_bitmap(RIGHT_LOAD_NEEDLE),
    {VOLTAGE_NEEDLE, VOLTAGE_NEEDLE_SIZE.width, VOLTAGE_NEEDLE_SIZE.height, 8},
};

} // namespace amps_volts
