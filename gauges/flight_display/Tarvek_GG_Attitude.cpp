// The attitude indicator, centre column of the flight display: the horizon
// and the flight director's command bars behind the window, the bank pointer,
// the inclinometer ball, the fixed overlay, the deviation scales with their
// diamonds, the height readout and the band pointer. No tooltip, no mouse areas.
#include "gauges/flight_display/Tarvek_GG_Attitude.h"
#include "gauges/flight_display/display.h"

namespace {

using namespace attitude;
using namespace display;

enum : int {
    BANK, PITCH, COMMAND_PITCH, COMMAND_BANK, POWER, BAND_VALUE, DIRECTOR_ON, BALL_POSITION_UNITS,
    NAV_POWER, NAV1_SIGNAL, NAV_SOURCE, GLIDESLOPE_AVAILABLE, GLIDESLOPE_DEVIATION, LOCALIZER_DEVIATION,
    CROSS_TRACK, GROUND_HEIGHT,
};

constinit MODULE_VAR module_vars[] = {
    {token::bank}, {token::pitch}, {token::director_pitch}, {token::director_bank}, {token::electrical_power},
    {token::lift_reserve}, {token::flight_director}, {token::ball}, {token::navigation_power}, {token::nav1_usable},
    {token::navigation_source}, {token::glideslope_usable}, {token::glideslope_deviation}, {token::nav1_deviation},
    {token::gps_cross_track}, {token::height_above_ground},
};

// 1 in GPS presentation (token navigation_source is 1), and in radio presentation while
// the first receiver has a signal (token nav1_usable above 0).
constinit int32_t lateral_scale_flag = 0;

int32_t lateral_scale(const MODULE_VAR* nav_source, int32_t) {
    return nav_source->value == 1.0 || module_vars[NAV1_SIGNAL].value > 0.0 ? 1 : 0;
}

constinit ComputedSlot computed_slots[] = {
    power_flag_from(module_vars[POWER]),
    {&lateral_scale_flag, &module_vars[NAV_SOURCE], lateral_scale},
};

// Navigation data shows on navigation power and the gauge's power.
bool nav_powered() { return !is_0(module_vars[NAV_POWER]) && power_not_0(); }

bool director_shown() { return !is_0(module_vars[DIRECTOR_ON]) && power_not_0(); }
bool lateral_scale_shown() { return nav_powered() && lateral_scale_flag != 0; }
bool glideslope_scale_shown() {
    return nav_powered() && !is_0(module_vars[NAV1_SIGNAL]) && !is_0(module_vars[GLIDESLOPE_AVAILABLE]) &&
           !is_1(module_vars[NAV_SOURCE]);
}
bool glideslope_diamond_shown() {
    return nav_powered() && !is_0(module_vars[GLIDESLOPE_AVAILABLE]) && !is_1(module_vars[NAV_SOURCE]);
}
bool localizer_diamond_shown() { return nav_powered() && !is_0(module_vars[NAV1_SIGNAL]) && !is_1(module_vars[NAV_SOURCE]); }
bool gps_diamond_shown() { return nav_powered() && !is_0(module_vars[NAV_SOURCE]); }

// Height above the ground in feet less 6 feet.
double height_feet(ElementHeader*) { return feet(module_vars[GROUND_HEIGHT].value) - 6.0; }

// Percent of the band: 0 at 32767 (the pointer at rest), 100 at 0; not held.
double band_percent(ElementHeader*) { return (1.0 - module_vars[BAND_VALUE].value / 32767.0) * 100.0; }

constexpr auto ELEMENTS = in_drawing_order(
    static_image(BACKGROUND, {0, 0}),
    //      bitmap        texture centre       y scale              rotation       shown when      shift                                 rotation
    turning(HORIZON,      HORIZON_CENTRE,      PITCH_SCALE,         HORIZON_TURN, {power_not_0,    value_of<module_vars[PITCH]>,         value_of<module_vars[BANK]>}),
    turning(COMMAND_BARS, COMMAND_BARS_CENTRE, COMMAND_PITCH_SCALE, COMMAND_TURN, {director_shown, value_of<module_vars[COMMAND_PITCH]>, value_of<module_vars[COMMAND_BANK]>}),
    pointer<BANK_TABLE>(BANK_POINTER, BANK_POINTER_POSITION, BANK_POINTER_PIVOT,
                        {power_not_0, value_of<module_vars[BANK]>, held_to(-BANK_LIMIT, BANK_LIMIT)}),
    //       bitmap              position                     scale                shown when                  value                                       held to
    slider_x(BALL,               BALL_POSITION,               BALL_SCALE,         {power_is_1,                value_of<module_vars[BALL_POSITION_UNITS]>}),
    //               bitmap            position                   frame 0 while
    picture_or_blank(OVERLAY,          {0, 0},                    power_not_0),
    picture_or_blank(LATERAL_SCALE,    LATERAL_SCALE_POSITION,    lateral_scale_shown),
    picture_or_blank(GLIDESLOPE_SCALE, GLIDESLOPE_SCALE_POSITION, glideslope_scale_shown),
    //       bitmap              position                     scale                shown when                  value                                       held to
    slider_y(GLIDESLOPE_DIAMOND, GLIDESLOPE_DIAMOND_POSITION, GLIDESLOPE_SCALE_Y, {glideslope_diamond_shown,  value_of<module_vars[GLIDESLOPE_DEVIATION]>}),
    slider_x(LOCALIZER_DIAMOND,  LATERAL_DIAMOND_POSITION,    LOCALIZER_SCALE,    {localizer_diamond_shown,   value_of<module_vars[LOCALIZER_DEVIATION]>}),
    slider_x(GPS_DIAMOND,        LATERAL_DIAMOND_POSITION,    GPS_SCALE,          {gps_diamond_shown,         value_of<module_vars[CROSS_TRACK]>,         held_to(-GPS_LIMIT, GPS_LIMIT)}),
    //           position        box         colour          shown when   value        held to        format
    printed_text(HEIGHT_READOUT, HEIGHT_BOX, HEIGHT_COLOUR, {power_not_0, height_feet, at_least(0.0), "%05.0f"}),
    //       bitmap              position                     scale                shown when                  value
    slider_y(BAND_POINTER,       BAND_POINTER_POSITION,       BAND_POINTER_SCALE, {power_not_0,               band_percent}));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = no_mouse_areas();

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
