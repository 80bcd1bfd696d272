// What the round engine gauges share: the L/R needle pictures and one needle
// callback that reads its rule from the data stored beside its record.
#pragma once

#include "framework/gauge.h"

namespace round_gauge {

// Yellow "L" and white "R" needles: drawn pointing right, pivot disc at the left.
inline constexpr Size LR_NEEDLE_SIZE{139, 31};
inline constexpr Point LR_NEEDLE_PIVOT{9, 15};
// From the pivot pixel to the tip pixel, the needle's last column.
inline constexpr int32_t LR_NEEDLE_TIP_DISTANCE = LR_NEEDLE_SIZE.width - 1 - LR_NEEDLE_PIVOT.x;

// Dial geometry shared by the round gauges, in pixels from the needle pivot,
// which is the centre of the bezel and of every scale. A mark runs from its
// inner radius out to MARK_OUTER_RADIUS, so the L/R needle's tip lies on the
// mark of the value it shows.
inline constexpr int32_t BEZEL_RADIUS = 164;
inline constexpr int32_t FACE_RADIUS = 150;
inline constexpr int32_t MARK_OUTER_RADIUS = 142;
inline constexpr int32_t MAJOR_MARK_INNER_RADIUS = 116;
inline constexpr int32_t MINOR_MARK_INNER_RADIUS = 125;
inline constexpr int32_t MAJOR_MARK_WIDTH = 4;
inline constexpr int32_t MINOR_MARK_WIDTH = 2;
inline constexpr int32_t LABEL_RADIUS = 96;    // centre of a mark's number
inline constexpr int32_t BAND_INNER_RADIUS = 134; // coloured arcs, under the marks' outer ends
static_assert(MINOR_MARK_INNER_RADIUS + 2 <= LR_NEEDLE_TIP_DISTANCE &&
              LR_NEEDLE_TIP_DISTANCE + 2 < BAND_INNER_RADIUS,
              "the needle tip must land on the white part of every mark");

// A number written beside the mark of its value.
struct ScaleLabel {
    double value;
    const char* text;
};

} // namespace round_gauge

// Where a needle's value comes from and the scale it is held to. A rule
// without a token converts nothing: its conversion reads a gauge slot.
struct NeedleRule {
    const MODULE_VAR* token;
    double (*convert)(double token_value);
    double bottom;
    double top;
};

// A needle record followed by its rule. The host reads only the record; the
// shared callback reaches the rule through the record's address.
struct RuledNeedle {
    NeedleElement record;
    NeedleRule rule;
};

// Conversions of token values to scale units, in 64-bit floats.
double as_is(double token_value);
double rankine_to_celsius(double rankine); // (R - 459.7 - 32.0) * 0.5556

// The converted token value held to [bottom, top], 0 while the power flag is
// 0. Every scale holds 0, so dropping to 0 before or after the hold gives
// the same value.
double GAUGE_CALL ruled_needle(ElementHeader* needle);

constexpr ElementHeader& header_of(RuledNeedle& needle) { return needle.record.head.header; }

// A needle turned by ruled_needle through its rule.
template <std::size_t N>
constexpr RuledNeedle round_needle(int32_t bitmap, Point position, Point pivot,
                                   NonlinearityEntry (&table)[N], NeedleRule rule,
                                   NextList* next_list = nullptr) {
    return {needle(bitmap, position, pivot, table, ruled_needle, next_list), rule};
}

// The L/R needles of both engines on one scale: engine 2's drawn over engine 1's.
struct NeedlePair {
    RuledNeedle left;  NextList to_right;
    RuledNeedle right;
};

constexpr ElementHeader& header_of(NeedlePair& pair) { return header_of(pair.left); }

// The pair at its place in a chain (self), turned through one table by its
// two rules, followed by next_list.
template <std::size_t N>
constexpr NeedlePair needle_pair(NeedlePair& self, int32_t left_bitmap, int32_t right_bitmap,
                                 Point position, NonlinearityEntry (&table)[N], NeedleRule left_rule,
                                 NeedleRule right_rule, NextList* next_list = nullptr) {
    using round_gauge::LR_NEEDLE_PIVOT;
    return {round_needle(left_bitmap, position, LR_NEEDLE_PIVOT, table, left_rule, &self.to_right),
            next(self.right),
            round_needle(right_bitmap, position, LR_NEEDLE_PIVOT, table, right_rule, next_list)};
}
