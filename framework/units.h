// The units a gauge shows, from the units its token variables carry: each
// conversion written once, named by what it gives, so that a rule reads
// `converted<module_vars[OIL_PRESSURE_1], psi>` in every gauge. The factors
// are the panel's own (rounded as its dials and lights were calibrated), in
// 64-bit floats.
#pragma once

// A value shown in the unit it arrives in.
constexpr double as_is(double value) { return value; }
// Degrees Rankine to degrees Celsius.
constexpr double rankine_to_celsius(double rankine) { return (rankine - 459.7 - 32.0) * 0.5556; }
// Pounds per square foot to pounds per square inch.
constexpr double psi(double pounds_per_square_foot) { return 0.00694 * pounds_per_square_foot; }
// Pounds per square foot to inches of mercury.
constexpr double inches_of_mercury(double pounds_per_square_foot) { return pounds_per_square_foot / 70.72619; }
// Metres per second to knots.
constexpr double knots(double metres_per_second) { return metres_per_second * 1.943844; }
// Metres to feet.
constexpr double feet(double metres) { return metres * 3.28084; }
// Metres to nautical miles.
constexpr double nautical_miles(double metres) { return metres * 0.0005399568; }
// Radians to degrees as the dials were calibrated: this factor, not 180/pi
// (the simulation's geo::degrees is the exact one).
constexpr double dial_degrees(double radians) { return radians * 57.2978; }
