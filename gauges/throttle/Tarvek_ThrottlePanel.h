// Constants of the throttle quadrant that its artwork shares: the face, the
// six levers (picture, resting place, travel, knob, stem and slot) and the
// drag areas of the three pairs.
#pragma once

#include "host/bitmap_resource.h"
#include "host/records.h"
#include "manifest/module_manifest.h"

namespace throttle {

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_ThrottlePanel];

inline constexpr int32_t PANEL_FACE = 256;

// A lever is a slider: its picture rests at its position at lever value 0
// and moves value x scale pixels down (the scales are negative: the knob
// rises as the value grows). The knob sits on a stem whose far end rides in
// the lever's slot on the face, from the lowest value up to 1.
struct Lever {
    int32_t bitmap;
    Size size;
    Point position;
    double y_scale;   // pixels per unit of lever value
    double lowest;    // the lowest value the slot reaches: 0, or the feather range
    Box knob;         // in the picture's pixels
    int32_t stem_row; // the picture's row of the stem's centre line
    int32_t slot;     // the picture's column of the stem's end, the slot's centre line
};

inline constexpr int32_t LEVER_HEIGHT = 81;
inline constexpr double FEATHER = -0.25;

//                                 bitmap  size               position    scale    lowest   knob               stem  slot
inline constexpr Lever POWER_1    {4352, {135, LEVER_HEIGHT}, {  2, 215}, -190.0, 0.0,     { 0, 18, 38, 44}, 40,   130};
inline constexpr Lever POWER_2    {5120, { 82, LEVER_HEIGHT}, { 76, 215}, -190.0, 0.0,     {21, 18, 31, 44}, 40,    77};
inline constexpr Lever PROP_1     {4608, { 47, LEVER_HEIGHT}, {165, 140}, -115.0, FEATHER, { 0, 18, 34, 44}, 40,    42};
inline constexpr Lever PROP_2     {5376, { 46, LEVER_HEIGHT}, {223, 140}, -115.0, FEATHER, {12, 18, 34, 44}, 40,     4};
inline constexpr Lever MIX_2      {5632, { 85, LEVER_HEIGHT}, {287, 163}, -110.0, 0.0,     {57, 18, 27, 44}, 40,     4};
inline constexpr Lever MIX_1      {4864, { 56, LEVER_HEIGHT}, {268, 163}, -110.0, 0.0,     {29, 18, 25, 44}, 40,     4};

// Every lever, in chain order: a later one is drawn over an earlier one.
inline constexpr const Lever* LEVERS[] = {&POWER_1, &POWER_2, &PROP_1, &PROP_2, &MIX_2, &MIX_1};

// The drag areas of a pair, side by side: the middle one moves both levers,
// the left one engine 1's and the right one engine 2's.
struct PairAreas {
    Box middle, left, right;
};

inline constexpr PairAreas POWER_AREAS{{ 42, 42, 54, 241}, {  1, 42, 40, 241}, { 97, 42, 40, 241}};
inline constexpr PairAreas PROP_AREAS {{195, 42, 43, 188}, {165, 42, 29, 188}, {238, 42, 31, 188}};
inline constexpr PairAreas MIX_AREAS  {{312, 70, 30, 168}, {285, 70, 26, 168}, {343, 70, 27, 168}};

// A knob lies within its picture, and a pilot finds it over its own drag area.
constexpr bool knob_over(const Lever& lever, const Box& area) {
    const int32_t left = lever.position.x + lever.knob.x, right = left + lever.knob.width;
    const int32_t middle = (left + right) / 2;
    return lever.knob.x >= 0 && lever.knob.x + lever.knob.width <= lever.size.width && lever.knob.y >= 0 &&
           lever.knob.y + lever.knob.height <= lever.size.height && middle >= area.x &&
           middle < area.x + area.width;
}
static_assert(knob_over(POWER_1, POWER_AREAS.left) && knob_over(POWER_2, POWER_AREAS.right));
static_assert(knob_over(PROP_1, PROP_AREAS.left) && knob_over(PROP_2, PROP_AREAS.right));
static_assert(knob_over(MIX_1, MIX_AREAS.left) && knob_over(MIX_2, MIX_AREAS.right));

} // namespace throttle
