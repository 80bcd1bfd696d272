// The localizers that a flight's final approaches line up on, placed from the
// recorded positions alone: one per runway direction approached.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "sim/airfields.h"
#include "sim/geo.h"
#include "sim/navdata.h"
#include "sim/navigation.h"

namespace sim {

struct Flight;

// Every position of the flight, with its time and the ground track there.
struct Path {
    std::vector<double> times;
    std::vector<geo::LatLon> positions;
    std::vector<double> tracks;
};

// A runway direction the approaches line up on, and its localizer.
struct Runway {
    NavAid localizer;
    std::size_t approaches = 0, landings = 0;
    bool from_database = false; // the real ILS (localizer.name says which); else fitted to the flight
};

// One approach down a runway's line: from its first row on the line to its
// last, the lowest it came (the touchdown, or where it climbed away).
struct Approach {
    double from, to;
    std::size_t runway;
    double lowest_ft;
    geo::LatLon lowest_at;
    bool landed;
    bool level = false; // a level run down the line (fitted runways; the database's counts them alike)
    // It flew on near its lowest for much of a runway's length (a low pass
    // over it), rather than climbing away from its lowest point.
    bool passed_along = false;
};

struct RunwayFit {
    std::vector<Runway> runways;
    std::vector<Approach> approaches; // in time order
};

inline constexpr double GLIDE_PATH_DEG = 3.0;

// Final approaches: airborne, descending, below 3000 ft above the field, at
// approach speeds. The most common of their tracks is a course; the positions
// of those on it, off the line by no more than a few hundred metres, give a
// line; and so again with the rest, until no course is flown often enough.
// On each line, where a landing on it touched down, or else (the median of)
// where each approach's height on a 3-degree path meets the runway, is the
// touchdown point (and a DME there); level runs down the line toward it,
// below 3000 ft above the field, count as approaches. `elevation_at(t)` is the field's pressure altitude under
// the aircraft at time t; the flight's ground, vertical rate, ground speed
// and altitude series are read.
// Rows within the approaches `explained` (by the database's ILS) are left to them.
RunwayFit fit_runways(const Flight& flight, const Path& path, const std::vector<Touch>& touches,
                      const std::function<double(double t)>& elevation_at,
                      const std::vector<Approach>& explained = {});

// A runway stands on the evidence of several approaches or a landing; with
// the navigation database, only at one of its airports (a descent that lines
// up elsewhere is no runway). Drops the others with their approaches.
void keep_evidenced_runways(RunwayFit& fit, const navdata::Database* db);

// The elevation of an airfield that no touchdown tells, from the approaches
// to it: the lowest point of a landing; of a low pass along the runway less
// the height a pass keeps over it; of an approach that climbed away from its
// lowest point less a decision height (the lower median of them). An
// approached airfield where the aircraft never stood is added.
void elevations_from_approaches(Airfields& fields, const RunwayFit& fit);

} // namespace sim
