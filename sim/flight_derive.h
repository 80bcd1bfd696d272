// What a flight recorded by ADS-B must have looked like from the cockpit:
// from the rows (sim/recording_read.h) the replay derives altitude, vertical
// speed, the ground track (from the positions) as heading, its turn rate, the
// field's pressure altitude, the reported selections, and the engine levers
// by the phase of flight, each as a series of the flight's time. The values
// of one moment (indicated airspeed from the ground speed, the bank of a
// coordinated turn, pitch) come from these with the helpers below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/geo.h"
#include "sim/recording_read.h"
#include "sim/series.h"

namespace sim {

struct Flight {
    double end = 0;            // seconds; the flight starts at 0
    double epoch = 0;          // UNIX time of the start
    std::size_t samples = 0;
    Series latitude, longitude, altitude, ground{Blend::step}, ground_speed, track{Blend::degrees}, turn_rate,
        vertical_rate, elevation, ias, roll, selected_altitude{Blend::step}, selected_heading{Blend::step},
        qnh_hpa{Blend::step}, wind_from{Blend::degrees}, wind_kt, power, prop, mixture;
    // Above the model aircraft's own limit when the recorded aircraft flew faster.
    std::optional<double> speed_limit_kt;
    // Every position, with its time and the ground track there.
    std::vector<double> times;
    std::vector<geo::LatLon> positions;
    std::vector<double> tracks;
};

// Sorts the rows by time and derives the flight. Throws LoadError (naming
// `name`) when there is no flight in them.
Flight derive_flight(std::vector<AdsbRow>& rows, const std::string& name);

// Reports of speed and roll further apart than this are not blended; a value
// holds this long beside a report.
inline constexpr double REPORT_GAP_S = 60.0, REPORT_HOLD_S = 10.0;
inline constexpr double MAX_DERIVED_BANK = 60.0;

// The indicated airspeed of a ground speed at an altitude, without wind: the
// true airspeed scaled by the square root of the density ratio.
double indicated_from_ground_speed(double ground_speed_kt, double altitude_ft);

// The wing's angle of attack for level lift at an indicated airspeed, about
// 2.5 degrees at 150 kt, growing with the square of the slowness.
double angle_of_attack(double indicated_kt, double load_factor);

} // namespace sim
