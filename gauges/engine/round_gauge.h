// What the round engine gauges share: the L/R needle pictures and one needle
// callback that reads its rule from the data stored beside its record.
#pragma once

#include "framework/gauge.h"

namespace round_gauge {

// Yellow "L" and white "R" needles: drawn pointing right, pivot disc at the left.
inline constexpr Size LR_NEEDLE_SIZE{139, 31};
inline constexpr Point LR_NEEDLE_PIVOT{9, 15};

} // namespace round_gauge

// Where a needle's value comes from and the scale it is held to.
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

double as_is(double token_value);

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

