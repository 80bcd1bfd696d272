// The words a gauge's rules are written in, the same in every gauge file:
// when an element is shown (ShownWhen), what it reads (Reading, converted),
// the limits its value is held to (HeldTo) and how a readout is printed
// (Printed). A gauge's own rule types are made of these words.
#pragma once

#include <limits>

#include "framework/gauge.h"
#include "framework/text_style.h"

// ---- shown when -------------------------------------------------------------

// Whether an element is shown (or a light lit), decided afresh at every call.
using ShownWhen = bool (*)();

// The two tests of the power flag: most elements need it not 0, some need it
// to be exactly 1 (a power value of 2.0 passes the first only).
inline bool power_not_0() { return power_flag != 0; }
inline bool power_is_1() { return power_flag == 1; }

// Hidden unless shown; then lit, whatever the rule said.
inline void show_and_light(ElementHeader* element, bool shown) {
    show_when(element, shown);
    set_bright(element);
}

// A token's reading in a unit against a value: an exact equality or a strict
// threshold, so that a value that is not a number holds none of them:
// `above<module_vars[OIL_TEMPERATURE_1], 110.0, rankine_to_celsius>`.
template <const MODULE_VAR& token, double value, double (*unit)(double) = as_is> bool equals() {
    return unit(token.value) == value;
}
template <const MODULE_VAR& token, double threshold, double (*unit)(double) = as_is> bool above() {
    return unit(token.value) > threshold;
}
template <const MODULE_VAR& token, double threshold, double (*unit)(double) = as_is> bool below() {
    return unit(token.value) < threshold;
}

// ---- converted --------------------------------------------------------------

// What an element shows along one axis, read afresh at every call: its own
// source value (own_source_value), a token as it comes (value_of), a token
// converted into the unit shown, or a value computed from several.
using Reading = double (*)(ElementHeader* element);

// A token's value in the unit shown (framework/units.h):
// `converted<module_vars[OIL_PRESSURE_1], psi>`.
template <const MODULE_VAR& token, double (*unit)(double)> double converted(ElementHeader*) {
    return unit(token.value);
}

// ---- held to ---------------------------------------------------------------

// What a value equal to the lower bound becomes: kept as it is (a -0 held
// to at least 0 stays -0), or replaced by the bound (so that -0 held to at
// least 0 prints as 0, never as "-0").
enum class AtLowBound { kept, replaced };

// Limits a value is held to: the upper bound tested first, then the lower.
// A value above `high` becomes `above_high`, which is `high` itself unless a
// gauge replaces it by the bound's single-precision value. A value that is
// not a number passes as it comes.
struct HeldTo {
    double low;
    double high;
    double above_high;
    AtLowBound at_low;
};

inline constexpr double NO_BOUND = std::numeric_limits<double>::infinity();

// Not held: every value passes as it comes.
inline constexpr HeldTo UNHELD{-NO_BOUND, NO_BOUND, NO_BOUND, AtLowBound::kept};

// [low, high], a value at a bound kept as it is.
constexpr HeldTo within(double low, double high) { return {low, high, high, AtLowBound::kept}; }

// [low, high], a value at the lower bound replaced by the bound.
constexpr HeldTo held_to(double low, double high) { return {low, high, high, AtLowBound::replaced}; }
constexpr HeldTo at_least(double low) { return held_to(low, NO_BOUND); }
constexpr HeldTo at_most(double high) { return held_to(-NO_BOUND, high); }

constexpr double held(double value, const HeldTo& to) {
    if (value > to.high) value = to.above_high;
    if (to.at_low == AtLowBound::replaced ? value <= to.low : value < to.low) value = to.low;
    return value;
}

// ---- printed ----------------------------------------------------------------

// A text readout: shown (and lit) when its rule holds; its reading narrowed
// to single precision, held, then printed with its format. A fixed legend
// (framework/text_style.h) prints the element's own source value, which its
// blanks push out of the box.
struct Printed {
    using Record = StringElement;
    ShownWhen shown;
    Reading value;
    HeldTo held_to;
    const char* format;
};

// The text is written whether the element is shown or not.
inline double GAUGE_CALL printed(ElementHeader* element) {
    const Printed& rule = rule_of<Printed>(element);
    const double value = narrow_to_float(rule.value(element));
    show_and_light(element, rule.shown());
    write_text(element, rule.format, held(value, rule.held_to));
    return 0.0;
}

// A fixed legend, shown when its rule holds: the legend, its blanks and the
// element's own source value.
template <FormatText legend_text, std::size_t blanks, FormatText conversion>
constexpr Printed legend(ShownWhen shown) {
    return {shown, own_source_value, UNHELD, label_and_blanks<legend_text, blanks, conversion>};
}

using PrintedText = Ruled<StringElement, Printed>;

constexpr PrintedText printed_text(Point position, Size box, uint32_t colour, Printed rule,
                                   NextList* next_list = nullptr) {
    return ruled(text(position, box, colour, printed, next_list), rule);
}
