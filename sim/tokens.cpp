/*
 * Holds two constant tables, one of tokens and one of key events, with the functions that find
 * their rows and keep values in range. Ranges are applied in one place, held: write_token goes
 * through it before storing, read_token after loading and lever_setting after scaling. Token rows
 * are found through an index built at compile time, key event rows by a search from the top.
 * Nothing here changes after the build; the values themselves live in the State passed in, which
 * locks for each call and not across a read and a later write.
 */
#include "sim/tokens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "sim/geo.h"
#include "sim/state.h"

namespace sim {
namespace {

using namespace token;
// Short names for the table's last three columns. Role, Blend and Limit are separate enum classes,
// so a letter put in the wrong column does not compile.
constexpr Role I = Role::input, S = Role::state, O = Role::output;
// Blend is chosen apart from the limit: heading blends as degrees and wraps, while course and
// heading_target wrap too but are stepped, being selected values. P is the step, as S already
// means Role::state.
constexpr Blend L = Blend::linear, D = Blend::degrees, R = Blend::radians, P = Blend::step;
// The C rows all start at 0 and their max is the same direction as 0, so 360 is kept as 0. Bank is
// an angle but an H row: 190 becomes 180, not -170.
constexpr Limit H = Limit::held, C = Limit::circle;
// Ranges and initial values stand in the token's own counts, not in g or knots. The load factor
// thus starts at 624 for 1 g and runs from -3744 to 6240; the speed limit starts at 230 * 128 =
// 29440.
constexpr double G = G_UNITS, DF = DEFLECTION_FULL, KT = KNOT_UNITS, SET = SET_FULL, STD = geo::STANDARD_SETTING_INHG;

// Temperatures in degrees Rankine, pressures in pounds per square foot: the
// units the gauges convert from.
constexpr TokenInfo TOKENS[] = {
    // id                    name                      unit                          min      max       initial  role blend range
    {electrical_power,       "electrical power",       "1 powered, 0 dead",          0,       1,        1,       O, P, H},
    {navigation_power,       "navigation power",       "1 powered, 0 dead",          0,       1,        1,       O, P, H},
    {bus_volts,              "bus voltage",            "V",                          0,       32,       28,      O, L, H},
    {bus_volts_warning,      "bus voltage (warning)",  "V",                          0,       32,       28,      O, L, H},
    {battery_load,           "battery load",           "A, negative discharging",    -200,    100,      0,       O, L, H},
    {bus_on_battery,         "bus on battery",         "1 both generators off",      0,       1,        0,       O, P, H},
    {alternator_load_1,      "alternator 1 load",      "A",                          0,       70,       0,       O, L, H},
    {alternator_load_2,      "alternator 2 load",      "A",                          0,       70,       0,       O, L, H},
    {generator_1,            "generator 1 on line",    "1 on, 0 off",                0,       1,        1,       O, P, H},
    {generator_2,            "generator 2 on line",    "1 on, 0 off",                0,       1,        1,       O, P, H},

    {power_lever_1,          "power lever 1",          "fraction of full",           0,       1,        0,       I, L, H},
    {power_lever_2,          "power lever 2",          "fraction of full",           0,       1,        0,       I, L, H},
    {prop_lever_1,           "propeller lever 1",      "fraction, below 0 feather",  -0.25,   1,        1,       I, L, H},
    {prop_lever_2,           "propeller lever 2",      "fraction, below 0 feather",  -0.25,   1,        1,       I, L, H},
    {mixture_lever_1,        "mixture lever 1",        "fraction, 0 cut-off",        0,       1,        1,       I, L, H},
    {mixture_lever_2,        "mixture lever 2",        "fraction, 0 cut-off",        0,       1,        1,       I, L, H},

    {engine_rpm_1,           "engine 1 speed",         "RPM",                        0,       4000,     0,       O, L, H},
    {engine_rpm_2,           "engine 2 speed",         "RPM",                        0,       4000,     0,       O, L, H},
    {prop_rpm_1,             "propeller 1 speed",      "RPM, negative (turns left)", -2100,   0,        0,       O, L, H},
    {prop_rpm_2,             "propeller 2 speed",      "RPM",                        0,       2100,     0,       O, L, H},
    {torque_1,               "propeller 1 torque",     "ft-lb",                      0,       3500,     0,       O, L, H},
    {torque_2,               "propeller 2 torque",     "ft-lb",                      0,       3500,     0,       O, L, H},
    {manifold_1,             "manifold pressure 1",    "lb/ft2",                     0,       3000,     2116.2,  O, L, H},
    {manifold_2,             "manifold pressure 2",    "lb/ft2",                     0,       3000,     2116.2,  O, L, H},
    {boost_1,                "turbo boost 1",          "fraction of full",           0,       1,        0,       O, L, H},
    {boost_2,                "turbo boost 2",          "fraction of full",           0,       1,        0,       O, L, H},
    {egt_1,                  "exhaust temperature 1",  "degrees Rankine",            400,     2200,     518.7,   O, L, H},
    {egt_2,                  "exhaust temperature 2",  "degrees Rankine",            400,     2200,     518.7,   O, L, H},
    {cht_1,                  "cylinder head temp. 1",  "degrees Rankine",            400,     1200,     518.7,   O, L, H},
    {cht_2,                  "cylinder head temp. 2",  "degrees Rankine",            400,     1200,     518.7,   O, L, H},
    {coolant_1,              "coolant temperature 1",  "degrees Rankine",            400,     800,      518.7,   O, L, H},
    {coolant_2,              "coolant temperature 2",  "degrees Rankine",            400,     800,      518.7,   O, L, H},
    {oil_temperature_1,      "oil temperature 1",      "degrees Rankine",            400,     800,      518.7,   O, L, H},
    {oil_temperature_2,      "oil temperature 2",      "degrees Rankine",            400,     800,      518.7,   O, L, H},
    {oil_pressure_1,         "oil pressure 1",         "lb/ft2",                     0,       14400,    0,       O, L, H},
    {oil_pressure_2,         "oil pressure 2",         "lb/ft2",                     0,       14400,    0,       O, L, H},
    {engine_running_1,       "engine 1 running",       "1 running, 0 stopped",       0,       1,        0,       O, P, H},
    {engine_running_2,       "engine 2 running",       "1 running, 0 stopped",       0,       1,        0,       O, P, H},
    {starter_1,              "starter 1",              "1 cranking (set to start)",  0,       1,        0,       S, P, H},
    {starter_2,              "starter 2",              "1 cranking (set to start)",  0,       1,        0,       S, P, H},
    {engine_failed_1,        "engine 1 failed",        "1 failed",                   0,       1,        0,       I, P, H},
    {engine_failed_2,        "engine 2 failed",        "1 failed",                   0,       1,        0,       I, P, H},
    {engine_fire_1,          "engine 1 fire",          "1 fire",                     0,       1,        0,       I, P, H},
    {engine_fire_2,          "engine 2 fire",          "1 fire",                     0,       1,        0,       I, P, H},

    {fuel_left,              "fuel, left main",        "percent of 75 gal",          0,       100,      80,      S, L, H},
    {fuel_right,             "fuel, right main",       "percent of 75 gal",          0,       100,      80,      S, L, H},
    {fuel_centre,            "fuel, centre auxiliary", "percent of 30 gal",          0,       100,      60,      S, L, H},
    {hydraulics,             "hydraulic pressure",     "fraction of normal",         0,       1,        0,       O, L, H},
    {vacuum_low,             "vacuum low",             "1 low",                      0,       1,        1,       O, P, H},
    {parking_brake,          "parking brake",          "0 off, 32767 set",           0,       SET,      SET,     I, L, H},
    {brakes,                 "wheel brakes",           "percent applied",            0,       100,      100,     O, L, H},
    {door_open,              "door open",              "1 open",                     0,       1,        0,       I, P, H},
    {beacon_light,           "beacon light",           "1 on",                       0,       1,        1,       I, P, H},
    {strobe_lights,          "strobe lights",          "1 on",                       0,       1,        0,       I, P, H},
    {navigation_lights,      "navigation lights",      "1 on",                       0,       1,        1,       I, P, H},
    {taxi_light,             "taxi light",             "1 on",                       0,       1,        0,       I, P, H},
    {landing_light,          "landing light",          "1 on",                       0,       1,        0,       I, P, H},
    {pitot_heat,             "pitot heat",             "1 on",                       0,       1,        0,       I, P, H},
    {prop_deice,             "propeller de-ice",       "1 on",                       0,       1,        0,       I, P, H},
    {stall_warning,          "stall warning",          "1 stall",                    0,       1,        0,       O, P, H},
    {overspeed_warning,      "overspeed warning",      "1 overspeed",                0,       1,        0,       O, P, H},
    {speed_limit,            "speed limit",            "1/128 kt",                   0,   1000 * KT, 230 * KT,   I, P, H},

    {indicated_airspeed,     "indicated airspeed",     "kt",                         0,       700,      0,       O, L, H},
    {altitude,               "indicated altitude",     "ft",                         -2000,   70000,    0,       O, L, H},
    {barometric_setting,     "altimeter setting",      "inHg",                       27.5,    31.5,     STD,     I, P, H},
    {vertical_speed,         "vertical speed",         "ft/s",                       -200,    200,      0,       O, L, H},
    {height_above_ground,    "height above ground",    "m",                          0,       25000,    0,       O, L, H},
    {pitch,                  "pitch",                  "degrees, nose up",           -90,     90,       0,       O, L, H},
    {bank,                   "bank",                   "degrees, left wing down",    -180,    180,      0,       O, L, H},
    {heading,                "heading",                "degrees true",               0,       360,      0,       O, D, C},
    {ball,                   "inclinometer ball",      "1/127 of full, right",       -DF,     DF,       0,       O, L, H},
    {g_load,                 "load factor",            "1/624 g",                    -6 * G,  10 * G,   G,       O, L, H},
    {lift_reserve,           "lift reserve",           "32767 none used, 0 stall",   0,       SET,      SET,     O, L, H},
    {wind_speed,             "wind speed",             "kt",                         0,       200,      0,       I, L, H},
    {wind_direction,         "wind direction",         "degrees true, from",         0,       360,      0,       I, D, C},

    {course,                 "selected course",        "degrees",                    0,       360,      0,       I, P, C},
    {navigation_source,      "navigation source",      "0 radio, 1 GPS",             0,       1,        0,       I, P, H},
    {nav1_distance,          "nav 1 distance",         "NM",                         0,       20000,    0,       O, L, H},
    {nav1_speed,             "nav 1 closure speed",    "kt",                         0,       1000,     0,       O, L, H},
    {nav1_deviation,         "nav 1 deviation",        "1/127 of full, fly right",   -DF,     DF,       0,       O, L, H},
    {nav1_usable,            "nav 1 signal",           "1 usable",                   0,       1,        0,       O, P, H},
    {glideslope_deviation,   "glideslope deviation",   "1/127 of full, above",       -DF,     DF,       0,       O, L, H},
    {glideslope_usable,      "glideslope signal",      "1 usable",                   0,       1,        0,       O, P, H},
    {marker,                 "marker beacon",          "0 none, 1 outer, 2 middle, 3 inner", 0, 3,       0,       O, P, H},
    {nav2_distance,          "nav 2 distance",         "NM",                         0,       20000,    0,       O, L, H},
    {nav2_speed,             "nav 2 closure speed",    "kt",                         0,       1000,     0,       O, L, H},
    {nav2_relative_bearing,  "nav 2 relative bearing", "degrees, 0 nose",            0,       360,      0,       O, D, C},
    {nav2_usable,            "nav 2 signal",           "1 usable",                   0,       1,        0,       O, P, H},
    {adf_relative_bearing,   "ADF relative bearing",   "degrees, 0 nose",            0,       360,      0,       O, D, C},
    {adf_usable,             "ADF signal",             "1 usable",                   0,       1,        0,       O, P, H},
    {gps_ground_speed,       "GPS ground speed",       "m/s",                        0,       400,      0,       O, L, H},
    {gps_track,              "GPS ground track",       "radians true",               0,       6.2831853071795862, 0, O, R, C},
    {gps_distance,           "GPS distance to waypoint", "m",                        0,       4e7,      0,       O, L, H},
    {gps_cross_track,        "GPS cross-track",        "m, fly right",               -2e7,    2e7,      0,       O, L, H},

    {autopilot,              "autopilot engaged",      "1 on",                       0,       1,        0,       I, P, H},
    {flight_director,        "flight director",        "1 on",                       0,       1,        0,       I, P, H},
    {airspeed_hold,          "airspeed hold",          "1 on",                       0,       1,        0,       I, P, H},
    {heading_hold,           "heading hold",           "1 on",                       0,       1,        0,       I, P, H},
    {nav_hold,               "nav hold",               "1 on",                       0,       1,        0,       I, P, H},
    {approach_hold,          "approach hold",          "1 on",                       0,       1,        0,       I, P, H},
    {back_course_hold,       "back-course hold",       "1 on",                       0,       1,        0,       I, P, H},
    {altitude_hold,          "altitude hold",          "1 on",                       0,       1,        0,       I, P, H},
    {wing_leveler,           "wing leveler",           "1 on",                       0,       1,        0,       I, P, H},
    {yaw_damper,             "yaw damper",             "1 on",                       0,       1,        0,       I, P, H},
    {airspeed_target,        "airspeed target",        "kt",                         0,       400,      140,     I, P, H},
    {heading_target,         "heading target",         "degrees",                    0,       360,      0,       I, P, C},
    {altitude_target,        "altitude target",        "ft",                         0,       50000,    3000,    I, P, H},
    {vertical_speed_target,  "vertical speed target",  "ft/min",                     -5000,   5000,     500,     I, P, H},
    {mach_hold,              "Mach hold",              "1 on",                       0,       1,        0,       I, P, H},
    {mach_target,            "Mach target",            "Mach",                       0,       1,        0.3,     I, P, H},
    {director_pitch,         "director pitch command", "degrees, nose up",           -30,     30,       0,       O, L, H},
    {director_bank,          "director bank command",  "degrees, left wing down",    -45,     45,       0,       O, L, H},
};

// Short names for the action column. The step column counts only for ST and is 0 in the other
// rows; its sign gives the direction, in the unit of the token's row. The up and down keys of a
// target are two rows with one token, so a token's number does not identify a key event.
constexpr Action T = Action::toggle, TL = Action::toggle_lateral, A = Action::alternate, ST = Action::step,
                 LV = Action::lever;

// Key events and what each does to its token (sim/tokens.h says how to read a
// row); a step or a lever stays inside its token's range.
constexpr KeyEventInfo KEY_EVENTS[] = {
    // id                       name                     action token                   step
    {key::navigation_source,    "navigation source",     A,     navigation_source,      0},     // 0 radio, 1 GPS
    {key::flight_director,      "flight director",       T,     flight_director,        0},
    {key::autopilot,            "autopilot",             T,     autopilot,              0},
    {key::airspeed_hold,        "airspeed hold",         T,     airspeed_hold,          0},
    {key::heading_hold,         "heading hold",          TL,    heading_hold,           0},
    {key::nav_hold,             "nav hold",              TL,    nav_hold,               0},
    {key::approach_hold,        "approach hold",         TL,    approach_hold,          0},
    {key::back_course_hold,     "back-course hold",      TL,    back_course_hold,       0},
    {key::altitude_hold,        "altitude hold",         T,     altitude_hold,          0},
    {key::wing_leveler,         "wing leveler",          TL,    wing_leveler,           0},
    {key::yaw_damper,           "yaw damper",            T,     yaw_damper,             0},
    {key::airspeed_down,        "airspeed target down",  ST,    airspeed_target,        -1},    // kt
    {key::airspeed_up,          "airspeed target up",    ST,    airspeed_target,        1},
    {key::heading_down,         "heading target down",   ST,    heading_target,         -1},    // degrees, around
    {key::heading_up,           "heading target up",     ST,    heading_target,         1},
    {key::course_down,          "course down",           ST,    course,                 -1},
    {key::course_up,            "course up",             ST,    course,                 1},
    {key::vertical_speed_down,  "vertical speed down",   ST,    vertical_speed_target,  -100},  // ft/min
    {key::vertical_speed_up,    "vertical speed up",     ST,    vertical_speed_target,  100},
    {key::altitude_down,        "altitude target down",  ST,    altitude_target,        -100},  // ft
    {key::altitude_up,          "altitude target up",    ST,    altitude_target,        100},
    {key::power_1,              "power lever 1",         LV,    power_lever_1,          0},
    {key::power_2,              "power lever 2",         LV,    power_lever_2,          0},
    {key::prop_1,               "propeller lever 1",     LV,    prop_lever_1,           0},     // feather below 0
    {key::prop_2,               "propeller lever 2",     LV,    prop_lever_2,           0},
    {key::mixture_1,            "mixture lever 1",       LV,    mixture_lever_1,        0},
    {key::mixture_2,            "mixture lever 2",       LV,    mixture_lever_2,        0},
};

// Maps a token's number to its row's position, with -1 for numbers that have no row. Being
// constexpr, it turns the throw in index_by_token into a build error when a number is 1024 or more
// or stands in two rows. Positions are worked out from the table itself, so rows can be moved or
// added without touching anything else.
constexpr TokenIndex INDEX = index_by_token(TOKENS, &TokenInfo::id);

// Every key event steps or sets a token of the table.
constexpr bool every_key_event_has_its_token() {
    // Uses row_by_token on the table directly, since this must run at compile time and find_token
    // is not constexpr.
    for (const KeyEventInfo& k : KEY_EVENTS)
        if (row_by_token(TOKENS, INDEX, k.token) == nullptr) return false;
    return true;
}
// lever_setting dereferences the token's row without testing for null and relies on this check. A
// key event added with a token that has no row stops the build here instead of failing when the
// key is pressed.
static_assert(every_key_event_has_its_token());

} // namespace

// The span views a static array, so it and pointers to its rows stay valid for the whole run. Its
// length comes from the table, with no count to keep up to date.
std::span<const TokenInfo> tokens() { return TOKENS; }
std::span<const KeyEventInfo> key_events() { return KEY_EVENTS; }

// Takes one bounds test and one array read, whatever the table's size. The result points into the
// constant table: callers may keep it and must not free it. Null is an ordinary answer that they
// have to handle; output in sim/source.cpp, for one, takes it as not an output, so unknown tokens
// are written in the first pass.
const TokenInfo* find_token(uint32_t id) { return row_by_token(TOKENS, INDEX, id); }

// Looks at the rows from the top, so the cost grows with the table and, were an id listed twice,
// the earlier row would be found.
const KeyEventInfo* find_key_event(uint32_t id) {
    auto it = std::find_if(std::begin(KEY_EVENTS), std::end(KEY_EVENTS),
                           [id](const KeyEventInfo& k) { return k.id == id; });
    // On a built-in array the iterator is a plain pointer to the row and can be returned as it is.
    // The end pointer refers to no row, so it has to become the nullptr that callers test for.
    return it == std::end(KEY_EVENTS) ? nullptr : it;
}

// Expects a row with min below max. It only computes: nothing is stored, and the caller is not
// told that a value was changed.
double held(const TokenInfo& token, double value) {
    // Values that are not finite come this way even for a circle, because fmod of an infinity is
    // NaN. A NaN compares false with both ends, so clamp hands it back unchanged; read_token deals
    // with it later.
    if (token.limit == Limit::held || !std::isfinite(value)) return std::clamp(value, token.min, token.max);
    // As wrap360 does for [0, 360): the same numbers for the same angles.
    const double span = token.max - token.min;
    // Measured from min, so that a circle need not start at 0. fmod keeps the sign of its first
    // argument: for a heading, 725 gives 5 but -1 gives -1.
    double a = std::fmod(value - token.min, span);
    // Brings a negative remainder onto the circle: -1 becomes 359, which is where a heading target
    // of 0 goes when stepped down by 1.
    if (a < 0) a += span;
    // Adding the span to a tiny negative remainder can round to the span itself: -1e-20 + 360 is
    // exactly 360 in a double. Without this test the result would be max, which the circle leaves
    // out.
    return token.min + (a >= span ? 0.0 : a);
}

// Holds the value again although write_token already did, because State::set_variable can be
// called directly with a number outside the range.
double read_token(const State& state, uint32_t id) {
    // Loaded once into a local, so the test and the result below use the same number even if
    // another thread sets the variable meanwhile.
    const double value = state.variable(id);
    const TokenInfo* token = find_token(id);
    if (token == nullptr) return value;
    // Infinities read as the initial value too, not as an end of the range. A variable never set
    // is 0, which is finite, so it does not get the initial value: egt_1 then reads as 400, its
    // min, and not as 518.7.
    return std::isfinite(value) ? held(*token, value) : token->initial;
}

// Replaces the old value without reading it, so of several writes the last one stands. An airspeed
// target of 401 is stored as 400, a heading of 370 as 10.
void write_token(State& state, uint32_t id, double value) {
    const TokenInfo* token = find_token(id);
    // A NaN passes through held and is stored; read_token then gives the initial value for it.
    // write_tokens in sim/source.cpp leaves NaN out beforehand, so that an earlier value stands.
    state.set_variable(id, token == nullptr ? value : held(*token, value));
}

// The signed reading is what lets a propeller lever go below 0 into feather. The value 4294963200
// is -4096 as a signed number; over 16383 that is about -0.25002, held to -0.25 for a propeller
// lever and to 0 for a power lever. Read as unsigned it would be far above 1 and end at full.
double lever_setting(const KeyEventInfo& row, uint32_t value) {
    // The row must come from KEY_EVENTS, whose tokens are known to exist. LEVER_FULL is a double,
    // so the division keeps its fraction.
    return held(*find_token(row.token), static_cast<int32_t>(value) / LEVER_FULL);
}

// Only a lever's text shows the value; the other known events give their name alone. For 8683 on
// power lever 1 the setting is 0.53, shown as 53 %. For -1 on a propeller lever the percentage
// rounds to negative zero, and adding 0.0 makes it plain 0.
std::string describe_key_event(uint32_t id, uint32_t value) {
    // The longest text for an unknown event, eight hex digits and a ten-digit value, takes 37
    // characters. A longer name in the table would be cut by snprintf, not written past the end.
    char text[96];
    const KeyEventInfo* row = find_key_event(id);
    // The null test has to come first, as both later branches read the row.
    if (row == nullptr)
        std::snprintf(text, sizeof text, "key event 0x%X value %u", id, value);
    else if (row->action == Action::lever)
        std::snprintf(text, sizeof text, "%s = %.0f %%", row->name,
                      std::round(lever_setting(*row, value) * 100.0) + 0.0); // never "-0"
    else
        std::snprintf(text, sizeof text, "%s", row->name);
    // Copied into the returned string, so the local buffer may go.
    return text;
}

} // namespace sim
