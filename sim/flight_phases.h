// The phases of a recorded flight, the engine levers a crew sets in each, and
// the autopilot's altitude target where the recording carries no selection:
// the level the aircraft levels off at next.
#pragma once

#include <vector>

#include "sim/recording_read.h"

namespace sim {

struct Flight;

enum class Phase { taxi, takeoff, climb, cruise, descent, approach, landing };
const char* name_of(Phase phase);

struct PhaseChange {
    double t;
    Phase phase;
};

struct Levers {
    double power, prop;
};
Levers levers_of(Phase phase);

// A phase counts once it has lasted a while (a touchdown or lift-off at
// once), each change moving the levers over a few seconds; the mixture is
// leaned above 5000 ft. Reads the flight's ground, vertical rate, ground
// speed, altitude and elevation; writes its levers and phases.
void derive_levers(Flight& flight, const std::vector<AdsbRow>& rows);

// Level flight: a minute or more within 300 ft/min of level. The altitude
// target at a row is the next such level (rounded to 100 ft), after the
// last one that one. Reads the vertical rate and altitude; writes level_off.
void derive_level_offs(Flight& flight, const std::vector<AdsbRow>& rows);

} // namespace sim
