/*
 * Builds recordings by moving a script's position, track, altitude and time from leg to leg and
 * appending rows on the way. The approaches are chains of fly_to legs, which share sample with
 * roll; tail and ramp_to_ground append their rows directly. Each step starts where the last one
 * ended, so the order of calls shapes the flight. The two JSON writers only read the rows.
 */
#include "tests/support/synthetic_flights.h"

#include <cmath>

namespace synthetic {

using namespace sim::geo;

namespace {

constexpr double TOUCHDOWN_PAST_THRESHOLD_M = 300.0, RUNWAY_LENGTH_M = 3000.0;
constexpr LatLon FIELD{50.0, 5.0}; // the runway's middle

} // namespace

LatLon Runway::touchdown() const { return destination(threshold, course_deg, TOUCHDOWN_PAST_THRESHOLD_M); }

LatLon Runway::before(double metres) const { return destination(touchdown(), course_deg + 180.0, metres); }

// At 10,000 m the path is about 524 m, or 1,719 ft, above the field, so with a 400 ft field it is
// at about 2,119 ft.
double Runway::path_ft(double metres) const {
    return field_ft + metres * std::tan(radians(3.0)) / METRES_PER_FOOT;
}

Runway runway_07(double field_ft) { return {destination(FIELD, 250.0, RUNWAY_LENGTH_M / 2), 70.0, field_ft}; }
Runway runway_25(double field_ft) { return {destination(FIELD, 70.0, RUNWAY_LENGTH_M / 2), 250.0, field_ft}; }

Script::Script(LatLon start, double track_deg, double altitude_ft, double period_s)
    : at_(start), track_deg_(track_deg), altitude_ft_(altitude_ft), period_s_(period_s) {}

void Script::sample(LatLon from, double track, double distance_m, double seconds, double from_ft, double to_ft,
                    double from_kt, double to_kt, bool ground) {
    // next_sample_ carries over between legs, so the period runs on across their joins: after a 12
    // s leg sampled at 0, 5 and 10, the next row comes 3 s into the following leg. The 1e-9 keeps
    // a sample due exactly at the end from slipping into the next leg through rounding.
    for (; next_sample_ <= t_ + seconds + 1e-9; next_sample_ += period_s_) {
        double f = seconds > 0 ? (next_sample_ - t_) / seconds : 1.0;
        // Distance at an evenly changing speed: the mean speed so far times the time.
        double kt = from_kt + (to_kt - from_kt) * f;
        double travelled = seconds * f * (from_kt + kt) / 2 * MPS_PER_KNOT;
        if (distance_m > 0 && !ground) travelled = distance_m * f;
        Row row{next_sample_, destination(from, track, travelled), std::nullopt, kt,
                seconds > 0 ? (to_ft - from_ft) / seconds * 60.0 : 0.0};
        if (!ground) {
            double altitude = from_ft + (to_ft - from_ft) * f;
            // The limit is compared with the pressure altitude, not the height over the field:
            // with 500 on a 400 ft field, rows less than 100 ft up lose their altitude.
            if (!ground_below_ft_ || altitude >= *ground_below_ft_) row.altitude_ft = altitude;
        } else {
            row.vertical_rate_fpm = 0;
        }
        rows_.push_back(row);
    }
    t_ += seconds;
}

Script& Script::roll(double seconds, double from_kt, double to_kt) {
    LatLon from = at_;
    sample(from, track_deg_, 0, seconds, altitude_ft_, altitude_ft_, from_kt, to_kt, true);
    at_ = destination(from, track_deg_, seconds * (from_kt + to_kt) / 2 * MPS_PER_KNOT);
    on_ground_ = true;
    return *this;
}

Script& Script::fly_to(LatLon to, double kt, double altitude_ft) {
    double metres = distance_m(at_, to), track = bearing_deg(at_, to);
    // The leg's duration comes from its length and speed, so kt must be above zero.
    double seconds = metres / (kt * MPS_PER_KNOT);
    sample(at_, track, metres, seconds, altitude_ft_, altitude_ft, kt, kt, false);
    at_ = to;
    track_deg_ = track;
    altitude_ft_ = altitude_ft;
    on_ground_ = false;
    return *this;
}

Script& Script::fly(double seconds, double kt, double altitude_ft) {
    return fly_to(destination(at_, track_deg_, seconds * kt * MPS_PER_KNOT), kt, altitude_ft);
}

Script& Script::low_approach(const Runway& runway, double kt, double climb_to_ft) {
    constexpr double FINAL_M = 10000.0;
    // 50 ft is 15.24 m, which the path reaches about 291 m before the touchdown, just past the
    // threshold.
    double fifty_ft_m = 50.0 * METRES_PER_FOOT / std::tan(radians(3.0));
    fly_to(runway.before(FINAL_M), kt, runway.path_ft(FINAL_M));
    double from = t_;
    fly_to(runway.before(fifty_ft_m), kt, runway.field_ft + 50.0);
    finals_.push_back({from, t_, runway, false});
    fly_to(runway.before(-RUNWAY_LENGTH_M / 2), kt, runway.field_ft + 50.0);
    return fly_to(runway.before(-8000.0), kt, climb_to_ft);
}

Script& Script::missed_approach(const Runway& runway, double kt, double lowest_height_ft, double climb_to_ft) {
    constexpr double FINAL_M = 10000.0;
    double lowest_m = lowest_height_ft * METRES_PER_FOOT / std::tan(radians(3.0));
    fly_to(runway.before(FINAL_M), kt, runway.path_ft(FINAL_M));
    double from = t_;
    fly_to(runway.before(lowest_m), kt, runway.field_ft + lowest_height_ft);
    finals_.push_back({from, t_, runway, false});
    // The first 2,500 m of the climb gain 500 ft. From a lowest height of 200 ft, reached about
    // 1,163 m out, this leg ends some 1,337 m past the touchdown.
    fly_to(runway.before(lowest_m - 2500.0), kt, runway.field_ft + lowest_height_ft + 500.0);
    return fly_to(runway.before(-8000.0), kt, climb_to_ft);
}

Script& Script::landing(const Runway& runway, double kt) {
    constexpr double FINAL_M = 10000.0;
    fly_to(runway.before(FINAL_M), kt, runway.path_ft(FINAL_M));
    double from = t_;
    fly_to(runway.touchdown(), kt, runway.field_ft);
    finals_.push_back({from, t_, runway, true});
    altitude_ft_ = runway.field_ft;
    return roll(40.0, kt - 10.0, 20.0);
}

Script& Script::report_ground_below(double below_ft) {
    // Only sample reads this, so it must be set before the legs it should affect; rows already
    // there keep their altitudes.
    ground_below_ft_ = below_ft;
    return *this;
}

Script& Script::tail(int count, double kt) {
    std::optional<double> last;
    // Ground rows have no altitude and are passed over, so after a landing the tail repeats the
    // last altitude given in the air.
    for (const Row& row : rows_)
        if (row.altitude_ft) last = row.altitude_ft;
    for (int k = 0; k < count; ++k) {
        t_ += period_s_;
        at_ = destination(at_, track_deg_, kt * MPS_PER_KNOT * period_s_);
        rows_.push_back({t_, at_, last, kt, 0.0});
    }
    // Moves the sampling clock past the rows just added; otherwise the next leg would add rows for
    // times already covered.
    next_sample_ = t_ + period_s_;
    return *this;
}

Script& Script::unheard(double from, double to) {
    // Rows exactly at either end stay: unheard(20, 40) at a 5 s period drops those at 25, 30 and
    // 35.
    std::erase_if(rows_, [&](const Row& row) { return row.t > from && row.t < to; });
    return *this;
}

Script& Script::ramp_to_ground(int count, LatLon to) {
    double from = altitude_ft_, kt = rows_.empty() ? 0.0 : rows_.back().ground_speed_kt;
    LatLon start = at_;
    double metres = distance_m(start, to), track = bearing_deg(start, to);
    for (int k = 1; k <= count; ++k) {
        t_ += period_s_;
        double f = double(k) / count;
        at_ = destination(start, track, metres * f);
        // From 3,000 ft in 4 rows 5 s apart, the altitudes are 2,250, 1,500, 750 and then none,
        // each row with a rate of -9,000 ft/min.
        rows_.push_back({t_, at_, k < count ? std::optional<double>(from * (1.0 - f)) : std::nullopt, kt,
                         -from / (count * period_s_) * 60.0});
    }
    track_deg_ = track;
    altitude_ft_ = 0;
    next_sample_ = t_ + period_s_;
    return *this;
}

std::string Script::rows_json(double epoch_s) const {
    nlohmann::json rows = nlohmann::json::array();
    for (const Row& row : rows_)
        rows.push_back({{"timestamp", (epoch_s + row.t) * 1000.0},
                        {"latitude", row.position.latitude},
                        {"longitude", row.position.longitude},
                        {"altitude", row.altitude_ft.value_or(0.0)},
                        {"groundspeed", row.ground_speed_kt},
                        {"vertical_rate", row.vertical_rate_fpm}});
    return rows.dump();
}

std::string Script::trace_json(double epoch_s, nlohmann::json (*reports)(const Row&, std::size_t)) const {
    nlohmann::json trace = nlohmann::json::array();
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        const Row& row = rows_[k];
        // Times here are seconds after epoch_s, which is written once beside the trace, whereas
        // rows_json puts the full time in milliseconds in each row.
        trace.push_back({row.t, row.position.latitude, row.position.longitude,
                         row.altitude_ft ? nlohmann::json(*row.altitude_ft) : nlohmann::json("ground"),
                         row.ground_speed_kt, nullptr, 0, row.vertical_rate_fpm, reports ? reports(row, k) : nullptr,
                         "adsb_icao", nullptr, nullptr, nullptr, nullptr});
    }
    return nlohmann::json{{"icao", "abcdef"}, {"timestamp", epoch_s}, {"trace", std::move(trace)}}.dump();
}

} // namespace synthetic
