/*
 * Turns received position rows into a list of airfields with elevations, and converts between
 * pressure and pressure altitude. The rows' ground flags carry the work: classify_ground rewrites
 * them in place, and find_touches and airfields_from_ground then read them, so it has to run
 * first. find_touches estimates the field altitude wherever the flag flips. airfields_from_ground
 * places airfields where the aircraft taxied and gives each the median of the usable touches near
 * it.
 */
#include "sim/airfields.h"

#include <algorithm>
#include <cmath>

namespace sim {

using namespace geo;

namespace {

// A touchdown's rows are at most this far apart, in time and in speed.
constexpr double TOUCH_GAP_S = 15.0, TOUCH_SPEED_STEP_KT = 30.0;
// Taxiing rows that show the aircraft stood at an airfield.
constexpr std::size_t TAXI_ROWS_OF_A_STOP = 3;

// An unknown speed is not below any limit, so a row without one never counts as taxiing.
bool below(const std::optional<double>& speed, double limit) { return speed && *speed <= limit; }

// Calls `each(first, last)` for every run of rows on the ground.
template <typename Each> void for_each_ground_stretch(const std::vector<AdsbRow>& rows, Each each) {
    for (std::size_t i = 0; i < rows.size();) {
        if (!rows[i].on_ground) {
            ++i;
            continue;
        }
        // Both ends are inclusive. The next start comes from j, not from the flags, so the
        // callback may clear on_ground within its run.
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].on_ground) ++j;
        each(i, j);
        i = j + 1;
    }
}

} // namespace

const char* name_of(ElevationSource source) {
    switch (source) {
    case ElevationSource::touchdowns: return "touchdowns and lift-offs";
    case ElevationSource::approaches: return "approaches";
    case ElevationSource::database: return "approaches and touches at an airport of the navigation database";
    }
    return "?";
}

const char* name_of(PressureSource source) {
    switch (source) {
    case PressureSource::reported: return "the altimeter setting the aircraft reported";
    case PressureSource::touchdowns: return "touchdowns and lift-offs";
    case PressureSource::glide_paths: return "the glide paths flown";
    case PressureSource::other_airfields: return "the other airfields";
    case PressureSource::standard: return "nothing: the standard pressure assumed";
    }
    return "?";
}

// Zero at 1013.25 hPa and positive below it: 1000 hPa gives about 364 ft.
double pressure_altitude_ft(double hpa) { return 145366.45 * (1.0 - std::pow(hpa / 1013.25, 0.190284)); }

// The inverse of pressure_altitude_ft. The altitude must stay below 145366.45 ft, or the base of
// the power turns negative and the result is NaN.
double pressure_hpa(double pressure_altitude_ft) {
    return 1013.25 * std::pow(1.0 - pressure_altitude_ft / 145366.45, 1.0 / 0.190284);
}

void classify_ground(std::vector<AdsbRow>& rows) {
    for_each_ground_stretch(rows, [&](std::size_t first, std::size_t last) {
        // Unknown speeds leave both flags as they start, so a stretch with no speeds at all stays
        // on the ground.
        bool taxies = false, rolls = true;
        for (std::size_t k = first; k <= last; ++k) {
            taxies = taxies || below(rows[k].ground_speed_kt, TAXI_MAX_KT);
            rolls = rolls && (!rows[k].ground_speed_kt || *rows[k].ground_speed_kt <= ROLL_MAX_KT);
        }
        if (!taxies && !rolls)
            for (std::size_t k = first; k <= last; ++k) rows[k].on_ground = false; // a low pass
    });
    // This pass comes second: a slow airborne row marked earlier could join a low pass beside it
    // and make that whole stretch look like taxiing.
    for (AdsbRow& row : rows)
        if (!row.on_ground && below(row.ground_speed_kt, TAXI_MAX_KT)) {
            row.on_ground = true;
            row.altitude_ft.reset();
        }
}

namespace {

// Rows a feed made up before a landing rather than received: its straight
// line to altitude 0 over the last gap (three or more airborne rows in line
// that reach 0 at the ground row), or the last altitude held while the
// aircraft slows down (three or more alike, slower than a take-off).
bool made_up(const std::vector<AdsbRow>& rows, std::size_t ground) {
    // Newest first: before[0] is the row just ahead of the ground row.
    std::vector<std::size_t> before;
    for (std::size_t k = ground; k-- > 0 && before.size() < 3;) {
        if (rows[k].on_ground || !rows[k].altitude_ft) break;
        before.push_back(k);
    }
    if (before.size() < 3) return false;
    const AdsbRow &last = rows[before[0]], &middle = rows[before[1]], &first = rows[before[2]];
    double a0 = *first.altitude_ft, a1 = *middle.altitude_ft, a2 = *last.altitude_ft;
    if (a0 == a1 && a1 == a2 && last.ground_speed_kt && *last.ground_speed_kt <= ROLL_MAX_KT) return true;
    if (last.t <= first.t || a2 >= a0) return false;
    // Altitudes 900, 600 and 300 ft at 0, 10 and 20 s give -30 ft/s. The middle row fits, and a
    // ground row at 30 s is reached at 0 ft, so the rows count as made up.
    double rate = (a2 - a0) / (last.t - first.t); // ft/s
    bool in_line = std::fabs(a0 + rate * (middle.t - first.t) - a1) <= 10.0;
    return in_line && std::fabs(a2 + rate * (rows[ground].t - last.t)) <= 50.0;
}

} // namespace

std::vector<Touch> find_touches(const std::vector<AdsbRow>& rows, const PositionAt& position_at) {
    std::vector<Touch> touches;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const AdsbRow &a = rows[i - 1], &b = rows[i];
        if (a.on_ground == b.on_ground) continue;
        const AdsbRow &air = a.on_ground ? b : a, &ground = a.on_ground ? a : b;
        if (!air.altitude_ft || !air.ground_speed_kt || !ground.ground_speed_kt) continue;
        if (b.t - a.t > TOUCH_GAP_S || std::fabs(*air.ground_speed_kt - *ground.ground_speed_kt) > TOUCH_SPEED_STEP_KT)
            continue;
        // It touched between the two rows: the airborne row's altitude
        // carried on at its vertical rate to the moment between them.
        LatLon from = position_at(a.t), to = position_at(b.t);
        LatLon between{(from.latitude + to.latitude) / 2, (from.longitude + to.longitude) / 2};
        // 500 ft at -600 ft/min with the ground row 10 s later gives 500 - 600 * 5 / 60 = 450 ft.
        // At a lift-off the airborne row is the later one, so the time difference is negative and
        // a climb is traced back down.
        double field = *air.altitude_ft + air.vertical_rate_fpm.value_or(0.0) * ((a.t + b.t) / 2 - air.t) / 60.0;
        // Only landings are tested for made-up rows; a lift-off's altitude always counts as known.
        touches.push_back({ground.t, between, field, !a.on_ground, a.on_ground || !made_up(rows, i)});
    }
    return touches;
}

// Returns the first airfield in list order within the radius, not the closest. The pointer holds
// only until the list grows.
Airfield* Airfields::near(LatLon place) {
    for (Airfield& a : list)
        if (distance_m(a.position, place) <= AIRFIELD_RADIUS_M) return &a;
    return nullptr;
}

// No distance limit applies; null means that no airfield has an elevation yet.
const Airfield* Airfields::nearest_known(LatLon place) const {
    const Airfield* best = nullptr;
    double best_m = INFINITY;
    for (const Airfield& a : list) {
        if (!a.elevation_ft) continue;
        double d = distance_m(a.position, place);
        if (d < best_m) best = &a, best_m = d;
    }
    return best;
}

Airfield* Airfields::at(LatLon place) {
    if (Airfield* a = near(place)) return a;
    // A full list still serves places near an airfield it holds; only new ones are refused.
    if (list.size() == MAX_AIRFIELDS) return nullptr;
    list.push_back({place});
    return &list.back();
}

Airfields airfields_from_ground(const std::vector<AdsbRow>& rows, const std::vector<Touch>& touches,
                                const PositionAt& position_at) {
    Airfields fields;
    for_each_ground_stretch(rows, [&](std::size_t first, std::size_t last) {
        double lat = 0, lon = 0;
        std::size_t taxiing = 0;
        for (std::size_t k = first; k <= last; ++k) {
            // Averaging only the taxiing rows keeps fast rolls along the runway from pulling the
            // position.
            if (!below(rows[k].ground_speed_kt, TAXI_MAX_KT)) continue;
            LatLon p = position_at(rows[k].t);
            lat += p.latitude, lon += p.longitude;
            ++taxiing;
        }
        if (taxiing < TAXI_ROWS_OF_A_STOP) return;
        if (Airfield* a = fields.at({lat / double(taxiing), lon / double(taxiing)})) a->stopped = true;
    });
    // Sized once the list is complete, since the slots are matched to airfields by index.
    std::vector<std::vector<double>> reported(fields.list.size());
    for (const Touch& touch : touches)
        if (Airfield* a = fields.near(touch.position); a && touch.altitude_known)
            reported[std::size_t(a - fields.list.data())].push_back(touch.altitude_ft);
    for (std::size_t k = 0; k < fields.list.size(); ++k) {
        // An airfield without a usable touch keeps its place in the list but gets no elevation
        // here.
        if (reported[k].empty()) continue;
        fields.list[k].elevation_ft = lower_median(reported[k]);
        fields.list[k].source = ElevationSource::touchdowns;
        fields.list[k].evidence = reported[k].size();
    }
    return fields;
}

} // namespace sim
