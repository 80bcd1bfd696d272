// The throttle quadrant: the power, propeller and mixture levers of both
// engines. Each knob follows its lever position; dragging in a lever's area
// turns the pointer's height into a lever value sent as a key event, for one
// engine or, from the middle area of a pair, for both (engine 1 first).
#include <array>

#include "framework/gauge.h"
#include "gauges/throttle/Tarvek_ThrottlePanel.h"

namespace {

using namespace throttle;

enum : int { ENGINE1_POWER, ENGINE1_PROPELLER, ENGINE2_PROPELLER, ENGINE1_MIXTURE, ENGINE2_POWER, ENGINE2_MIXTURE };

constinit MODULE_VAR module_vars[] = {
    {token::power_lever_1}, {token::prop_lever_1}, {token::prop_lever_2}, {token::mixture_lever_1},
    {token::power_lever_2}, {token::mixture_lever_2},
};

// ---- the levers, a pair to a row ------------------------------------------------

// Dragging: full travel is 16383 at the pointer's y = 0, falling by the factor
// per pixel down to the rule's lower bound (the propellers' reaches into feather).
struct LeverRule {
    double factor;
    int32_t lower_bound;
};

constexpr int32_t FULL = 16383;
constexpr LeverRule POWER_RULE{121.36, 0};
constexpr LeverRule PROPELLER_RULE{182.03, -4096};
constexpr LeverRule MIXTURE_RULE{182.03, 0};

// A pair of levers, engine 1's and engine 2's: their pictures and places (the
// Levers the artwork shares), the lever position each knob follows, the drag
// areas (the middle one moves both), the rule that turns the pointer's height
// into a lever value and each engine's key event.
struct PairRow {
    const Lever* levers[2];
    int positions[2];
    PairAreas areas;
    LeverRule rule;
    uint32_t events[2];
};

constexpr PairRow PAIRS[] = {
    //  levers              lever positions                        drag areas   rule            key events
    {{&POWER_1, &POWER_2}, {ENGINE1_POWER,     ENGINE2_POWER},     POWER_AREAS, POWER_RULE,     {key::power_1,   key::power_2}},
    {{&PROP_1,  &PROP_2},  {ENGINE1_PROPELLER, ENGINE2_PROPELLER}, PROP_AREAS,  PROPELLER_RULE, {key::prop_1,    key::prop_2}},
    {{&MIX_1,   &MIX_2},   {ENGINE1_MIXTURE,   ENGINE2_MIXTURE},   MIX_AREAS,   MIXTURE_RULE,   {key::mixture_1, key::mixture_2}},
};

// A drag area: its box, its rule, the slot of its last lever value and the
// key events it sends (engine 1's first; 0 for none).
struct LeverDrag {
    Box area;
    LeverRule rule;
    std::size_t slot;
    uint32_t events[2];
};

// In mouse-area order: each pair's middle area, then engine 1's, then engine
// 2's; an area's slot is its place in this list.
constexpr auto DRAGS = [] {
    std::array<LeverDrag, 3 * std::size(PAIRS)> drags{};
    std::size_t n = 0;
    for (const PairRow& pair : PAIRS) {
        const auto [engine1, engine2] = pair.events;
        for (const LeverDrag drag : {LeverDrag{pair.areas.middle, pair.rule, 0, {engine1, engine2}},
                                     LeverDrag{pair.areas.left, pair.rule, 0, {engine1}},
                                     LeverDrag{pair.areas.right, pair.rule, 0, {engine2}}}) {
            drags[n] = drag;
            drags[n].slot = n;
            ++n;
        }
    }
    return drags;
}();

// The last lever value each drag area computed, in mouse-area order.
constinit int32_t lever_values[std::size(DRAGS)] = {};

// No power flag: the quadrant computes nothing after the refresh and clears
// the lever values at the first draw.
constinit auto computed_slots = [] {
    std::array<ComputedSlot, std::size(DRAGS)> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = {&lever_values[i], nullptr, nullptr};
    return slots;
}();

// ---- the knobs ------------------------------------------------------------------

struct KnobRule {
    using Record = SliderElement;
    const MODULE_VAR* lever;
};

using Knob = Ruled<SliderElement, KnobRule>;

// Sideways the element's own source value, which is 0 (it names no token;
// the x scale is 0 besides); up and down the lever position as reported.
double GAUGE_CALL knob_x(ElementHeader* knob) { return own_source_value(knob); }
double GAUGE_CALL knob_y(ElementHeader* knob) { return rule_of<KnobRule>(knob).lever->value; }

// The pair row and engine (0 or 1) of a lever, found by its picture (the
// bitmap numbers differ); every lever is in one pair.
struct PairPlace {
    const PairRow* pair;
    int engine;
};

constexpr PairPlace pair_place(const Lever* lever) {
    for (const PairRow& pair : PAIRS)
        for (int engine = 0; engine < 2; ++engine)
            if (pair.levers[engine]->bitmap == lever->bitmap) return {&pair, engine};
    return {nullptr, 0};
}
static_assert([] {
    for (const PairRow& pair : PAIRS)
        for (const Lever* lever : pair.levers) {
            int drawn = 0;
            for (const Lever* other : LEVERS) drawn += other->bitmap == lever->bitmap;
            if (drawn != 1) return false;
        }
    return std::size(LEVERS) == 2 * std::size(PAIRS);
}(), "the pairs' levers are the drawn levers, each once");

// A lever's knob, following the lever position its pair row names.
constexpr Knob knob_of(const Lever* lever) {
    const PairPlace place = pair_place(lever);
    return ruled(slider(lever->bitmap, lever->position, 0.0, lever->y_scale, knob_x, knob_y),
                 KnobRule{&module_vars[place.pair->positions[place.engine]]});
}

// The face, then the knobs in the order the artwork draws the levers (a later
// one over an earlier one).
constexpr auto ELEMENTS = in_drawing_order(static_image(PANEL_FACE, {0, 0}), one_per_row(LEVERS, knob_of));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

// ---- dragging the levers ------------------------------------------------------

// 16383 - y x factor truncated toward zero, held to 16383 and then to the
// lower bound. A pointer so far off that the product leaves the 32-bit range
// saturates: far above gives 16383, far below the lower bound.
int32_t lever_value_from_pointer(int32_t y, const LeverRule& rule) {
    int32_t value = truncate_to_int32(FULL - y * rule.factor);
    if (value > FULL) value = FULL;
    if (value < rule.lower_bound) value = rule.lower_bound;
    return value;
}

// At each drag step: the lever value from the pointer's y, kept in the area's
// slot and sent with each of its events.
template <const LeverDrag& drag> int32_t GAUGE_CALL drag_lever(MousePosition* pointer, uint32_t) {
    static_assert(drag.slot < std::size(lever_values));
    lever_values[drag.slot] = lever_value_from_pointer(pointer->y, drag.rule);
    for (uint32_t event : drag.events)
        if (event != 0) send_key_event(event, lever_values[drag.slot]);
    return 0;
}

constinit auto mouse_areas = with_tooltip(MODULE.tooltip, one_area_per_row<DRAGS>([]<std::size_t i> {
    return child_area(DRAGS[i].area, CURSOR_HAND, MOUSE_LEFT_DRAG, drag_lever<DRAGS[i]>);
}));

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
