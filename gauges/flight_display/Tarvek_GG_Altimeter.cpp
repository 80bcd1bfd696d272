// The altimeter, right-hand column of the flight display: the altitude tape
// behind its index pointer with the ground and altitude-hold markers, the
// altitude, target (or OFF) and barometric readouts, and the vertical-speed
// scale with its climb and descent bars and target marker.
#include "gauges/flight_display/Tarvek_GG_Altimeter.h"
#include "gauges/flight_display/display.h"

namespace {

using namespace altimeter;
using namespace display;

enum : int { POWER, ALTITUDE, TARGET_ALTITUDE, ALTITUDE_HOLD, BAROMETRIC, GROUND_HEIGHT, VERTICAL_SPEED, TARGET_VS };

constinit MODULE_VAR module_vars[] = {
    {token::electrical_power}, {token::altitude}, {token::altitude_target}, {token::altitude_hold},
    {token::barometric_setting}, {token::height_above_ground}, {token::vertical_speed}, {token::vertical_speed_target},
};

// Feet per minute: 60.0 times token vertical_speed (feet per second), truncated toward zero.
constinit int32_t vertical_speed = 0;

int32_t feet_per_minute(const MODULE_VAR* feet_per_second, int32_t) {
    return truncate_to_int32(60.0 * feet_per_second->value);
}

constinit ComputedSlot computed_slots[] = {
    power_flag_from(module_vars[POWER]),
    {&vertical_speed, &module_vars[VERTICAL_SPEED], feet_per_minute},
};

// The altitude-hold markers need the power flag and token altitude_hold both exactly 1.
bool hold_marked() { return power_is_1() && is_1(module_vars[ALTITUDE_HOLD]); }

// The two altitude readouts share one box and split on the altitude as
// they print it, in single precision: exactly one shows while powered.
bool below_0() { return narrow_to_float(module_vars[ALTITUDE].value) < 0.0; }
bool altitude_shown() { return power_not_0() && !below_0(); }
bool negative_altitude_shown() { return power_not_0() && below_0(); }

bool target_shown() { return !is_0(module_vars[ALTITUDE_HOLD]) && power_not_0(); }
bool off_shown() { return is_0(module_vars[ALTITUDE_HOLD]) && power_is_1(); }

// At exactly 0 both bars show, both empty.
bool climb_shown() { return power_not_0() && vertical_speed >= 0; }
bool descent_shown() { return power_not_0() && vertical_speed <= 0; }

double tape_value(ElementHeader*) { return module_vars[ALTITUDE].value - TAPE_CORRECTION; }
// Feet above the ground less 10.
double ground_value(ElementHeader*) { return feet(module_vars[GROUND_HEIGHT].value) - 10.0; }
double target_value(ElementHeader*) {
    return module_vars[ALTITUDE].value - module_vars[TARGET_ALTITUDE].value + TARGET_MARKER_OFFSET;
}
double vs_value(ElementHeader*) { return vertical_speed; }

// The readouts' upper hold, a single-precision constant.
constexpr double HIGHEST_READOUT = double{99999.0f};

constexpr auto ELEMENTS = in_drawing_order(
    static_image(BACKGROUND, {0, 0}),
    //     picture          shown when      value          held to
    moving(TAPE,          {power_is_1,    tape_value,    held_to(-1570.0, 70200.0)}),
    moving(GROUND_MARKER, {power_not_0,   ground_value,  held_to(0.0, 560.0)}),
    moving(TARGET_MARKER, {hold_marked,   target_value,  held_to(0.0, 1120.0)}),
    //           position            box           colour    shown when                value                                   held to                         format
    printed_text(ALTITUDE_READOUT,   ALTITUDE_BOX, GREEN,   {altitude_shown,          value_of<module_vars[ALTITUDE]>,        at_most(HIGHEST_READOUT),       " %05.0f"}),
    printed_text(ALTITUDE_READOUT,   ALTITUDE_BOX, GREEN,   {negative_altitude_shown, value_of<module_vars[ALTITUDE]>,        UNHELD,                         " %05.0f"}),
    printed_text(TARGET_READOUT,     SMALL_BOX,    MAGENTA, {target_shown,            value_of<module_vars[TARGET_ALTITUDE]>, held_to(0.0, HIGHEST_READOUT),  "%05.0f"}),
    // OFF, pushed left by two blanks; 45 blanks push the number out of the box.
    printed_text(TARGET_READOUT,     SMALL_BOX,    MAGENTA, legend<"  OFF", 45, "%.0f">(off_shown)),
    printed_text(BAROMETRIC_READOUT, SMALL_BOX,    WHITE,   {power_not_0,             value_of<module_vars[BAROMETRIC]>,      UNHELD,                         "%05.2f"}),
    picture_or_blank(VS_SCALE, VS_SCALE_POSITION, power_is_1),
    //     picture          shown when      value          held to
    moving(CLIMB_BAR,     {climb_shown,   vs_value,      at_most(VS_LIMIT)}),
    moving(DESCENT_BAR,   {descent_shown, vs_value,      at_least(-VS_LIMIT)}),
    slider_y(VS_TARGET_MARKER, VS_TARGET_POSITION, VS_TARGET_SCALE, {hold_marked, value_of<module_vars[TARGET_VS]>, held_to(-VS_LIMIT, VS_LIMIT)}));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
