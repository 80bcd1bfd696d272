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
// Metres per second to knots.
double ground_speed_knots(ElementHeader*) { return knots(module_vars[GROUND_SPEED].value); }

// OFF; 12 blanks push the number out of the box.
constexpr const char* OFF_LEGEND = label_and_blanks<"OFF", 12, "%.0f">;

struct Chain {
    StaticImageElement background;    NextList to_tape;
    RuledTape          tape;          NextList to_airspeed;
    RuledText          airspeed;      NextList to_target;
    RuledText          target;        NextList to_second_target;
    RuledText          second_target; NextList to_off;
    RuledText          off;           NextList to_ground_speed;
    RuledText          ground_speed;  NextList to_limit_marker;
    RuledTape          limit_marker;  NextList to_target_marker;
    RuledTape          target_marker;
};

constinit Chain chain = {
    static_image(BACKGROUND, {0, 0}, &chain.to_tape), next(chain.tape),
    moving(TAPE, {power_is_1, value_of<module_vars[AIRSPEED]>, at_least(0.0)}, &chain.to_airspeed), next(chain.airspeed),
    //           position              box           colour    shown                 value                                 hold            format
    text_readout(AIRSPEED_READOUT,     AIRSPEED_BOX, GREEN,   {power_is_1,          value_of<module_vars[AIRSPEED]>,      NO_HOLD,        "%03.0f"},   &chain.to_target),        next(chain.target),
    text_readout(TARGET_READOUT,       SMALL_BOX,    MAGENTA, {target_shown,        value_of<module_vars[TARGET_SPEED]>,  NO_HOLD,        "%03.0f"},   &chain.to_second_target), next(chain.second_target),
    text_readout(TARGET_READOUT,       SMALL_BOX,    MAGENTA, {second_target_shown, value_of<module_vars[SECOND_TARGET]>, NO_HOLD,        "%04.2f"},   &chain.to_off),           next(chain.off),
    text_readout(TARGET_READOUT,       SMALL_BOX,    MAGENTA, {off_shown,           own_source_value,                     NO_HOLD,        OFF_LEGEND}, &chain.to_ground_speed),  next(chain.ground_speed),
    text_readout(GROUND_SPEED_READOUT, SMALL_BOX,    WHITE,   {power_is_1,          ground_speed_knots,                   at_least(0.0),  "%03.0f"},   &chain.to_limit_marker),  next(chain.limit_marker),
    //     picture          shown          value          hold
    moving(LIMIT_MARKER,  {power_is_1,   limit_value,   held_to(0.0, 112.0)}, &chain.to_target_marker), next(chain.target_marker),
    moving(TARGET_MARKER, {target_shown, target_value,  held_to(0.0, 112.0)}),
};

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.background, mouse_areas, module_vars, computed_slots);
