// The fuel a recorded flight had: it flew, so it never ran out. Each leg
// (from the start or a refuelling stop to the next stop or the end) is loaded
// with what it burns at the model's fuel flow for its phases, plus a reserve
// in every tank; the centre tank feeds first, then each engine its own main.
// A leg that would burn more than the tanks hold burns slower, so that it
// ends on the reserve. The levels are a function of time, so a replay that
// starts late shows what one played from the start shows.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/recording_read.h"
#include "sim/series.h"

namespace sim {

struct Flight;

// Every tank keeps this fraction at the end of a leg: above the low-fuel mark.
inline constexpr double FUEL_RESERVE = 0.25;
// On the ground this long, the aircraft is refuelled (and burns nothing).
inline constexpr double REFUEL_STOP_S = 1200.0;

struct FuelPlan {
    Series left, right, centre; // percent of each tank
    double loaded_lb = 0;       // at the start
    double burned_lb = 0;       // over the recording, at the model's flow
    double burn_scale = 1;      // the slowest leg's share of that flow
    std::size_t legs = 0;
};

// Reads the flight's phases, mixture, altitude, ground speed and indicated
// airspeed.
FuelPlan plan_fuel(const Flight& flight, const std::vector<AdsbRow>& rows);

} // namespace sim
