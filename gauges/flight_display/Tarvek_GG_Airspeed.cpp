// The airspeed tape, left-hand column of the flight display: the speed tape
// behind its index pointer with the speed-limit and speed-hold markers, the
// airspeed, target (or OFF) and ground speed readouts. Every element needs
// the power flag to be exactly 1.
#include "gauges/flight_display/Tarvek_GG_Airspeed.h"
#include "gauges/flight_display/display.h"

namespace {

using namespace airspeed;
using namespace display;

enum : int { AIRSPEED, POWER, GROUND_SPEED, TARGET_SPEED, SPEED_HOLD, SECOND_TARGET, SECOND_HOLD, SPEED_LIMIT };

constinit MODULE_VAR module_vars[] = {
    {token::indicated_airspeed}, {token::electrical_power}, {token::gps_ground_speed}, {token::airspeed_target},
    {token::airspeed_hold}, {token::mach_target}, {token::mach_hold}, {token::speed_limit},
};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

// The three magenta readouts share one box: each hold mode exactly 1 shows
// its target, both exactly 0 show OFF, anything else nothing.
bool target_shown() { return power_is_1() && is_1(module_vars[SPEED_HOLD]); }
bool second_target_shown() { return power_is_1() && is_1(module_vars[SECOND_HOLD]); }
bool off_shown() { return power_is_1() && is_0(module_vars[SECOND_HOLD]) && is_0(module_vars[SPEED_HOLD]); }

// Token speed_limit counts 1/128 knot.
double limit_value(ElementHeader*) {
    return module_vars[AIRSPEED].value - module_vars[SPEED_LIMIT].value * 0.0078125 + LIMIT_MARKER_OFFSET;
}
double target_value(ElementHeader*) {
    return module_vars[AIRSPEED].value - module_vars[TARGET_SPEED].value + TARGET_MARKER_OFFSET;
}

constexpr auto ELEMENTS = in_drawing_order(
    static_image(BACKGROUND, {0, 0}),
    //     picture          shown when      value                             held to
    moving(TAPE,          {power_is_1,   value_of<module_vars[AIRSPEED]>,  at_least(0.0)}),
    //           position              box           colour    shown when            value                                        held to        format
    printed_text(AIRSPEED_READOUT,     AIRSPEED_BOX, GREEN,   {power_is_1,          value_of<module_vars[AIRSPEED]>,             UNHELD,        "%03.0f"}),
    printed_text(TARGET_READOUT,       SMALL_BOX,    MAGENTA, {target_shown,        value_of<module_vars[TARGET_SPEED]>,         UNHELD,        "%03.0f"}),
    printed_text(TARGET_READOUT,       SMALL_BOX,    MAGENTA, {second_target_shown, value_of<module_vars[SECOND_TARGET]>,        UNHELD,        "%04.2f"}),
    // OFF; 12 blanks push the number out of the box.
    printed_text(TARGET_READOUT,       SMALL_BOX,    MAGENTA, legend<"OFF", 12, "%.0f">(off_shown)),
    printed_text(GROUND_SPEED_READOUT, SMALL_BOX,    WHITE,   {power_is_1,          converted<module_vars[GROUND_SPEED], knots>, at_least(0.0), "%03.0f"}),
    //     picture          shown when      value                             held to
    moving(LIMIT_MARKER,  {power_is_1,   limit_value,                      held_to(0.0, 112.0)}),
    moving(TARGET_MARKER, {target_shown, target_value,                     held_to(0.0, 112.0)}));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
