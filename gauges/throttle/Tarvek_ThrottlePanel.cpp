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

// The last lever value each drag area computed, in mouse-area order.
constexpr std::size_t DRAG_AREAS = 9;
constinit int32_t lever_values[DRAG_AREAS] = {};

// No power flag: the quadrant computes nothing after the refresh and clears
// the lever values at the first draw.
constinit auto computed_slots = [] {
    std::array<ComputedSlot, DRAG_AREAS> slots{};
    for (std::size_t i = 0; i < DRAG_AREAS; ++i) slots[i] = {&lever_values[i], nullptr, nullptr};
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

// Each knob and the lever position it follows, in chain order.
struct KnobRow {
    const Lever* lever;
    int position;
};

constexpr KnobRow KNOBS[] = {
    //  lever     position
    {&POWER_1, ENGINE1_POWER},
    {&POWER_2, ENGINE2_POWER},
    {&PROP_1,  ENGINE1_PROPELLER},
    {&PROP_2,  ENGINE2_PROPELLER},
    {&MIX_2,   ENGINE2_MIXTURE},
    {&MIX_1,   ENGINE1_MIXTURE},
};
constexpr std::size_t KNOB_COUNT = std::size(KNOBS);
static_assert(in_order(KNOBS, &KnobRow::lever, LEVERS), "the knobs follow the levers' chain order");

constexpr Knob knob(const KnobRow& row, NextList* next_list) {
    return ruled(slider(row.lever->bitmap, row.lever->position, 0.0, row.lever->y_scale, knob_x, knob_y, next_list),
                 KnobRule{&module_vars[row.position]});
}

struct Chain {
    StaticImageElement face;                   NextList to_knobs;
    Link<Knob>         knobs[KNOB_COUNT - 1];  // the last one leads to the last knob
    Knob               last_knob;
};

constexpr Chain panel(Chain& self) {
    Chain chain{static_image(PANEL_FACE, {0, 0}, &self.to_knobs), next(self.knobs[0].element), {},
                knob(KNOBS[KNOB_COUNT - 1], nullptr)};
    for (std::size_t i = 0; i + 1 < KNOB_COUNT; ++i)
        chain.knobs[i] = {knob(KNOBS[i], &self.knobs[i].next),
                          i + 2 < KNOB_COUNT ? next(self.knobs[i + 1].element) : next(self.last_knob)};
    return chain;
}

constinit Chain chain = panel(chain);

// ---- dragging the levers ------------------------------------------------------

// Full travel is 16383 at the pointer's y = 0, falling by the factor per pixel
// down to the rule's lower bound (the propellers' reaches into feather).
struct LeverRule {
    double factor;
    int32_t lower_bound;
};

constexpr int32_t FULL = 16383;
constexpr LeverRule POWER_RULE{121.36, 0};
constexpr LeverRule PROPELLER_RULE{182.03, -4096};
constexpr LeverRule MIXTURE_RULE{182.03, 0};

// 16383 - y x factor truncated toward zero, held to 16383 and then to the
// lower bound. A pointer so far off that the product leaves the 32-bit range
// saturates: far above gives 16383, far below the lower bound.
int32_t lever_value_from_pointer(int32_t y, const LeverRule& rule) {
    int32_t value = truncate_to_int32(FULL - y * rule.factor);
    if (value > FULL) value = FULL;
    if (value < rule.lower_bound) value = rule.lower_bound;
    return value;
}

// A drag area: its box, its rule, its lever-value slot and the key events it
// sends (engine 1's first; 0 for none).
struct LeverDrag {
    Box area;
    LeverRule rule;
    std::size_t slot;
    uint32_t events[2];
};

//                                      area                rule            slot  key events
constexpr LeverDrag POWER_BOTH        {POWER_AREAS.middle, POWER_RULE,      0, {key::power_1, key::power_2}};
constexpr LeverDrag POWER_ENGINE_1    {POWER_AREAS.left,   POWER_RULE,      1, {key::power_1}};
constexpr LeverDrag POWER_ENGINE_2    {POWER_AREAS.right,  POWER_RULE,      2, {key::power_2}};
constexpr LeverDrag PROPELLER_BOTH    {PROP_AREAS.middle,  PROPELLER_RULE,  3, {key::prop_1, key::prop_2}};
constexpr LeverDrag PROPELLER_ENGINE_1{PROP_AREAS.left,    PROPELLER_RULE,  4, {key::prop_1}};
constexpr LeverDrag PROPELLER_ENGINE_2{PROP_AREAS.right,   PROPELLER_RULE,  5, {key::prop_2}};
constexpr LeverDrag MIXTURE_BOTH      {MIX_AREAS.middle,   MIXTURE_RULE,    6, {key::mixture_1, key::mixture_2}};
constexpr LeverDrag MIXTURE_ENGINE_1  {MIX_AREAS.left,     MIXTURE_RULE,    7, {key::mixture_1}};
constexpr LeverDrag MIXTURE_ENGINE_2  {MIX_AREAS.right,    MIXTURE_RULE,    8, {key::mixture_2}};

// At each drag step: the lever value from the pointer's y, kept in the area's
// slot and sent with each of its events.
template <const LeverDrag& drag> int32_t GAUGE_CALL drag_lever(MousePosition* pointer, uint32_t) {
    static_assert(drag.slot < DRAG_AREAS);
    lever_values[drag.slot] = lever_value_from_pointer(pointer->y, drag.rule);
    for (uint32_t event : drag.events)
        if (event != 0) send_key_event(event, lever_values[drag.slot]);
    return 0;
}

template <const LeverDrag& drag> constexpr MouseArea lever_area() {
    return child_area(drag.area, CURSOR_HAND, MOUSE_LEFT_DRAG, drag_lever<drag>);
}

constinit MouseArea mouse_areas[] = {
    parent_area(),
    tooltip(MODULE.tooltip),
    lever_area<POWER_BOTH>(),
    lever_area<POWER_ENGINE_1>(),
    lever_area<POWER_ENGINE_2>(),
    lever_area<PROPELLER_BOTH>(),
    lever_area<PROPELLER_ENGINE_1>(),
    lever_area<PROPELLER_ENGINE_2>(),
    lever_area<MIXTURE_BOTH>(),
    lever_area<MIXTURE_ENGINE_1>(),
    lever_area<MIXTURE_ENGINE_2>(),
    end_of_parent(),
    end_of_list(),
};

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.face, mouse_areas, module_vars, computed_slots);
