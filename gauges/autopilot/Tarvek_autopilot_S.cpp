// The autopilot panel: ten mode buttons whose lamps show their modes, amber
// readouts of the targets the autopilot holds, and the window halves that
// lower and raise those targets. Every lamp and figure is a token shown as it
// comes; every click is one key event with the value 0, sent whether or not
// the panel has power.
#include <array>

#include "framework/rules.h"
#include "gauges/autopilot/Tarvek_autopilot_S.h"

namespace {

using namespace autopilot;

enum : int {
    FLIGHT_DIRECTOR, AUTOPILOT_ENGAGED, POWER, AIRSPEED_HOLD, HEADING_HOLD, NAV_HOLD, APPROACH_MODE,
    BACK_COURSE_MODE, ALTITUDE_HOLD, WING_LEVELER, YAW_DAMPER, AIRSPEED_TARGET, HEADING_TARGET,
    ALTITUDE_TARGET, VERTICAL_SPEED_TARGET, COURSE, VARIABLE_COUNT
};

constinit MODULE_VAR module_vars[] = {
    {token::flight_director}, {token::autopilot}, {token::electrical_power}, {token::airspeed_hold},
    {token::heading_hold}, {token::nav_hold}, {token::approach_hold}, {token::back_course_hold}, {token::altitude_hold},
    {token::wing_leveler}, {token::yaw_damper}, {token::airspeed_target}, {token::heading_target},
    {token::altitude_target}, {token::vertical_speed_target}, {token::course},
};
static_assert(std::size(module_vars) == VARIABLE_COUNT);

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

// ---- button lamps ---------------------------------------------------------------

struct LampRule {
    using Record = IconElement;
    const MODULE_VAR* mode;
};

using Lamp = Ruled<IconElement, LampRule>;

// The mode's token as the button's frame (0 unlit, 1 lit); hidden while the
// panel is dark.
double GAUGE_CALL lamp(ElementHeader* button) {
    show_when(button, power_not_0());
    return rule_of<LampRule>(button).mode->value;
}

// ---- readouts -----------------------------------------------------------------

// The vertical-speed target has two readouts in one place: zero and climb,
// and descents of 50 and more, which print their sign where the other has
// its blank. Targets between them show none. Each tests the target as it
// prints it, narrowed to single precision, against single-precision constants.
double vertical_speed_target() { return narrow_to_float(module_vars[VERTICAL_SPEED_TARGET].value); }
bool climb_shown() { return power_not_0() && !(vertical_speed_target() < 0.0); }
bool descent_shown() { return power_not_0() && !(vertical_speed_target() > double{-50.0f}); }

// ---- the controls and readouts, one row each ------------------------------------

// A mode button: its picture and place (the Button its artwork shares), the
// mode its lamp shows, the box a click falls in and the key event it sends.
struct ButtonRow {
    const Button* button;
    int mode;
    Box area;
    uint32_t event;
};

constexpr ButtonRow BUTTON_ROWS[] = {
    //  button  mode               click box          key event
    {&FD,   FLIGHT_DIRECTOR,   {  7, 28, 26, 18}, key::flight_director},
    {&AP,   AUTOPILOT_ENGAGED, {  6, 52, 27, 18}, key::autopilot},
    {&IAS,  AIRSPEED_HOLD,     { 41, 53, 27, 18}, key::airspeed_hold},
    {&HDG,  HEADING_HOLD,      { 77, 52, 25, 18}, key::heading_hold},
    {&NAV,  NAV_HOLD,          {111, 53, 26, 17}, key::nav_hold},
    {&APR,  APPROACH_MODE,     {146, 52, 27, 18}, key::approach_hold},
    {&REV,  BACK_COURSE_MODE,  {182, 52, 26, 19}, key::back_course_hold},
    {&ALT,  ALTITUDE_HOLD,     {215,  5, 28, 18}, key::altitude_hold},
    {&LVL,  WING_LEVELER,      {216, 28, 27, 19}, key::wing_leveler},
    {&YD,   YAW_DAMPER,        {217, 52, 26, 18}, key::yaw_damper},
};
static_assert(in_order(BUTTON_ROWS, &ButtonRow::button, BUTTONS), "the lamps follow the buttons' chain order");

// A target the pilot sets: the halves of its window (or readout) that lower
// and raise it, and the key event each sends at the click and while held.
struct TargetRow {
    WindowHalves halves;
    uint32_t lower, raise;
};

constexpr TargetRow TARGET_ROWS[] = {
    //  halves                                lowered by                raised by
    {IAS_HALVES,                            key::airspeed_down,       key::airspeed_up},
    {HDG_HALVES,                            key::heading_down,        key::heading_up},
    {NAV_HALVES,                            key::course_down,         key::course_up},
    {{{ 77,  6, 21, 19}, { 98,  8, 23, 17}}, key::vertical_speed_down, key::vertical_speed_up},
    {{{160,  8, 22, 18}, {181,  7, 26, 21}}, key::altitude_down,       key::altitude_up},
};

// Each readout, in chain order: every target printed as it comes, never held.
struct ReadoutRow {
    const TextPlace* place;
    ShownWhen shown;
    Reading target;
    const char* format;
};

constexpr ReadoutRow READOUTS[] = {
    //  place         shown when     target                                       format
    {&IAS_WINDOW,  power_not_0,   value_of<module_vars[AIRSPEED_TARGET]>,       "%03.0f"},
    {&HDG_WINDOW,  power_not_0,   value_of<module_vars[HEADING_TARGET]>,        "%03.0f"},
    {&NAV_WINDOW,  power_not_0,   value_of<module_vars[COURSE]>,                "%03.0f"},
    {&ALT_READOUT, power_not_0,   value_of<module_vars[ALTITUDE_TARGET]>,       "ALT %05.0f"},
    {&VSI_READOUT, climb_shown,   value_of<module_vars[VERTICAL_SPEED_TARGET]>, "VSI %05.0f"},
    {&VSI_READOUT, descent_shown, value_of<module_vars[VERTICAL_SPEED_TARGET]>, "VSI%06.0f"},
};

// ---- the chain, built from the rows ------------------------------------------------

constexpr Lamp lamp_of(const ButtonRow& row) {
    return ruled(icon(row.button->bitmap, row.button->position, 2, lamp), LampRule{&module_vars[row.mode]});
}

constexpr PrintedText readout_of(const ReadoutRow& row) {
    return printed_text(row.place->position, row.place->box, READOUT_COLOUR, {row.shown, row.target, UNHELD, row.format});
}

// The face, the button lamps, and the readouts in the display window.
constexpr auto ELEMENTS = in_drawing_order(static_image(PANEL_FACE, {0, 0}),
                                           one_per_row(BUTTON_ROWS, lamp_of),
                                           one_per_row(READOUTS, readout_of));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

// ---- mouse areas, from the rows ------------------------------------------------------

// The buttons, clicked once, then each target's lower and raise halves,
// repeated while held.
constexpr auto KEY_EVENT_AREAS = [] {
    std::array<KeyEventArea, std::size(BUTTON_ROWS) + 2 * std::size(TARGET_ROWS)> areas{};
    std::size_t n = 0;
    for (const ButtonRow& row : BUTTON_ROWS) areas[n++] = {row.area, CURSOR_HAND, MOUSE_LEFT_SINGLE, row.event};
    for (const TargetRow& row : TARGET_ROWS) {
        areas[n++] = {row.halves.lower, CURSOR_DOWN_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, row.lower};
        areas[n++] = {row.halves.raise, CURSOR_UP_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, row.raise};
    }
    return areas;
}();

constinit auto mouse_areas = with_tooltip(MODULE.tooltip, key_event_areas<KEY_EVENT_AREAS>());

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
