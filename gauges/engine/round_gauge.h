// What the round engine gauges share in their modules: one needle callback
// that reads its rule beside its record, and the L/R needle pair of both
// engines on one scale.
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
constexpr RuledNeedle round_needle(int32_t bitmap, Point position, Point pivot, Reading value,
                                   NextList* next_list = nullptr) {
    std::span<NonlinearityEntry, std::size(scale.table)> table(table_copy<scale.table>);
    return ruled(needle(bitmap, position, pivot, table, ruled_needle, next_list),
                 NeedleRule{value, within(scale.bottom, scale.top)});
}

// The L/R needles of both engines on one scale: engine 2's drawn over engine 1's.
struct NeedlePair {
    RuledNeedle left;  NextList to_right;
    RuledNeedle right;
};

constexpr ElementHeader& header_of(NeedlePair& pair) { return header_of(pair.left); }

// The pair at its place in a chain (self), both needles over one scale at the
// dial's pivot, followed by next_list.
template <const round_gauge::NeedleScale& scale>
constexpr NeedlePair needle_pair(NeedlePair& self, round_gauge::PairBitmaps bitmaps, Point position,
                                 Reading engine1, Reading engine2, NextList* next_list = nullptr) {
    using round_gauge::LR_NEEDLE_PIVOT;
    return {round_needle<scale>(bitmaps.left, position, LR_NEEDLE_PIVOT, engine1, &self.to_right),
            next(self.right),
            round_needle<scale>(bitmaps.right, position, LR_NEEDLE_PIVOT, engine2, next_list)};
}

// The chain of a round gauge of one scale: the dial, then the pair.
struct DialAndPair {
    StaticImageElement dial;  NextList to_needles;
    NeedlePair         needles;
};

template <const round_gauge::NeedleScale& scale>
constexpr DialAndPair dial_and_pair(DialAndPair& self, int32_t dial, round_gauge::PairBitmaps bitmaps,
                                    Point position, Reading engine1, Reading engine2) {
    return {static_image(dial, {0, 0}, &self.to_needles), next(self.needles),
            needle_pair<scale>(self.needles, bitmaps, position, engine1, engine2)};
}

// One pair of a two-scale gauge: its bitmaps and what each engine's needle
// reads.
struct PairRow {
    round_gauge::PairBitmaps bitmaps;
    Reading engine1;
    Reading engine2;
};

// The chain of a round gauge of two scales: the dial, then a pair on each,
// the first scale's drawn under the second's.
struct DialAndTwoPairs {
    StaticImageElement dial;    NextList to_first;
    NeedlePair         first;   NextList to_second;
    NeedlePair         second;
};

template <const round_gauge::NeedleScale& first_scale, const round_gauge::NeedleScale& second_scale>
constexpr DialAndTwoPairs dial_and_two_pairs(DialAndTwoPairs& self, int32_t dial, Point position, PairRow first,
                                             PairRow second) {
    return {static_image(dial, {0, 0}, &self.to_first), next(self.first),
            needle_pair<first_scale>(self.first, first.bitmaps, position, first.engine1, first.engine2,
                                     &self.to_second),
            next(self.second),
            needle_pair<second_scale>(self.second, second.bitmaps, position, second.engine1, second.engine2)};
}
