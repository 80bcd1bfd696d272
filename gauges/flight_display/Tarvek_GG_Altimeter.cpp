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
// OFF, pushed left by two blanks; 45 blanks push the number out of the box.
constexpr const char* OFF_LEGEND = label_and_blanks<"  OFF", 45, "%.0f">;

struct Chain {
    StaticImageElement background;        NextList to_tape;
    RuledTape          tape;              NextList to_ground_marker;
    RuledTape          ground_marker;     NextList to_target_marker;
    RuledTape          target_marker;     NextList to_altitude;
    RuledText          altitude;          NextList to_negative_altitude;
    RuledText          negative_altitude; NextList to_target;
    RuledText          target;            NextList to_off;
    RuledText          off;               NextList to_barometric;
    RuledText          barometric;        NextList to_vs_scale;
    RuledIcon          vs_scale;          NextList to_climb_bar;
    RuledTape          climb_bar;         NextList to_descent_bar;
    RuledTape          descent_bar;       NextList to_vs_target;
    RuledSlider        vs_target;
};

constinit Chain chain = {
    static_image(BACKGROUND, {0, 0}, &chain.to_tape), next(chain.tape),
    //     picture          shown           value          hold
    moving(TAPE,          {power_is_1,    tape_value,    held_to(-1570.0, 70200.0)}, &chain.to_ground_marker), next(chain.ground_marker),
    moving(GROUND_MARKER, {power_not_0,   ground_value,  held_to(0.0, 560.0)},       &chain.to_target_marker), next(chain.target_marker),
    moving(TARGET_MARKER, {hold_marked,   target_value,  held_to(0.0, 1120.0)},      &chain.to_altitude),      next(chain.altitude),
    //           position            box           colour    shown                     value                                   hold                            format
    text_readout(ALTITUDE_READOUT,   ALTITUDE_BOX, GREEN,   {altitude_shown,          value_of<module_vars[ALTITUDE]>,        at_most(HIGHEST_READOUT),       " %05.0f"}, &chain.to_negative_altitude), next(chain.negative_altitude),
    text_readout(ALTITUDE_READOUT,   ALTITUDE_BOX, GREEN,   {negative_altitude_shown, value_of<module_vars[ALTITUDE]>,        NO_HOLD,                        " %05.0f"}, &chain.to_target),            next(chain.target),
    text_readout(TARGET_READOUT,     SMALL_BOX,    MAGENTA, {target_shown,            value_of<module_vars[TARGET_ALTITUDE]>, held_to(0.0, HIGHEST_READOUT),  "%05.0f"},  &chain.to_off),               next(chain.off),
    text_readout(TARGET_READOUT,     SMALL_BOX,    MAGENTA, {off_shown,               own_source_value,                       NO_HOLD,                        OFF_LEGEND}, &chain.to_barometric),       next(chain.barometric),
    text_readout(BAROMETRIC_READOUT, SMALL_BOX,    WHITE,   {power_not_0,             value_of<module_vars[BAROMETRIC]>,      NO_HOLD,                        "%05.2f"},  &chain.to_vs_scale),          next(chain.vs_scale),
    picture_or_blank(VS_SCALE, VS_SCALE_POSITION, power_is_1, &chain.to_climb_bar), next(chain.climb_bar),
    //     picture          shown           value          hold
    moving(CLIMB_BAR,     {climb_shown,   vs_value,      at_most(VS_LIMIT)},         &chain.to_descent_bar),   next(chain.descent_bar),
    moving(DESCENT_BAR,   {descent_shown, vs_value,      at_least(-VS_LIMIT)},       &chain.to_vs_target),     next(chain.vs_target),
    slider_y(VS_TARGET_MARKER, VS_TARGET_POSITION, VS_TARGET_SCALE, {hold_marked, value_of<module_vars[TARGET_VS]>, held_to(-VS_LIMIT, VS_LIMIT)}),
};

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.background, mouse_areas, module_vars, computed_slots);
