// The localizer that a flight's final approaches line up on, placed from the
// recorded positions alone.
#pragma once

#include <optional>

#include "sim/flight_derive.h"
#include "sim/navigation.h"

namespace sim {

// Final approaches: descending, below 3000 ft above the field, at approach
// speeds. The most common of their tracks is the course; the positions of
// those on it, off the line by no more than a few hundred metres, give the
// line; where a landing on it touched down, or else (the median of) where each
// one's height on a 3-degree path meets the runway, is the touchdown point.
std::optional<NavAid> fit_localizer(const Flight& flight);

} // namespace sim
