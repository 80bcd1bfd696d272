// The one value-to-angle mapping of needles, shared by the stand-in host's
// drawing and the artwork generator's dial marks, so that they agree.
#pragma once

#include <cmath>
#include <numbers>
#include <span>

#include "host/records.h"

namespace needle_geometry {

inline constexpr double FULL_TURN = 2.0 * std::numbers::pi;

// Angle of a screen point about the pivot: radians from +x, growing clockwise
// on screen (y points down).
inline double point_angle(double pivot_x, double pivot_y, double x, double y) {
    return std::atan2(y - pivot_y, x - pivot_x);
}

// The clockwise turn from angle a to angle b, in [0, 2π).
inline double clockwise_turn(double a, double b) {
    double turn = std::fmod(b - a, FULL_TURN);
    return turn < 0.0 ? turn + FULL_TURN : turn;
}

// The angle a value points the needle at, in [0, 2π). Each table point is an
// angle about the pivot; between two entries the angle turns clockwise from
// the earlier entry's to the later's, linear in the value, whether the values
// rise or fall; beyond either end it is extrapolated from the end segment.
// Not finite (NaN) for a value that is not finite or a table of fewer than
// two entries.
inline double angle_of(std::span<const NonlinearityEntry> table, double pivot_x, double pivot_y,
                       double value) {
    if (table.size() < 2 || !std::isfinite(value)) return std::nan("");
    size_t segment = table.size() - 2; // beyond the last entry
    double first = table[0].value, second = table[1].value;
    if ((value - first) * (second - first) < 0.0) segment = 0; // beyond the first entry
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        double low = std::fmin(table[i].value, table[i + 1].value);
        double high = std::fmax(table[i].value, table[i + 1].value);
        if (value >= low && value <= high) {
            segment = i;
            break;
        }
    }
    const NonlinearityEntry& from = table[segment];
    const NonlinearityEntry& to = table[segment + 1];
    double a = point_angle(pivot_x, pivot_y, from.x, from.y);
    double b = point_angle(pivot_x, pivot_y, to.x, to.y);
    double span = to.value - from.value;
    double fraction = span != 0.0 ? (value - from.value) / span : 0.0;
    double angle = std::fmod(a + clockwise_turn(a, b) * fraction, FULL_TURN);
    if (angle < 0.0) angle += FULL_TURN;
    return std::isfinite(angle) ? angle : std::nan("");
}

} // namespace needle_geometry
