// Synthetic ADS-B recordings for the replay's tests: a flight written as a
// script (taxi, roll, fly to a point, approaches to a runway), sampled at a
// fixed period and written in either JSON format, so that each derivation can
// be shown on the smallest recording that has its case.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/geo.h"

namespace synthetic {

using sim::geo::LatLon;

// A runway direction: its threshold and course, on a field at a pressure
// altitude.
struct Runway {
    LatLon threshold;
    double course_deg;
    double field_ft;
    // Where a 3-degree glide path meets it: 300 m past the threshold.
    LatLon touchdown() const;
    // The point `metres` before the touchdown on the extended centre line.
    LatLon before(double metres) const;
    // The glide path's pressure altitude that far before the touchdown.
    double path_ft(double metres) const;
};

// Runways 07 and 25 of one field: one strip, both directions.
Runway runway_07(double field_ft = 400.0);
Runway runway_25(double field_ft = 400.0);

struct Row {
    double t;
    LatLon position;
    std::optional<double> altitude_ft; // none: the row says "on the ground"
    double ground_speed_kt;
    double vertical_rate_fpm;
};

// A final approach flown by a script: from 10 km out to 50 ft over the runway.
struct Final {
    double from, to;
    Runway runway;
    bool landing;
};

class Script {
public:
    Script(LatLon start, double track_deg, double altitude_ft, double period_s = 5.0);

    // On the ground along the present track, the speed going from one value
    // to the other.
    Script& roll(double seconds, double from_kt, double to_kt);
    // In the air, straight to a point at a ground speed, the altitude going
    // evenly to `altitude_ft`.
    Script& fly_to(LatLon to, double kt, double altitude_ft);
    // Straight on along the present track.
    Script& fly(double seconds, double kt, double altitude_ft);

    // From where the script is, to 10 km before the touchdown at the path's
    // altitude, then down the glide path to 50 ft over the runway and on
    // along it for a low approach (climbing away to `climb_to_ft`), or down
    // to the runway and a roll to taxi speed for a landing.
    Script& low_approach(const Runway& runway, double kt, double climb_to_ft);
    Script& landing(const Runway& runway, double kt);
    // Down the glide path to `lowest_height_ft` over the runway, then
    // climbing away at once (a go-around from a decision height).
    Script& missed_approach(const Runway& runway, double kt, double lowest_height_ft, double climb_to_ft);

    // Rows whose altitude (reported, in the air) is below `below_ft` say
    // "on the ground" instead, as some receivers do below their lowest level.
    Script& report_ground_below(double below_ft);

    // A receiver's interpolated tail: `count` rows, the position creeping
    // on, the speed at `kt`, the altitude frozen at the last one reported.
    Script& tail(int count, double kt);

    // The receiver hears nothing between two times: the rows sampled so far
    // in between are gone.
    Script& unheard(double from, double to);
    // A feed's straight line over a gap to the ground: `count` rows from the
    // last altitude reported down to 0 ("on the ground") at `to`, the position
    // going evenly there, the ground speed the last one reported.
    Script& ramp_to_ground(int count, LatLon to);

    double time() const { return t_; }
    double altitude() const { return altitude_ft_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<Final>& finals() const { return finals_; }

    // The ADS-B rows format (altitude 0 on the ground), timestamps in ms.
    std::string rows_json(double epoch_s = 1.7e9) const;
    // The full-trace format ("ground"), with per-row reports given by
    // `reports(row)` (an object, or null).
    std::string trace_json(double epoch_s = 1.7e9,
                           nlohmann::json (*reports)(const Row& row, std::size_t index) = nullptr) const;

private:
    void sample(LatLon from, double track, double distance_m, double seconds, double from_ft, double to_ft,
                double from_kt, double to_kt, bool ground);

    LatLon at_;
    double track_deg_, altitude_ft_, period_s_;
    double t_ = 0, next_sample_ = 0;
    bool on_ground_ = false;
    std::optional<double> ground_below_ft_;
    std::vector<Row> rows_;
    std::vector<Final> finals_;
};

} // namespace synthetic
