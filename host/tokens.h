// Every token variable the modules read and every key event they send, by
// name: the one place their numbers are written. Gauges, the simulation, the
// replays, the live links and the tests all use these names.
#pragma once

#include <cstdint>

// Token variables. Engine 1 is the left engine.
namespace token {
// electrics
inline constexpr uint32_t electrical_power = 769, navigation_power = 773, bus_volts = 759,
                          bus_volts_warning = 752, battery_load = 751, bus_on_battery = 382,
                          alternator_load_1 = 762, alternator_load_2 = 764, generator_1 = 566, generator_2 = 576;
// levers
inline constexpr uint32_t power_lever_1 = 392, power_lever_2 = 431, prop_lever_1 = 394, prop_lever_2 = 433,
                          mixture_lever_1 = 393, mixture_lever_2 = 432;
// engines
inline constexpr uint32_t engine_rpm_1 = 390, engine_rpm_2 = 429, prop_rpm_1 = 700, prop_rpm_2 = 708,
                          torque_1 = 404, torque_2 = 443, manifold_1 = 391, manifold_2 = 430, boost_1 = 410,
                          boost_2 = 449, egt_1 = 567, egt_2 = 577, cht_1 = 415, cht_2 = 454, coolant_1 = 417,
                          coolant_2 = 456, oil_temperature_1 = 561, oil_temperature_2 = 571, oil_pressure_1 = 562,
                          oil_pressure_2 = 572, engine_running_1 = 406, engine_running_2 = 445, starter_1 = 563,
                          starter_2 = 573, engine_failed_1 = 564, engine_failed_2 = 574, engine_fire_1 = 887,
                          engine_fire_2 = 888;
// fuel and systems
inline constexpr uint32_t fuel_left = 304, fuel_right = 305, fuel_centre = 303, hydraulics = 824,
                          vacuum_low = 378, parking_brake = 323, brakes = 322, door_open = 868, beacon_light = 368,
                          strobe_lights = 11, navigation_lights = 619, taxi_light = 369, landing_light = 14,
                          pitot_heat = 13, prop_deice = 904, stall_warning = 67, overspeed_warning = 68,
                          speed_limit = 63;
// flight
inline constexpr uint32_t indicated_airspeed = 61, altitude = 74, barometric_setting = 76, vertical_speed = 556,
                          height_above_ground = 614, pitch = 78, bank = 80, heading = 84, ball = 69, g_load = 351,
                          lift_reserve = 349, wind_speed = 343, wind_direction = 344;
// navigation
inline constexpr uint32_t course = 854, navigation_source = 848, nav1_distance = 31, nav1_speed = 32,
                          nav1_deviation = 40, nav1_usable = 49, glideslope_deviation = 41, glideslope_usable = 44,
                          marker = 354, nav2_distance = 35, nav2_speed = 36, nav2_relative_bearing = 59,
                          nav2_usable = 58, adf_relative_bearing = 39, adf_usable = 20, gps_ground_speed = 832,
                          gps_track = 836, gps_distance = 835, gps_cross_track = 837;
// autopilot
inline constexpr uint32_t autopilot = 103, flight_director = 792, airspeed_hold = 115, heading_hold = 106,
                          nav_hold = 105, approach_hold = 112, back_course_hold = 113, altitude_hold = 108,
                          wing_leveler = 104, yaw_damper = 114, airspeed_target = 116, heading_target = 107,
                          altitude_target = 109, vertical_speed_target = 120, mach_hold = 117, mach_target = 118,
                          director_pitch = 793, director_bank = 794;
} // namespace token

// Key events.
namespace key {
// Several names here also exist in namespace token with another meaning and number:
// token::navigation_source is the variable 848, this is the event 0x10347 (66375). Both are plain
// uint32_t, so the compiler does not notice a mix-up; keep the namespace in front. The values do
// tell them apart: the tokens above are all below 0x10000, the events all above it.
inline constexpr uint32_t navigation_source = 0x10347;
// Each of these events has a token of the same name that holds the state to read, such as
// autopilot: event 0x1002c, token 103. The reverse does not hold, since token::mach_hold has no
// event here. The numbers follow no order, so none can be worked out from its neighbour.
inline constexpr uint32_t flight_director = 0x102f0, autopilot = 0x1002c, airspeed_hold = 0x10163,
                          heading_hold = 0x10106, nav_hold = 0x100c1, approach_hold = 0x100bc,
                          back_course_hold = 0x100c0, altitude_hold = 0x10107, wing_leveler = 0x100bf,
                          yaw_damper = 0x10101;
// Don't derive one direction from the other: up is one below down for airspeed, heading, vertical
// speed and altitude (0x10168 and 0x10169), but one above it for course (0x1007f and 0x1007e).
inline constexpr uint32_t airspeed_down = 0x10169, airspeed_up = 0x10168, heading_down = 0x10158,
                          heading_up = 0x10157, course_down = 0x1007e, course_up = 0x1007f,
                          vertical_speed_down = 0x10167, vertical_speed_up = 0x10166, altitude_down = 0x10165,
                          altitude_up = 0x10164;
// The suffix is the engine number, as in the lever tokens, but the step between engines differs: 1
// here (0x1017f and 0x10180 for mixture), 39 there (393 and 432). An offset that finds the second
// engine's token therefore does not find its event.
inline constexpr uint32_t power_1 = 0x1011c, power_2 = 0x1011d, prop_1 = 0x10183, prop_2 = 0x10184,
                          mixture_1 = 0x1017f, mixture_2 = 0x10180;
} // namespace key
