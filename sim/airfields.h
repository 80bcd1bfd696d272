// Where a recorded aircraft was on the ground, and the pressure altitude of
// the airfields it used: the height above the ground, the localizers'
// elevation and the glide paths all count from it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/geo.h"
#include "sim/recording_read.h"

namespace sim {

// Ground speeds: below taxi speed an aircraft cannot fly; a roll on the
// ground (take-off, landing) is no faster than ROLL_MAX_KT.
inline constexpr double TAXI_MAX_KT = 30.0, ROLL_MAX_KT = 100.0;
// Places this close belong to one airfield.
inline constexpr double AIRFIELD_RADIUS_M = 5000.0;
// How high above the runway an approach that did not land came down to,
// guessed from its shape (the approaches down one glide path cannot tell
// where it meets the ground): a low pass flown on along the runway, about
// this height over it; an approach that climbed away from its lowest point,
// a decision height (an instrument approach's lowest without the runway in
// sight). Used only for an airfield that neither the navigation database nor
// a touchdown tells, and said so in the summary.
inline constexpr double LOW_PASS_HEIGHT_FT = 50.0, DECISION_HEIGHT_FT = 200.0;
// The most airfields kept (a recording with more is not a flight).
inline constexpr std::size_t MAX_AIRFIELDS = 256;

// Decides which rows are on the ground, in place: those the recording says
// are, at a ground speed (a stretch of them that comes down to taxi speed, or
// is no faster than a roll); and those too slow to fly, whatever altitude
// they give (a receiver's interpolated tail). A row said to be on the ground
// that is not keeps no altitude (receivers give 0 below their lowest level).
void classify_ground(std::vector<AdsbRow>& rows);

// A touchdown or a lift-off: an airborne row next to a row rolling on the
// ground, close in time and in speed (not a gap the recording jumped). After
// rows a feed made up (a straight line to altitude 0, an altitude held while
// slowing down) its place holds, its altitude says nothing.
struct Touch {
    double t;               // of the ground row
    geo::LatLon position;   // between the two rows
    double altitude_ft;     // the field's: the airborne row's, at its rate to that moment
    bool landing;
    bool altitude_known = true;
};

using PositionAt = std::function<geo::LatLon(double t)>;

// Rows sorted by time, classified.
std::vector<Touch> find_touches(const std::vector<AdsbRow>& rows, const PositionAt& position_at);

// database: the airport's elevation in apt.dat plus the day's pressure
// (ADS-B altitudes count from the standard setting, 1013.25 hPa).
enum class ElevationSource { touchdowns, approaches, database };

// How the day's pressure at an airfield was found.
enum class PressureSource { reported, touchdowns, glide_paths, other_airfields, standard };

struct Airfield {
    geo::LatLon position;
    std::optional<double> elevation_ft; // pressure altitude, when known
    ElevationSource source = ElevationSource::touchdowns;
    std::size_t evidence = 0; // touchdowns and lift-offs, or approaches, it comes from
    // Of the approaches: those that landed, and low passes along the runway
    // (the rest climbed away from their lowest point).
    std::size_t landed = 0, passes = 0;
    bool stopped = false;     // the aircraft taxied there
    // From the database: the airport, its elevation above the sea, the
    // pressure (QNH) the pressure altitude counts from, and its evidence.
    std::string icao;
    double true_elevation_ft = 0, qnh_hpa = 1013.25;
    PressureSource pressure_from = PressureSource::standard;
    std::size_t pressure_evidence = 0;
};

const char* name_of(ElevationSource source); // "touchdowns and lift-offs", "approaches", ...
const char* name_of(PressureSource source);  // "reported by the aircraft", "touchdowns", ...

// The pressure altitude, in the standard atmosphere, at a pressure in hPa;
// and the pressure at a pressure altitude.
double pressure_altitude_ft(double hpa);
double pressure_hpa(double pressure_altitude_ft);

class Airfields {
public:
    std::vector<Airfield> list;

    // The airfield within AIRFIELD_RADIUS_M, or nullptr.
    Airfield* near(geo::LatLon place);
    // The nearest airfield whose elevation is known, or nullptr.
    const Airfield* nearest_known(geo::LatLon place) const;
    // Adds a place, or finds the airfield it belongs to; nullptr beyond MAX_AIRFIELDS.
    Airfield* at(geo::LatLon place);
};

// Airfields where the aircraft taxied: several rows on the ground at taxi
// speed. Each one's elevation is the median of the altitudes reported at the
// touchdowns and lift-offs there.
Airfields airfields_from_ground(const std::vector<AdsbRow>& rows, const std::vector<Touch>& touches,
                                const PositionAt& position_at);

} // namespace sim
