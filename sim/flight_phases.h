// The phases of a recorded flight, the engine levers a crew sets in each, and
// the autopilot's altitude target where the recording carries no selection:
// the level the aircraft levels off at next; and the flight's timeline as a
// pilot tells it.
#pragma once

#include <cstddef>
#include <optional>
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

// A stretch of the flight's timeline: a phase, one of the approaches found
// (Flight::approaches), or a gap in the recording.
struct PhaseSpan {
    double from, to;
    std::optional<Phase> phase;          // none: no data (a gap in the recording)
    std::optional<std::size_t> approach; // with Phase::approach: its index in Flight::approaches
};

// The recording has a gap where its rows are further apart than this.
inline constexpr double DATA_GAP_S = 180.0;
// Taxi, climb, cruise and descent shorter than this join a neighbour.
inline constexpr double SHORTEST_PHASE_S = 60.0;

// The timeline from the phases (derive_levers) and the approaches found: an
// approach is one of the approaches, each its own stretch (so the timeline
// has as many as the list), the low descents between them are descents (or
// cruise, level); every touchdown starts a landing; rows further apart than
// DATA_GAP_S leave a gap; a short taxi, climb, cruise or descent joins the
// longer of its neighbours of those kinds, else the one before it (or after
// it) that is no gap. Reads the rows, the phases, the approaches and the
// vertical rate; writes the timeline.
void derive_timeline(Flight& flight, const std::vector<AdsbRow>& rows);

// Level flight: a minute or more within 300 ft/min of level. The altitude
// target at a row is the next such level (rounded to 100 ft), after the
// last one that one. Reads the vertical rate and altitude; writes level_off.
void derive_level_offs(Flight& flight, const std::vector<AdsbRow>& rows);

} // namespace sim
