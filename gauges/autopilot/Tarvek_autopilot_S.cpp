// The autopilot panel: ten mode buttons whose lamps show their modes, amber
// readouts of the targets the autopilot holds, and the window halves that
// lower and raise those targets. Every lamp and figure is a token shown as it
// comes; every click is one key event with the value 0, sent whether or not
// the panel has power.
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

// ---- the chain, built from its tables ----------------------------------------------

// Each button's lamp and the mode it shows, in chain order.
struct LampRow {
    const Button* button;
    int mode;
};

constexpr LampRow LAMPS[] = {
    //  button  mode
    {&FD,   FLIGHT_DIRECTOR},
    {&AP,   AUTOPILOT_ENGAGED},
    {&IAS,  AIRSPEED_HOLD},
    {&HDG,  HEADING_HOLD},
    {&NAV,  NAV_HOLD},
    {&APR,  APPROACH_MODE},
    {&REV,  BACK_COURSE_MODE},
    {&ALT,  ALTITUDE_HOLD},
    {&LVL,  WING_LEVELER},
    {&YD,   YAW_DAMPER},
};
constexpr std::size_t LAMP_COUNT = std::size(LAMPS);
static_assert(in_order(LAMPS, &LampRow::button, BUTTONS), "the lamps follow the buttons' chain order");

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
constexpr std::size_t READOUT_COUNT = std::size(READOUTS);

struct Chain {
    StaticImageElement face;                          NextList to_lamps;
    Link<Lamp>         lamps[LAMP_COUNT];             // the last one leads to the readouts
    Link<PrintedText>  readouts[READOUT_COUNT - 1];   // the last one leads to the last readout
    PrintedText        last_readout;
};

constexpr Lamp lamp_of(const LampRow& row, NextList* next_list) {
    return ruled(icon(row.button->bitmap, row.button->position, 2, lamp, next_list), LampRule{&module_vars[row.mode]});
}

constexpr PrintedText text_of(const ReadoutRow& row, NextList* next_list) {
    return printed_text(row.place->position, row.place->box, READOUT_COLOUR,
                        {row.shown, row.target, UNHELD, row.format}, next_list);
}

constexpr Chain panel(Chain& self) {
    Chain chain{static_image(PANEL_FACE, {0, 0}, &self.to_lamps), next(self.lamps[0].element), {}, {},
                text_of(READOUTS[READOUT_COUNT - 1], nullptr)};
    for (std::size_t i = 0; i < LAMP_COUNT; ++i)
        chain.lamps[i] = {lamp_of(LAMPS[i], &self.lamps[i].next),
                          i + 1 < LAMP_COUNT ? next(self.lamps[i + 1].element) : next(self.readouts[0].element)};
    for (std::size_t i = 0; i + 1 < READOUT_COUNT; ++i)
        chain.readouts[i] = {text_of(READOUTS[i], &self.readouts[i].next),
                             i + 2 < READOUT_COUNT ? next(self.readouts[i + 1].element) : next(self.last_readout)};
    return chain;
}

constinit Chain chain = panel(chain);

// ---- mouse areas ----------------------------------------------------------------

// A mode button, clicked once; a window half, repeated while held.
template <uint32_t event> constexpr MouseArea button(Box box) {
    return child_area(box, CURSOR_HAND, MOUSE_LEFT_SINGLE, send_key_event_area<event>);
}
template <uint32_t event> constexpr MouseArea lower(Box box) {
    return child_area(box, CURSOR_DOWN_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, send_key_event_area<event>);
}
template <uint32_t event> constexpr MouseArea raise(Box box) {
    return child_area(box, CURSOR_UP_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, send_key_event_area<event>);
}

constinit MouseArea mouse_areas[] = {
    parent_area(),
    tooltip(MODULE.tooltip),
    button<key::flight_director>   ({  7, 28, 26, 18}),
    button<key::autopilot>         ({  6, 52, 27, 18}),
    button<key::airspeed_hold>     ({ 41, 53, 27, 18}),
    button<key::heading_hold>      ({ 77, 52, 25, 18}),
    button<key::nav_hold>          ({111, 53, 26, 17}),
    button<key::approach_hold>     ({146, 52, 27, 18}),
    button<key::back_course_hold>  ({182, 52, 26, 19}),
    button<key::altitude_hold>     ({215,  5, 28, 18}),
    button<key::wing_leveler>      ({216, 28, 27, 19}),
    button<key::yaw_damper>        ({217, 52, 26, 18}),
    lower<key::airspeed_down>      (IAS_HALVES.lower),
    raise<key::airspeed_up>        (IAS_HALVES.raise),
    lower<key::heading_down>       (HDG_HALVES.lower),
    raise<key::heading_up>         (HDG_HALVES.raise),
    lower<key::course_down>        (NAV_HALVES.lower),
    raise<key::course_up>          (NAV_HALVES.raise),
    lower<key::vertical_speed_down>({ 77,  6, 21, 19}),
    raise<key::vertical_speed_up>  ({ 98,  8, 23, 17}),
    lower<key::altitude_down>      ({160,  8, 22, 18}),
    raise<key::altitude_up>        ({181,  7, 26, 21}),
    end_of_parent(),
    end_of_list(),
};

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.face, mouse_areas, module_vars, computed_slots);
