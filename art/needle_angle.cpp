/*
 * Passes its arguments straight to needle::angle_of and returns the radians unchanged.
 */
#include "art/needle_angle.h"

#include "standin/needle_angle.h"

namespace art {

double needle_angle(std::span<const NonlinearityEntry> table, double pivot_x, double pivot_y, double value) {
    return needle::angle_of(table, pivot_x, pivot_y, value);
}

} // namespace art
