// Constants of the oil temperature and pressure gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace oil {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_oil];

inline constexpr int32_t DIAL = 5376;
inline constexpr int32_t LEFT_TEMPERATURE_NEEDLE = 5632;  // yellow, engine 1
inline constexpr int32_t RIGHT_TEMPERATURE_NEEDLE = 5888; // white, engine 2
inline constexpr int32_t LEFT_PRESSURE_NEEDLE = 6144;     // yellow, engine 1
inline constexpr int32_t RIGHT_PRESSURE_NEEDLE = 6400;    // white, engine 2
inline constexpr PairBitmaps TEMPERATURE_NEEDLES{LEFT_TEMPERATURE_NEEDLE, RIGHT_TEMPERATURE_NEEDLE};
inline constexpr PairBitmaps PRESSURE_NEEDLES{LEFT_PRESSURE_NEEDLE, RIGHT_PRESSURE_NEEDLE};

inline constexpr Point NEEDLE_POSITION{174, 168};

// Temperature, right-hand scale 0 to 120 degrees C: the table lists 120
// first, so the needles turn clockwise from 120 (upper right) to 0 (lower
// right). Yellow while the oil is too cold for high power, a red line at 120
// reaching past the marks' outer ends (the needle tip stays on white below it).
inline constexpr NonlinearityEntry TEMPERATURE_TABLE[] = {
    {231, 70, 120.0, 0.0},
    {233, 270, 0.0, 0.0},
};
inline constexpr ScaleLabel TEMPERATURE_LABELS[] = {
    {0.0, "0"}, {20.0, "20"}, {40.0, "40"}, {60.0, "60"}, {80.0, "80"}, {100.0, "100"}, {120.0, "120"},
};
inline constexpr ScaleBand TEMPERATURE_BANDS[] = {{0.0, 40.0, Zone::caution}};
inline constexpr RedLine TEMPERATURE_LIMIT[] = {{120.0, FACE_RADIUS - 3, 5.0}};

// Pressure, left-hand scale 0 to 80 PSI (marked 0 to 8, x10), clockwise from
// the lower left. Red below the idle minimum and above the maximum, yellow
// between them and the normal range.
inline constexpr NonlinearityEntry PRESSURE_TABLE[] = {
    {87, 243, 0.0, 0.0},
    {84, 95, 80.0, 0.0},
};
// The numbers count tens of PSI (the dial's legend says x10), every second mark.
inline constexpr ScaleLabel PRESSURE_LABELS[] = {
    {0.0, "0"}, {20.0, "2"}, {40.0, "4"}, {60.0, "6"}, {80.0, "8"},
};
inline constexpr ScaleBand PRESSURE_BANDS[] = {
    {0.0, 10.0, Zone::warning},
    {10.0, 25.0, Zone::caution},
    {60.0, 70.0, Zone::caution},
    {70.0, 80.0, Zone::warning},
};

//                                      table              bottom top    major minor major top  labels              size  rings     bands              red lines
inline constexpr NeedleScale TEMPERATURE{TEMPERATURE_TABLE, 0.0, 120.0, 20.0, 5.0,  120.0,     TEMPERATURE_LABELS, 20.0, LR_RINGS, TEMPERATURE_BANDS, TEMPERATURE_LIMIT};
inline constexpr NeedleScale PRESSURE   {PRESSURE_TABLE,    0.0, 80.0,  10.0, 5.0,  80.0,      PRESSURE_LABELS,    22.0, LR_RINGS, PRESSURE_BANDS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_TEMPERATURE_NEEDLE),
    lr_needle_bitmap(RIGHT_TEMPERATURE_NEEDLE),
    lr_needle_bitmap(LEFT_PRESSURE_NEEDLE),
    lr_needle_bitmap(RIGHT_PRESSURE_NEEDLE),
};

} // namespace oil
