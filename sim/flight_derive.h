// What a flight recorded by ADS-B must have looked like from the cockpit.
// From the rows (sim/recording_read.h) the replay derives, each as a series
// of the flight's time (a line each; the functions below say how):
//   on the ground    the recording says so at a ground speed (taxi, take-off
//                    or landing roll), or the aircraft is too slow to fly
//   altitude, VS     as reported in the air; the field's on the ground
//   heading, turns   the ground track from the positions
//   field elevation  with the navigation database (sim/navdata.h, shared),
//                    apt.dat's plus the day's pressure (sim/navdata_fit.h);
//                    else touchdowns and lift-offs at an airfield where the
//                    aircraft taxied, else the approaches (sim/airfields.h)
//   localizers       the database's ILS each approach is established on;
//                    else one per runway direction approached twice or
//                    landed on (sim/localizer_fit.h)
//   phases, levers   by climb, descent, height and speed (sim/flight_phases.h)
//   targets          the crew's selections where reported, else what the
//                    aircraft does (heading flown, the level it levels at)
//   fuel             what the flight burned, loaded so that it lasts
//                    (sim/fuel_plan.h)
// The values of one moment (indicated airspeed from the ground speed, the
// bank of a coordinated turn, pitch) come from these with the helpers below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/airfields.h"
#include "sim/flight_phases.h"
#include "sim/fuel_plan.h"
#include "sim/geo.h"
#include "sim/localizer_fit.h"
#include "sim/recording_read.h"
#include "sim/series.h"

namespace sim {

struct Flight {
    double end = 0;            // seconds; the flight starts at 0
    double epoch = 0;          // UNIX time of the start
    std::size_t samples = 0;
    Series latitude, longitude, altitude, ground{Blend::step}, ground_speed, track{Blend::degrees}, turn_rate,
        vertical_rate, elevation, ias, roll, selected_altitude{Blend::step}, selected_heading{Blend::step},
        qnh_hpa{Blend::step}, wind_from{Blend::degrees}, wind_kt, power, prop, mixture,
        level_off{Blend::step}; // the level the aircraft levels off at next (ft)
    // Above the model aircraft's own limit when the recorded aircraft flew faster.
    std::optional<double> speed_limit_kt;

    Airfields airfields;
    std::vector<Runway> runways;
    std::vector<Approach> approaches; // in time order
    std::vector<PhaseChange> phases;
    std::vector<PhaseSpan> timeline; // the phases as a pilot tells them (derive_timeline)
    FuelPlan fuel;
};

// Sorts the rows by time and derives the flight, its times counted from the
// first row (`origin` plus the first row's time is its epoch). Throws
// LoadError (naming `name`) when there is no flight in them.
Flight derive_flight(std::vector<AdsbRow>& rows, double origin, const std::string& name);

// Reports of speed and roll further apart than this are not blended; a value
// holds this long beside a report. Selections hold longer.
inline constexpr double REPORT_GAP_S = 60.0, REPORT_HOLD_S = 10.0;
inline constexpr double SELECTION_GAP_S = 1800.0, SELECTION_HOLD_S = 600.0;
inline constexpr double MAX_DERIVED_BANK = 60.0;

// The indicated airspeed of a ground speed at an altitude, without wind: the
// true airspeed scaled by the square root of the density ratio.
double indicated_from_ground_speed(double ground_speed_kt, double altitude_ft);

// The wing's angle of attack for level lift at an indicated airspeed, about
// 2.5 degrees at 150 kt, growing with the square of the slowness.
double angle_of_attack(double indicated_kt, double load_factor);

} // namespace sim
