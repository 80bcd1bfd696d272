// Constants of the propeller torque gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace torque {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_Torque];

inline constexpr int32_t DIAL = 6400;
inline constexpr int32_t LEFT_NEEDLE = 5888;  // yellow, engine 1
inline constexpr int32_t RIGHT_NEEDLE = 6144; // white, engine 2
inline constexpr PairBitmaps NEEDLES{LEFT_NEEDLE, RIGHT_NEEDLE};

inline constexpr Point NEEDLE_POSITION{176, 170};

// Marked 0 to 35 (x100 foot-pounds), clockwise over the top from the left.
inline constexpr NonlinearityEntry TORQUE_TABLE[] = {
    {68, 198, 0.0, 0.0},
    {286, 199, 3500.0, 0.0},
};
// The numbers count hundreds of foot-pounds (the dial's legend says x100).
inline constexpr ScaleLabel TORQUE_LABELS[] = {
    {0.0, "0"},     {500.0, "5"},   {1000.0, "10"}, {1500.0, "15"},
    {2000.0, "20"}, {2500.0, "25"}, {3000.0, "30"}, {3500.0, "35"},
};
// The limit: over the outer end of its white mark and out towards the bezel;
// the white part below it stays where the needle tip lands.
inline constexpr RedLine TORQUE_LIMIT[] = {{3500.0, FACE_RADIUS - 2, 7.0}};

//                                 table         bottom top     major  minor  major top  labels         size  rings     bands red lines
inline constexpr NeedleScale TORQUE{TORQUE_TABLE, 0.0, 3500.0, 500.0, 100.0, 3500.0,    TORQUE_LABELS, 24.0, LR_RINGS, {},   TORQUE_LIMIT};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    lr_needle_bitmap(LEFT_NEEDLE),
    lr_needle_bitmap(RIGHT_NEEDLE),
};

} // namespace torque
