#include "sim/flight_derive.h"

#include <algorithm>
#include <cmath>

namespace sim {

using namespace geo;

namespace {

double time_base(const std::vector<AdsbRow>& rows) {
    double base = INFINITY;
    for (const AdsbRow& r : rows) base = std::min(base, r.t);
    return base;
}

// Phases of flight and the levers each sets (power, propeller, mixture).
enum class Phase { taxi, takeoff, climb, cruise, descent, approach, landing };

struct Levers {
    double power, prop;
};

Levers levers_of(Phase p) {
    switch (p) {
    case Phase::taxi: return {0.12, 1.0};
    case Phase::takeoff: return {1.0, 1.0};
    case Phase::climb: return {0.85, 0.9};
    case Phase::cruise: return {0.65, 0.75};
    case Phase::descent: return {0.35, 0.75};
    case Phase::approach: return {0.45, 1.0};
    case Phase::landing: return {0.0, 1.0};
    }
    return {0.0, 1.0};
}

constexpr double TRACK_NEIGHBOUR_S = 30.0; // samples further apart belong to different stretches
constexpr double TURN_WINDOW_S = 10.0;
constexpr double PHASE_SETTLES_S = 15.0, LEVER_TRAVEL_S = 5.0;

} // namespace

double indicated_from_ground_speed(double ground_speed_kt, double altitude_ft) {
    return ground_speed_kt * std::sqrt(standard_air(altitude_ft).density / SEA_LEVEL_DENSITY);
}

double angle_of_attack(double indicated_kt, double load_factor) {
    if (indicated_kt < 30.0) return 0.0;
    return std::clamp(2.5 * std::pow(150.0 / indicated_kt, 2.0) * load_factor, 0.0, 12.0);
}

Flight derive_flight(std::vector<AdsbRow>& rows, const std::string& name) {
    Flight r;
    std::stable_sort(rows.begin(), rows.end(), [](const AdsbRow& a, const AdsbRow& b) { return a.t < b.t; });
    double base = time_base(rows);
    for (AdsbRow& row : rows) row.t -= base;
    r.epoch = base;
    r.samples = rows.size();

    // Ground stretches and the field's pressure altitude at each: the airborne
    // sample next to the stretch, the lower of the two sides.
    struct Stretch {
        double from, to, elevation;
    };
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < rows.size();) {
        if (!rows[i].on_ground) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].on_ground) ++j;
        std::optional<double> before, after;
        for (std::size_t k = i; k-- > 0;)
            if (rows[k].altitude_ft) {
                before = rows[k].altitude_ft;
                break;
            }
        for (std::size_t k = j + 1; k < rows.size(); ++k)
            if (rows[k].altitude_ft) {
                after = rows[k].altitude_ft;
                break;
            }
        double elevation = before && after ? std::min(*before, *after) : before ? *before : after ? *after : 0.0;
        stretches.push_back({rows[i].t, rows[j].t, elevation});
        i = j + 1;
    }
    auto elevation_at = [&](double t) {
        double best = INFINITY, elevation = 0.0;
        for (const Stretch& s : stretches) {
            double d = t < s.from ? s.from - t : t > s.to ? t - s.to : 0.0;
            if (d < best) best = d, elevation = s.elevation;
        }
        return elevation;
    };

    std::vector<double> times;
    std::vector<LatLon> positions;
    std::vector<bool> leg_starts;
    for (const AdsbRow& row : rows) {
        r.ground.add(row.t, row.on_ground ? 1.0 : 0.0);
        r.elevation.add(row.t, elevation_at(row.t));
        if (row.altitude_ft) r.altitude.add(row.t, *row.altitude_ft);
        else if (row.on_ground) r.altitude.add(row.t, elevation_at(row.t));
        if (row.ground_speed_kt) r.ground_speed.add(row.t, *row.ground_speed_kt);
        if (row.on_ground) r.vertical_rate.add(row.t, 0.0);
        else if (row.vertical_rate_fpm) r.vertical_rate.add(row.t, *row.vertical_rate_fpm);
        if (row.ias_kt) r.ias.add(row.t, *row.ias_kt);
        if (row.roll_deg) r.roll.add(row.t, *row.roll_deg);
        if (row.selected_altitude_ft) r.selected_altitude.add(row.t, *row.selected_altitude_ft);
        if (row.selected_heading_deg) r.selected_heading.add(row.t, wrap360(*row.selected_heading_deg));
        if (row.qnh_hpa) r.qnh_hpa.add(row.t, *row.qnh_hpa);
        if (row.wind_from_deg) r.wind_from.add(row.t, wrap360(*row.wind_from_deg));
        if (row.wind_kt) r.wind_kt.add(row.t, *row.wind_kt);
        if (row.latitude && row.longitude) {
            // Longitude unwrapped across the date line, so that blending goes the short way.
            double lon = *row.longitude;
            if (!positions.empty()) {
                double previous = positions.back().longitude;
                lon = previous + angle_difference(lon, wrap360(previous + 180.0) - 180.0);
            }
            if (!times.empty() && row.t <= times.back()) {
                positions.back() = {*row.latitude, lon};
            } else {
                times.push_back(row.t);
                positions.push_back({*row.latitude, lon});
                leg_starts.push_back(row.new_leg);
            }
        }
    }
    if (positions.size() < 2) throw LoadError(name + ": no flight in it (fewer than two positions)");

    // The ground track at each position, from its neighbours in the same
    // stretch; held where the aircraft stands or creeps.
    std::size_t n = positions.size();
    auto joined = [&](std::size_t a) { return times[a + 1] - times[a] <= TRACK_NEIGHBOUR_S && !leg_starts[a + 1]; };
    std::vector<std::optional<double>> track(n);
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t lo = j > 0 && joined(j - 1) ? j - 1 : j;
        std::size_t hi = j + 1 < n && joined(j) ? j + 1 : j;
        LatLon a = positions[lo], b = positions[hi];
        if (lo != hi && distance_m(a, b) >= 20.0) track[j] = bearing_deg(a, b);
    }
    std::optional<double> last;
    for (auto& tr : track) tr ? void(last = tr) : void(tr = last);
    for (std::size_t j = n; j-- > 0;) track[j] ? void(last = track[j]) : void(track[j] = last);
    std::vector<double> tracks(n);
    for (std::size_t j = 0; j < n; ++j) tracks[j] = track[j].value_or(0.0);

    // The turn rate over about ten seconds either side, within the stretch.
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t lo = j, hi = j;
        while (lo > 0 && joined(lo - 1) && times[j] - times[lo - 1] <= TURN_WINDOW_S) --lo;
        while (hi + 1 < n && joined(hi) && times[hi + 1] - times[j] <= TURN_WINDOW_S) ++hi;
        double rate = hi > lo ? angle_difference(tracks[hi], tracks[lo]) / (times[hi] - times[lo]) : 0.0;
        r.latitude.add(times[j], positions[j].latitude);
        r.longitude.add(times[j], positions[j].longitude);
        r.track.add(times[j], tracks[j]);
        r.turn_rate.add(times[j], rate);
    }

    // Levers by the phase of flight, a phase counting once it has lasted a
    // while (a touch-down or lift-off at once), each change moving the levers
    // over a few seconds.
    std::vector<std::pair<double, Phase>> raw;
    Phase previous = Phase::taxi;
    for (const AdsbRow& row : rows) {
        double vs = r.vertical_rate.at(row.t).value_or(0.0);
        double gs = r.ground_speed.at(row.t).value_or(0.0);
        double height = r.altitude.at(row.t).value_or(0.0) - elevation_at(row.t);
        Phase p;
        if (!row.on_ground && previous == Phase::takeoff && height < 1500.0) {
            p = Phase::takeoff; // full power until well clear of the ground
        } else if (row.on_ground) {
            bool rolling = gs >= 40.0;
            bool after_flight = previous != Phase::taxi && previous != Phase::takeoff;
            p = !rolling ? Phase::taxi : after_flight ? Phase::landing : Phase::takeoff;
        } else if (vs > 300.0) {
            p = Phase::climb;
        } else if (vs < -300.0) {
            p = height < 2000.0 ? Phase::approach : Phase::descent;
        } else {
            p = height < 1000.0 && (previous == Phase::approach || previous == Phase::landing) ? Phase::approach
                                                                                               : Phase::cruise;
        }
        raw.emplace_back(row.t, p);
        previous = p;
    }
    auto on_ground = [](Phase p) { return p == Phase::taxi || p == Phase::takeoff || p == Phase::landing; };
    Phase current = raw.front().second;
    Levers now = levers_of(current);
    auto add_levers = [&](double t, Levers l, double mixture) {
        r.power.add(t, l.power);
        r.prop.add(t, l.prop);
        r.mixture.add(t, mixture);
    };
    auto mixture_at = [&](double t) { return r.altitude.at(t).value_or(0.0) > 5000.0 ? 0.8 : 1.0; };
    add_levers(raw.front().first, now, mixture_at(raw.front().first));
    for (std::size_t i = 1; i < raw.size(); ++i) {
        auto [t, p] = raw[i];
        if (p == current) continue;
        bool lasts = true;
        for (std::size_t k = i + 1; k < raw.size() && raw[k].first < t + PHASE_SETTLES_S; ++k)
            lasts = lasts && raw[k].second == p;
        if (!lasts && on_ground(p) == on_ground(current)) continue;
        Levers before{r.power.at(t).value_or(now.power), r.prop.at(t).value_or(now.prop)};
        add_levers(t, before, r.mixture.at(t).value_or(1.0));
        current = p;
        now = levers_of(p);
        add_levers(t + LEVER_TRAVEL_S, now, mixture_at(t + LEVER_TRAVEL_S));
    }

    // A faster aircraft than the panel's own lifts the speed limit above its
    // fastest speed, so that its cruise is no overspeed.
    double fastest = 0;
    for (const AdsbRow& row : rows) {
        double speed = row.ias_kt.value_or(
            row.ground_speed_kt ? indicated_from_ground_speed(*row.ground_speed_kt, row.altitude_ft.value_or(0.0)) : 0.0);
        fastest = std::max(fastest, speed);
    }
    if (fastest + 20.0 > 230.0) r.speed_limit_kt = std::ceil(fastest + 20.0);

    r.end = rows.back().t;
    r.times = std::move(times);
    r.positions = std::move(positions);
    r.tracks = std::move(tracks);
    return r;
}

} // namespace sim
