#include "sim/flight_derive.h"

#include <algorithm>
#include <cmath>

#include "sim/navdata_fit.h"

namespace sim {

using namespace geo;

namespace {

double time_base(const std::vector<AdsbRow>& rows) {
    double base = INFINITY;
    for (const AdsbRow& r : rows) base = std::min(base, r.t);
    return base;
}

constexpr double TRACK_NEIGHBOUR_S = 30.0; // samples further apart belong to different stretches
constexpr double TURN_WINDOW_S = 10.0;
// An airfield this close tells the field under the aircraft; further, the
// lowest altitude flown stands in for it while the approaches are found.
constexpr double NEAR_AIRFIELD_M = 40000.0;
// An approach's lowest point comes this soon after its last row on the line.
constexpr double APPROACH_BOTTOM_S = 60.0;

} // namespace

double indicated_from_ground_speed(double ground_speed_kt, double altitude_ft) {
    return ground_speed_kt * std::sqrt(standard_air(altitude_ft).density / SEA_LEVEL_DENSITY);
}

double angle_of_attack(double indicated_kt, double load_factor) {
    if (indicated_kt < 30.0) return 0.0;
    return std::clamp(2.5 * std::pow(150.0 / indicated_kt, 2.0) * load_factor, 0.0, 12.0);
}

Flight derive_flight(std::vector<AdsbRow>& rows, double origin, const std::string& name) {
    Flight r;
    std::stable_sort(rows.begin(), rows.end(), [](const AdsbRow& a, const AdsbRow& b) { return a.t < b.t; });
    double base = time_base(rows);
    for (AdsbRow& row : rows) row.t -= base;
    r.epoch = origin + base;
    r.samples = rows.size();
    r.end = rows.back().t;
    classify_ground(rows);

    // What the rows report, and the path of the positions.
    Path path;
    std::vector<bool> leg_starts;
    std::optional<double> lowest; // altitude reported in the air
    for (const AdsbRow& row : rows) {
        r.ground.add(row.t, row.on_ground ? 1.0 : 0.0);
        if (row.altitude_ft && !row.on_ground) {
            r.altitude.add(row.t, *row.altitude_ft);
            lowest = std::min(lowest.value_or(INFINITY), *row.altitude_ft);
        }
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
            if (!path.positions.empty()) {
                double previous = path.positions.back().longitude;
                lon = previous + angle_difference(lon, wrap360(previous + 180.0) - 180.0);
            }
            if (!path.times.empty() && row.t <= path.times.back()) {
                path.positions.back() = {*row.latitude, lon};
            } else {
                path.times.push_back(row.t);
                path.positions.push_back({*row.latitude, lon});
                leg_starts.push_back(row.new_leg);
            }
        }
    }
    if (path.positions.size() < 2) throw LoadError(name + ": no flight in it (fewer than two positions)");
    const auto& times = path.times;
    const auto& positions = path.positions;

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
    path.tracks.resize(n);
    for (std::size_t j = 0; j < n; ++j) path.tracks[j] = track[j].value_or(0.0);

    // The turn rate over about ten seconds either side, within the stretch.
    std::size_t lo = 0, hi = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (j > 0 && !joined(j - 1)) lo = j;
        while (times[j] - times[lo] > TURN_WINDOW_S) ++lo;
        hi = std::max(hi, j);
        while (hi + 1 < n && joined(hi) && times[hi + 1] - times[j] <= TURN_WINDOW_S) ++hi;
        double rate = hi > lo ? angle_difference(path.tracks[hi], path.tracks[lo]) / (times[hi] - times[lo]) : 0.0;
        r.latitude.add(times[j], positions[j].latitude);
        r.longitude.add(times[j], positions[j].longitude);
        r.track.add(times[j], path.tracks[j]);
        r.turn_rate.add(times[j], rate);
    }
    PositionAt position_at = [&](double t) {
        return LatLon{r.latitude.at(t).value_or(0.0), r.longitude.at(t).value_or(0.0)};
    };

    // Where the navigation database knows the runways, the approaches on
    // their ILS and the airfields' elevations with the day's pressure come
    // from it. The rest from the flight alone: the field's elevation where
    // the aircraft taxied from its touchdowns and lift-offs there; else from
    // the approaches, fitted first against the lowest altitude flown where
    // nothing else is known.
    const navdata::Database* db = navdata::shared();
    std::vector<Touch> touches = find_touches(rows, position_at);
    r.airfields = airfields_from_ground(rows, touches, position_at);
    RunwayFit known;
    if (db) known = fit_database_runways(r, path, touches, *db, r.airfields);
    auto provisional = [&](double t) {
        LatLon here = position_at(t);
        const Airfield* field = r.airfields.nearest_known(here);
        if (field && distance_m(field->position, here) <= NEAR_AIRFIELD_M) return *field->elevation_ft;
        return lowest.value_or(LOW_PASS_HEIGHT_FT) - LOW_PASS_HEIGHT_FT;
    };
    RunwayFit first = fit_runways(r, path, touches, provisional, known.approaches);
    keep_evidenced_runways(first, db);
    if (db) add_database_airfields(r.airfields, first, *db);
    elevations_from_approaches(r.airfields, first);
    // The field under the aircraft: the nearest known; on a final to a
    // database runway, that runway's where the glide path meets it.
    for (const AdsbRow& row : rows) {
        const Airfield* field = r.airfields.nearest_known(position_at(row.t));
        double elevation = field ? *field->elevation_ft : 0.0;
        for (const Approach& a : known.approaches)
            if (row.t >= a.from && row.t <= a.to + APPROACH_BOTTOM_S) elevation = known.runways[a.runway].localizer.elevation_ft;
        r.elevation.add(row.t, elevation);
    }
    RunwayFit fit = fit_runways(r, path, touches, [&](double t) { return r.elevation.at(t).value_or(0.0); },
                                known.approaches);
    keep_evidenced_runways(fit, db);
    r.runways = std::move(known.runways);
    r.approaches = std::move(known.approaches);
    for (Approach& a : fit.approaches) {
        a.runway += r.runways.size();
        r.approaches.push_back(a);
    }
    r.runways.insert(r.runways.end(), fit.runways.begin(), fit.runways.end());
    std::sort(r.approaches.begin(), r.approaches.end(), [](const Approach& a, const Approach& b) { return a.from < b.from; });

    // Altitude: as reported in the air, the field's on the ground.
    r.altitude = Series();
    for (const AdsbRow& row : rows) {
        if (row.on_ground) r.altitude.add(row.t, r.elevation.at(row.t).value_or(0.0));
        else if (row.altitude_ft) r.altitude.add(row.t, *row.altitude_ft);
    }

    derive_levers(r, rows);
    derive_timeline(r, rows);
    derive_level_offs(r, rows);

    // A faster aircraft than the panel's own lifts the speed limit above its
    // fastest speed, so that its cruise is no overspeed.
    double fastest = 0;
    for (const AdsbRow& row : rows) {
        double speed = row.ias_kt.value_or(
            row.ground_speed_kt ? indicated_from_ground_speed(*row.ground_speed_kt, row.altitude_ft.value_or(0.0)) : 0.0);
        fastest = std::max(fastest, speed);
    }
    if (fastest + 20.0 > 230.0) r.speed_limit_kt = std::ceil(fastest + 20.0);

    r.fuel = plan_fuel(r, rows);
    return r;
}

} // namespace sim
