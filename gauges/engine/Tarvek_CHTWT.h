// Constants of the cylinder-head and coolant temperature gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace cht_wt {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_CHTWT];

inline constexpr int32_t DIAL = 6400;
inline constexpr int32_t LEFT_COOLANT_NEEDLE = 8192;  // yellow, engine 1
inline constexpr int32_t RIGHT_COOLANT_NEEDLE = 8448; // white, engine 2
inline constexpr int32_t LEFT_CHT_NEEDLE = 8704;      // yellow, engine 1
inline constexpr int32_t RIGHT_CHT_NEEDLE = 8960;     // white, engine 2
inline constexpr PairBitmaps COOLANT_NEEDLES{LEFT_COOLANT_NEEDLE, RIGHT_COOLANT_NEEDLE};
inline constexpr PairBitmaps CHT_NEEDLES{LEFT_CHT_NEEDLE, RIGHT_CHT_NEEDLE};

inline constexpr Point NEEDLE_POSITION{174, 168};

// Coolant, right-hand scale 0 to 120 degrees C: the table lists 120 first, so
// the needles turn clockwise from 120 (upper right) to 0 (lower right). Red
// from 110 to the top.
inline constexpr NonlinearityEntry COOLANT_TABLE[] = {
    {232, 69, 120.0, 0.0},
    {233, 268, 0.0, 0.0},
};
// The numbers count tens of degrees (the dial's legend says x10).
inline constexpr ScaleLabel COOLANT_LABELS[] = {
    {0.0, "0"}, {20.0, "2"}, {40.0, "4"}, {60.0, "6"}, {80.0, "8"}, {100.0, "10"}, {120.0, "12"},
};
inline constexpr ScaleBand COOLANT_BANDS[] = {{110.0, 120.0, Zone::warning}};

// Cylinder head, left-hand scale 0 to 300 degrees C, clockwise from the lower
// left. Red from 260 to the top.
inline constexpr NonlinearityEntry CHT_TABLE[] = {
    {118, 268, 0.0, 0.0},
    {117, 71, 300.0, 0.0},
};
inline constexpr ScaleLabel CHT_LABELS[] = {
    {0.0, "0"}, {50.0, "5"}, {100.0, "10"}, {150.0, "15"}, {200.0, "20"}, {250.0, "25"}, {300.0, "30"},
};
inline constexpr ScaleBand CHT_BANDS[] = {{260.0, 300.0, Zone::warning}};

//                                  table          bottom top    major minor major top  labels          size  rings     bands
inline constexpr NeedleScale COOLANT{COOLANT_TABLE, 0.0, 120.0, 20.0, 5.0,  120.0,     COOLANT_LABELS, 22.0, LR_RINGS, COOLANT_BANDS};
inline constexpr NeedleScale CHT    {CHT_TABLE,     0.0, 300.0, 50.0, 10.0, 300.0,     CHT_LABELS,     22.0, LR_RINGS, CHT_BANDS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_COOLANT_NEEDLE),
    lr_needle_bitmap(RIGHT_COOLANT_NEEDLE),
    lr_needle_bitmap(LEFT_CHT_NEEDLE),
    lr_needle_bitmap(RIGHT_CHT_NEEDLE),
};

} // namespace cht_wt
