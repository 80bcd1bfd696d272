#include "sim/tokens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {
namespace {

using namespace token;
constexpr Role I = Role::input, S = Role::state, O = Role::output;
constexpr Blend L = Blend::linear, D = Blend::degrees, R = Blend::radians, P = Blend::step;

// Temperatures in degrees Rankine, pressures in pounds per square foot: the
// units the gauges convert from.
constexpr TokenInfo TOKENS[] = {
    // id                    name                      unit                          min      max       initial  role blend
    {electrical_power,       "electrical power",       "1 powered, 0 dead",          0,       1,        1,       O, P},
    {navigation_power,       "navigation power",       "1 powered, 0 dead",          0,       1,        1,       O, P},
    {bus_volts,              "bus voltage",            "V",                          0,       32,       28,      O, L},
    {bus_volts_warning,      "bus voltage (warning)",  "V",                          0,       32,       28,      O, L},
    {battery_load,           "battery load",           "A, negative discharging",    -200,    100,      0,       O, L},
    {bus_on_battery,         "bus on battery",         "1 both generators off",      0,       1,        0,       O, P},
    {alternator_load_1,      "alternator 1 load",      "A",                          0,       70,       0,       O, L},
    {alternator_load_2,      "alternator 2 load",      "A",                          0,       70,       0,       O, L},
    {generator_1,            "generator 1 on line",    "1 on, 0 off",                0,       1,        1,       O, P},
    {generator_2,            "generator 2 on line",    "1 on, 0 off",                0,       1,        1,       O, P},

    {power_lever_1,          "power lever 1",          "fraction of full",           0,       1,        0,       I, L},
    {power_lever_2,          "power lever 2",          "fraction of full",           0,       1,        0,       I, L},
    {prop_lever_1,           "propeller lever 1",      "fraction, below 0 feather",  -0.25,   1,        1,       I, L},
    {prop_lever_2,           "propeller lever 2",      "fraction, below 0 feather",  -0.25,   1,        1,       I, L},
    {mixture_lever_1,        "mixture lever 1",        "fraction, 0 cut-off",        0,       1,        1,       I, L},
    {mixture_lever_2,        "mixture lever 2",        "fraction, 0 cut-off",        0,       1,        1,       I, L},

    {engine_rpm_1,           "engine 1 speed",         "RPM",                        0,       4000,     0,       O, L},
    {engine_rpm_2,           "engine 2 speed",         "RPM",                        0,       4000,     0,       O, L},
    {prop_rpm_1,             "propeller 1 speed",      "RPM, negative (turns left)", -2100,   0,        0,       O, L},
    {prop_rpm_2,             "propeller 2 speed",      "RPM",                        0,       2100,     0,       O, L},
    {torque_1,               "propeller 1 torque",     "ft-lb",                      0,       3500,     0,       O, L},
    {torque_2,               "propeller 2 torque",     "ft-lb",                      0,       3500,     0,       O, L},
    {manifold_1,             "manifold pressure 1",    "lb/ft2",                     0,       3000,     2116.2,  O, L},
    {manifold_2,             "manifold pressure 2",    "lb/ft2",                     0,       3000,     2116.2,  O, L},
    {boost_1,                "turbo boost 1",          "fraction of full",           0,       1,        0,       O, L},
    {boost_2,                "turbo boost 2",          "fraction of full",           0,       1,        0,       O, L},
    {egt_1,                  "exhaust temperature 1",  "degrees Rankine",            400,     2200,     518.7,   O, L},
    {egt_2,                  "exhaust temperature 2",  "degrees Rankine",            400,     2200,     518.7,   O, L},
    {cht_1,                  "cylinder head temp. 1",  "degrees Rankine",            400,     1200,     518.7,   O, L},
    {cht_2,                  "cylinder head temp. 2",  "degrees Rankine",            400,     1200,     518.7,   O, L},
    {coolant_1,              "coolant temperature 1",  "degrees Rankine",            400,     800,      518.7,   O, L},
    {coolant_2,              "coolant temperature 2",  "degrees Rankine",            400,     800,      518.7,   O, L},
    {oil_temperature_1,      "oil temperature 1",      "degrees Rankine",            400,     800,      518.7,   O, L},
    {oil_temperature_2,      "oil temperature 2",      "degrees Rankine",            400,     800,      518.7,   O, L},
    {oil_pressure_1,         "oil pressure 1",         "lb/ft2",                     0,       14400,    0,       O, L},
    {oil_pressure_2,         "oil pressure 2",         "lb/ft2",                     0,       14400,    0,       O, L},
    {engine_running_1,       "engine 1 running",       "1 running, 0 stopped",       0,       1,        0,       O, P},
    {engine_running_2,       "engine 2 running",       "1 running, 0 stopped",       0,       1,        0,       O, P},
    {starter_1,              "starter 1",              "1 cranking (set to start)",  0,       1,        0,       S, P},
    {starter_2,              "starter 2",              "1 cranking (set to start)",  0,       1,        0,       S, P},
    {engine_failed_1,        "engine 1 failed",        "1 failed",                   0,       1,        0,       I, P},
    {engine_failed_2,        "engine 2 failed",        "1 failed",                   0,       1,        0,       I, P},
    {engine_fire_1,          "engine 1 fire",          "1 fire",                     0,       1,        0,       I, P},
    {engine_fire_2,          "engine 2 fire",          "1 fire",                     0,       1,        0,       I, P},

    {fuel_left,              "fuel, left main",        "percent of 75 gal",          0,       100,      80,      S, L},
    {fuel_right,             "fuel, right main",       "percent of 75 gal",          0,       100,      80,      S, L},
    {fuel_centre,            "fuel, centre auxiliary", "percent of 30 gal",          0,       100,      60,      S, L},
    {hydraulics,             "hydraulic pressure",     "fraction of normal",         0,       1,        0,       O, L},
    {vacuum_low,             "vacuum low",             "1 low",                      0,       1,        1,       O, P},
    {parking_brake,          "parking brake",          "0 off, 32767 set",           0,       32767,    32767,   I, L},
    {brakes,                 "wheel brakes",           "percent applied",            0,       100,      100,     O, L},
    {door_open,              "door open",              "1 open",                     0,       1,        0,       I, P},
    {beacon_light,           "beacon light",           "1 on",                       0,       1,        1,       I, P},
    {strobe_lights,          "strobe lights",          "1 on",                       0,       1,        0,       I, P},
    {navigation_lights,      "navigation lights",      "1 on",                       0,       1,        1,       I, P},
    {taxi_light,             "taxi light",             "1 on",                       0,       1,        0,       I, P},
    {landing_light,          "landing light",          "1 on",                       0,       1,        0,       I, P},
    {pitot_heat,             "pitot heat",             "1 on",                       0,       1,        0,       I, P},
    {prop_deice,             "propeller de-ice",       "1 on",                       0,       1,        0,       I, P},
    {stall_warning,          "stall warning",          "1 stall",                    0,       1,        0,       O, P},
    {overspeed_warning,      "overspeed warning",      "1 overspeed",                0,       1,        0,       O, P},
    {speed_limit,            "speed limit",            "1/128 kt",                   0,       128000,   29440,   I, P},

    {indicated_airspeed,     "indicated airspeed",     "kt",                         0,       700,      0,       O, L},
    {altitude,               "indicated altitude",     "ft",                         -2000,   70000,    0,       O, L},
    {barometric_setting,     "altimeter setting",      "inHg",                       27.5,    31.5,     29.92,   I, P},
    {vertical_speed,         "vertical speed",         "ft/s",                       -200,    200,      0,       O, L},
    {height_above_ground,    "height above ground",    "m",                          0,       25000,    0,       O, L},
    {pitch,                  "pitch",                  "degrees, nose up",           -90,     90,       0,       O, L},
    {bank,                   "bank",                   "degrees, left wing down",    -180,    180,      0,       O, L},
    {heading,                "heading",                "degrees true",               0,       360,      0,       O, D},
    {ball,                   "inclinometer ball",      "1/127 of full, right",       -127,    127,      0,       O, L},
    {g_load,                 "load factor",            "1/624 g",                    -3744,   6240,     624,     O, L},
    {lift_reserve,           "lift reserve",           "32767 none used, 0 stall",   0,       32767,    32767,   O, L},
    {wind_speed,             "wind speed",             "kt",                         0,       200,      0,       I, L},
    {wind_direction,         "wind direction",         "degrees true, from",         0,       360,      0,       I, D},

    {course,                 "selected course",        "degrees",                    0,       360,      0,       I, P},
    {navigation_source,      "navigation source",      "0 radio, 1 GPS",             0,       1,        0,       I, P},
    {nav1_distance,          "nav 1 distance",         "NM",                         0,       20000,    0,       O, L},
    {nav1_speed,             "nav 1 closure speed",    "kt",                         0,       1000,     0,       O, L},
    {nav1_deviation,         "nav 1 deviation",        "1/127 of full, fly right",   -127,    127,      0,       O, L},
    {nav1_usable,            "nav 1 signal",           "1 usable",                   0,       1,        0,       O, P},
    {glideslope_deviation,   "glideslope deviation",   "1/127 of full, above",       -127,    127,      0,       O, L},
    {glideslope_usable,      "glideslope signal",      "1 usable",                   0,       1,        0,       O, P},
    {marker,                 "marker beacon",          "0 none, 1 outer, 2 middle, 3 inner", 0, 3,       0,       O, P},
    {nav2_distance,          "nav 2 distance",         "NM",                         0,       20000,    0,       O, L},
    {nav2_speed,             "nav 2 closure speed",    "kt",                         0,       1000,     0,       O, L},
    {nav2_relative_bearing,  "nav 2 relative bearing", "degrees, 0 nose",            0,       360,      0,       O, D},
    {nav2_usable,            "nav 2 signal",           "1 usable",                   0,       1,        0,       O, P},
    {adf_relative_bearing,   "ADF relative bearing",   "degrees, 0 nose",            0,       360,      0,       O, D},
    {adf_usable,             "ADF signal",             "1 usable",                   0,       1,        0,       O, P},
    {gps_ground_speed,       "GPS ground speed",       "m/s",                        0,       400,      0,       O, L},
    {gps_track,              "GPS ground track",       "radians true",               0,       6.2831853071795862, 0, O, R},
    {gps_distance,           "GPS distance to waypoint", "m",                        0,       4e7,      0,       O, L},
    {gps_cross_track,        "GPS cross-track",        "m, fly right",               -2e7,    2e7,      0,       O, L},

    {autopilot,              "autopilot engaged",      "1 on",                       0,       1,        0,       I, P},
    {flight_director,        "flight director",        "1 on",                       0,       1,        0,       I, P},
    {airspeed_hold,          "airspeed hold",          "1 on",                       0,       1,        0,       I, P},
    {heading_hold,           "heading hold",           "1 on",                       0,       1,        0,       I, P},
    {nav_hold,               "nav hold",               "1 on",                       0,       1,        0,       I, P},
    {approach_hold,          "approach hold",          "1 on",                       0,       1,        0,       I, P},
    {back_course_hold,       "back-course hold",       "1 on",                       0,       1,        0,       I, P},
    {altitude_hold,          "altitude hold",          "1 on",                       0,       1,        0,       I, P},
    {wing_leveler,           "wing leveler",           "1 on",                       0,       1,        0,       I, P},
    {yaw_damper,             "yaw damper",             "1 on",                       0,       1,        0,       I, P},
    {airspeed_target,        "airspeed target",        "kt",                         0,       400,      140,     I, P},
    {heading_target,         "heading target",         "degrees",                    0,       360,      0,       I, P},
    {altitude_target,        "altitude target",        "ft",                         0,       50000,    3000,    I, P},
    {vertical_speed_target,  "vertical speed target",  "ft/min",                     -5000,   5000,     500,     I, P},
    {mach_hold,              "Mach hold",              "1 on",                       0,       1,        0,       I, P},
    {mach_target,            "Mach target",            "Mach",                       0,       1,        0.3,     I, P},
    {director_pitch,         "director pitch command", "degrees, nose up",           -30,     30,       0,       O, L},
    {director_bank,          "director bank command",  "degrees, left wing down",    -45,     45,       0,       O, L},
};

constexpr Action T = Action::toggle, TL = Action::toggle_lateral, A = Action::alternate, ST = Action::step,
                 W = Action::wrap, LV = Action::lever;

// Key events and what each does to its token (sim/tokens.h says how to read a row).
constexpr KeyEventInfo KEY_EVENTS[] = {
    // id                       name                     action token                   step   lowest  highest
    {key::navigation_source,    "navigation source",     A,     navigation_source,      0,     0,      1},     // 0 radio, 1 GPS
    {key::flight_director,      "flight director",       T,     flight_director,        0,     0,      1},
    {key::autopilot,            "autopilot",             T,     autopilot,              0,     0,      1},
    {key::airspeed_hold,        "airspeed hold",         T,     airspeed_hold,          0,     0,      1},
    {key::heading_hold,         "heading hold",          TL,    heading_hold,           0,     0,      1},
    {key::nav_hold,             "nav hold",              TL,    nav_hold,               0,     0,      1},
    {key::approach_hold,        "approach hold",         TL,    approach_hold,          0,     0,      1},
    {key::back_course_hold,     "back-course hold",      TL,    back_course_hold,       0,     0,      1},
    {key::altitude_hold,        "altitude hold",         T,     altitude_hold,          0,     0,      1},
    {key::wing_leveler,         "wing leveler",          TL,    wing_leveler,           0,     0,      1},
    {key::yaw_damper,           "yaw damper",            T,     yaw_damper,             0,     0,      1},
    {key::airspeed_down,        "airspeed target down",  ST,    airspeed_target,        -1,    0,      400},   // kt
    {key::airspeed_up,          "airspeed target up",    ST,    airspeed_target,        1,     0,      400},
    {key::heading_down,         "heading target down",   W,     heading_target,         -1,    0,      360},   // degrees
    {key::heading_up,           "heading target up",     W,     heading_target,         1,     0,      360},
    {key::course_down,          "course down",           W,     course,                 -1,    0,      360},
    {key::course_up,            "course up",             W,     course,                 1,     0,      360},
    {key::vertical_speed_down,  "vertical speed down",   ST,    vertical_speed_target,  -100,  -5000,  5000},  // ft/min
    {key::vertical_speed_up,    "vertical speed up",     ST,    vertical_speed_target,  100,   -5000,  5000},
    {key::altitude_down,        "altitude target down",  ST,    altitude_target,        -100,  0,      50000}, // ft
    {key::altitude_up,          "altitude target up",    ST,    altitude_target,        100,   0,      50000},
    {key::power_1,              "power lever 1",         LV,    power_lever_1,          0,     0,      1},
    {key::power_2,              "power lever 2",         LV,    power_lever_2,          0,     0,      1},
    {key::prop_1,               "propeller lever 1",     LV,    prop_lever_1,           0,     -0.25,  1},     // feather below 0
    {key::prop_2,               "propeller lever 2",     LV,    prop_lever_2,           0,     -0.25,  1},
    {key::mixture_1,            "mixture lever 1",       LV,    mixture_lever_1,        0,     0,      1},
    {key::mixture_2,            "mixture lever 2",       LV,    mixture_lever_2,        0,     0,      1},
};

} // namespace

std::span<const TokenInfo> tokens() { return TOKENS; }
std::span<const KeyEventInfo> key_events() { return KEY_EVENTS; }

const TokenInfo* find_token(uint32_t id) {
    auto it = std::find_if(std::begin(TOKENS), std::end(TOKENS), [id](const TokenInfo& t) { return t.id == id; });
    return it == std::end(TOKENS) ? nullptr : it;
}

const KeyEventInfo* find_key_event(uint32_t id) {
    auto it = std::find_if(std::begin(KEY_EVENTS), std::end(KEY_EVENTS),
                           [id](const KeyEventInfo& k) { return k.id == id; });
    return it == std::end(KEY_EVENTS) ? nullptr : it;
}

double lever_setting(const KeyEventInfo& row, uint32_t value) {
    return std::clamp(static_cast<int32_t>(value) / LEVER_FULL, row.lowest, row.highest);
}

std::string describe_key_event(uint32_t id, uint32_t value) {
    char text[96];
    const KeyEventInfo* row = find_key_event(id);
    if (row == nullptr)
        std::snprintf(text, sizeof text, "key event 0x%X value %u", id, value);
    else if (row->action == Action::lever)
        std::snprintf(text, sizeof text, "%s = %.0f %%", row->name,
                      std::round(lever_setting(*row, value) * 100.0) + 0.0); // never "-0"
    else
        std::snprintf(text, sizeof text, "%s", row->name);
    return text;
}

} // namespace sim
