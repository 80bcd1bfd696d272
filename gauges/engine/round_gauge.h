// What the round engine gauges share in their modules: one needle callback
// that reads its rule beside its record, the L/R needles of both engines on
// one scale, and the elements of a dial with one or two such pairs, in
// drawing order for linked().
#pragma once

#include "framework/rules.h"
#include "gauges/engine/dial.h"

// What a needle reads (a token converted, or a gauge slot) and the scale's
// range it is held to.
struct NeedleRule {
    using Record = NeedleElement;
    Reading value;
    HeldTo held_to;
};

using RuledNeedle = Ruled<NeedleElement, NeedleRule>;

// The reading held to the scale, 0 while the power flag is 0. Every scale
// holds 0, so dropping to 0 before or after the hold gives the same value.
double GAUGE_CALL ruled_needle(ElementHeader* needle);

// A needle turned by ruled_needle over the scale: the module's own copy of the
// scale's table, held within the scale's range.
template <const round_gauge::NeedleScale& scale>
constexpr RuledNeedle round_needle(int32_t bitmap, Point position, Point pivot, Reading value) {
    std::span<NonlinearityEntry, std::size(scale.table)> table(table_copy<scale.table>);
    return ruled(needle(bitmap, position, pivot, table, ruled_needle), NeedleRule{value, within(scale.bottom, scale.top)});
}

// One engine's needle of an L/R pair on a scale, at the dial's pivot.
template <const round_gauge::NeedleScale& scale>
constexpr RuledNeedle left_needle(round_gauge::PairBitmaps bitmaps, Point position, Reading engine1) {
    return round_needle<scale>(bitmaps.left, position, round_gauge::LR_NEEDLE_PIVOT, engine1);
}
template <const round_gauge::NeedleScale& scale>
constexpr RuledNeedle right_needle(round_gauge::PairBitmaps bitmaps, Point position, Reading engine2) {
    return round_needle<scale>(bitmaps.right, position, round_gauge::LR_NEEDLE_PIVOT, engine2);
}

// The elements of a round gauge of one scale in drawing order, for linked():
// the dial, then engine 1's needle, then engine 2's drawn over it.
template <const round_gauge::NeedleScale& scale>
constexpr auto dial_and_pair(int32_t dial, round_gauge::PairBitmaps bitmaps, Point position, Reading engine1,
                             Reading engine2) {
    return in_drawing_order(static_image(dial, {0, 0}),
                            left_needle<scale>(bitmaps, position, engine1),
                            right_needle<scale>(bitmaps, position, engine2));
}

// One pair of a two-scale gauge: its bitmaps and what each engine's needle
// reads.
struct PairRow {
    round_gauge::PairBitmaps bitmaps;
    Reading engine1;
    Reading engine2;
};

// The elements of a round gauge of two scales in drawing order: the dial,
// then a pair on each, the first scale's drawn under the second's.
template <const round_gauge::NeedleScale& first_scale, const round_gauge::NeedleScale& second_scale>
constexpr auto dial_and_two_pairs(int32_t dial, Point position, PairRow first, PairRow second) {
    return in_drawing_order(static_image(dial, {0, 0}),
                            left_needle<first_scale>(first.bitmaps, position, first.engine1),
                            right_needle<first_scale>(first.bitmaps, position, first.engine2),
                            left_needle<second_scale>(second.bitmaps, position, second.engine1),
                            right_needle<second_scale>(second.bitmaps, position, second.engine2));
}
