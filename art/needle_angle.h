// The needles' value-to-angle mapping for drawing code that also sees the
// gauges' headers, whose needle() record builder hides the mapping's namespace.
#pragma once

#include <span>

#include "framework/records.h"

namespace art {

// needle::angle_of: radians from +x, clockwise on screen, in [0, 2π).
double needle_angle(std::span<const NonlinearityEntry> table, double pivot_x, double pivot_y, double value);

} // namespace art
