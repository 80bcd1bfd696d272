/*
 * Finds runways by peeling off one course at a time. fit_runways keeps the rows that look like
 * final descents, takes the course most of them fly, has fit_line put a straight line through
 * their positions, groups the rows on it into approaches and places the touchdown point, then
 * starts again with the rows left over. Rows are passed about as indices into the Path's vectors,
 * kept in ascending and so in time order, which the grouping by gaps and the binary search both
 * need. Approach::runway is an index into RunwayFit::runways, so whatever drops a runway must
 * renumber the approaches, as keep_evidenced_runways does. elevations_from_approaches then turns
 * the approaches' lowest points into field elevations.
 */
#include "sim/localizer_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "host/conversion.h"
#include "sim/flight_derive.h"

namespace sim {

using namespace geo;

namespace {

constexpr std::size_t MAX_RUNWAYS = 32;
// The first is asked of the rows left and again of those on the course picked; the second of the
// rows inside the densest band across it.
constexpr std::size_t FEWEST_ON_A_COURSE = 12, FEWEST_ON_A_LINE = 10;
constexpr double COURSE_SPREAD_DEG = 8.0;   // tracks this close to the course fly it
constexpr double LINE_WIDTH_M = 600.0;      // the approaches of one line lie within this
constexpr double MAX_LINE_SPREAD_M = 150.0; // root mean square across the line
constexpr double APPROACH_GAP_S = 120.0;    // rows on a line further apart are two approaches
constexpr double BOTTOM_AFTER_S = 60.0;     // an approach's lowest point comes this soon after its last row
constexpr double LOWEST_ABOVE_FIELD_FT = 1000.0; // an approach comes at least this low
// A low pass: on within this of its lowest altitude for at least this far.
constexpr double PASS_BAND_FT = 30.0, PASS_LENGTH_M = 800.0;
// A level run down a line: this level, this long, this far out at most.
constexpr double LEVEL_FPM = 300.0, SHORTEST_LEVEL_RUN_S = 30.0, LEVEL_RUN_FROM_M = 18.0 * METRES_PER_NM;
// Needed together with SHORTEST_LEVEL_RUN_S, so that two rows half a minute apart do not make a
// run.
constexpr std::size_t FEWEST_LEVEL_ROWS = 4;

// A flat frame around a place: x east, y north, metres.
struct Flat {
    LatLon origin;
    // A degree of longitude is shortened by the cosine of the origin's latitude, not of p's: at 60
    // degrees north it is half as long as a degree of latitude. The frame is therefore good only
    // near its origin.
    std::pair<double, double> xy(LatLon p) const {
        return {radians(p.longitude - origin.longitude) * EARTH_RADIUS_M * std::cos(radians(origin.latitude)),
                radians(p.latitude - origin.latitude) * EARTH_RADIUS_M};
    }
    // The inverse of xy for the same origin.
    LatLon place(double x, double y) const {
        LatLon p{origin.latitude + degrees(y / EARTH_RADIUS_M),
                 origin.longitude + degrees(x / (EARTH_RADIUS_M * std::cos(radians(origin.latitude))))};
        // Brings the longitude back into -180 to 180: 181 becomes 361, wraps to 1 and ends as
        // -179.
        p.longitude = wrap360(p.longitude + 180.0) - 180.0;
        return p;
    }
};

// A line through positions: a point on it and its direction along the course.
struct Line {
    Flat flat;
    // (mx, my) is the point in the flat frame, in metres; (dx, dy) must have length one, or along
    // and across would not come out in metres.
    double mx, my, dx, dy;
    // Metres from the line's point, growing in the direction flown, so a position short of it is
    // negative.
    double along(LatLon p) const {
        auto [x, y] = flat.xy(p);
        return (x - mx) * dx + (y - my) * dy;
    }
    // Positive to the left of the course: on a line due north, 100 m east of it gives -100. The
    // callers here use only its size.
    double across(LatLon p) const {
        auto [x, y] = flat.xy(p);
        return -(x - mx) * dy + (y - my) * dx;
    }
};

// The course flown most often among the candidates, within a few degrees.
double most_flown_course(const std::vector<std::size_t>& candidates, const std::vector<double>& tracks) {
    // One bin per degree, summed over a window of eleven. The peak is not always the middle of the
    // tracks: if all lie in bin 194, the windows around 189 to 199 tie and the first, 189, wins.
    // COURSE_SPREAD_DEG still takes those tracks in, and fit_runways then averages them for the
    // real course.
    std::array<int, 360> histogram{};
    for (std::size_t j : candidates) ++histogram[static_cast<std::size_t>(truncate_to_int32(wrap360(tracks[j])))];
    int peak = 0, best = -1;
    for (int d = 0; d < 360; ++d) {
        int sum = 0;
        // Adding 360 before the remainder keeps the index from going negative: for d = 0 and k =
        // -5 it is bin 355, so courses near north are counted on both sides.
        for (int k = -5; k <= 5; ++k) sum += histogram[static_cast<std::size_t>((d + k + 360) % 360)];
        if (sum > best) best = sum, peak = d;
    }
    return peak;
}

// The positions on a course that lie on one line (the widest band of them
// across the course), and that line by total least squares.
std::optional<Line> fit_line(const std::vector<std::size_t>& on_course, double course, const Path& path,
                             std::vector<std::size_t>& good) {
    const auto& positions = path.positions;
    double lat0 = 0, lon0 = 0;
    for (std::size_t j : on_course) lat0 += positions[j].latitude, lon0 += positions[j].longitude;
    // The mean needs at least one position; fit_runways calls with FEWEST_ON_A_COURSE or more.
    Flat flat{{lat0 / double(on_course.size()), lon0 / double(on_course.size())}};
    // Unit vector of a compass course, which runs clockwise from north: the sine goes east and the
    // cosine north.
    double ux = std::sin(radians(course)), uy = std::cos(radians(course));
    std::vector<std::pair<double, std::size_t>> offsets;
    for (std::size_t j : on_course) {
        auto [x, y] = flat.xy(positions[j]);
        // Metres to the right of the course, measured from the mean position.
        offsets.emplace_back(x * uy - y * ux, j);
    }
    std::sort(offsets.begin(), offsets.end());
    std::size_t best_from = 0, best_count = 0;
    // A window slides over the sorted offsets; b never moves back, so one pass is enough. With
    // offsets -700, 0, 100 and 500 the window from -700 holds one and the window from 0 holds
    // three, so the last three are kept.
    for (std::size_t a = 0, b = 0; a < offsets.size(); ++a) {
        while (b < offsets.size() && offsets[b].first - offsets[a].first <= LINE_WIDTH_M) ++b;
        if (b - a > best_count) best_count = b - a, best_from = a;
    }
    good.clear();
    for (std::size_t k = best_from; k < best_from + best_count; ++k) good.push_back(offsets[k].second);
    // Back from the order across the course to index order, which is time order; the caller's
    // binary search and grouping rely on it.
    std::sort(good.begin(), good.end());
    if (good.size() < FEWEST_ON_A_LINE) return std::nullopt;

    Line line{flat, 0, 0, 0, 0};
    for (std::size_t j : good) {
        auto [x, y] = flat.xy(positions[j]);
        line.mx += x, line.my += y;
    }
    line.mx /= double(good.size());
    line.my /= double(good.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t j : good) {
        auto [x, y] = flat.xy(positions[j]);
        sxx += (x - line.mx) * (x - line.mx), syy += (y - line.my) * (y - line.my), sxy += (x - line.mx) * (y - line.my);
    }
    // The main axis of the scatter, as an angle from east toward north. It treats all directions
    // alike: for points strung north to south sxx and sxy are 0, atan2 gives 180 degrees, and half
    // of that is due north.
    double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    line.dx = std::cos(angle), line.dy = std::sin(angle);
    // The axis has no sense of direction; it is turned to point the way the course goes, since
    // along must grow toward the runway.
    if (line.dx * ux + line.dy * uy < 0) line.dx = -line.dx, line.dy = -line.dy;
    double spread = 0;
    for (std::size_t j : good) spread += line.across(positions[j]) * line.across(positions[j]);
    // Refuses a band with no real line in it: positions spread evenly over the full 600 m have a
    // root mean square of about 173 m.
    if (std::sqrt(spread / double(good.size())) > MAX_LINE_SPREAD_M) return std::nullopt;
    return line;
}

} // namespace

// Each round removes at least FEWEST_ON_A_LINE rows from `remaining`, whether or not it yields a
// runway, so the loop ends. The three vectors of `path` must run in step, since one index is used
// for all of them.
RunwayFit fit_runways(const Flight& f, const Path& path, const std::vector<Touch>& touches,
                      const std::function<double(double t)>& elevation_at, const std::vector<Approach>& explained) {
    const auto& times = path.times;
    const auto& positions = path.positions;
    // Height over distance on the glide path, about 0.0524: 1000 ft of height is some 5800 m
    // before the touchdown point.
    const double slope = std::tan(radians(GLIDE_PATH_DEG));
    RunwayFit fit;

    std::vector<std::size_t> remaining;
    for (std::size_t j = 0; j < times.size(); ++j) {
        double t = times[j];
        // A row whose ground state is unknown counts as on the ground here and is skipped, while
        // approaches_on takes such a row as airborne.
        if (f.ground.at(t).value_or(1.0) != 0.0) continue;
        if (std::any_of(explained.begin(), explained.end(), [&](const Approach& a) {
                return t >= a.from - APPROACH_GAP_S && t <= a.to + APPROACH_GAP_S;
            }))
            continue;
        // A missing vertical rate or ground speed becomes 0 and so fails the limits below.
        double vs = f.vertical_rate.at(t).value_or(0.0), gs = f.ground_speed.at(t).value_or(0.0);
        double height = f.altitude.at(t).value_or(0.0) - elevation_at(t);
        if (vs < -200.0 && height < 3000.0 && height > -500.0 && gs >= 60.0 && gs <= 250.0) remaining.push_back(j);
    }

    // The approaches down a line: its rows, apart where the recording is,
    // each as low as it came (the touchdown, or where it climbed away);
    // those that stay high are no approaches.
    auto approaches_on = [&](const Line& line, const std::vector<std::size_t>& on_line) {
        // Expects the rows in time order and splits them wherever two neighbours are more than
        // APPROACH_GAP_S apart.
        std::vector<Approach> found;
        for (std::size_t k = 0; k < on_line.size();) {
            std::size_t last = k;
            while (last + 1 < on_line.size() && times[on_line[last + 1]] - times[on_line[last]] <= APPROACH_GAP_S) ++last;
            // The lowest altitude starts at infinity so that the first reading replaces it; the
            // runway number is filled in once the runway is kept.
            Approach approach{times[on_line[k]], times[on_line[last]], 0, INFINITY, positions[on_line[last]], false};
            for (const Touch& touch : touches)
                if (touch.landing && touch.t >= approach.from && touch.t <= approach.to + APPROACH_GAP_S &&
                    std::fabs(line.across(touch.position)) <= 300.0)
                    approach.landed = true;
            double bottom_t = approach.to;
            std::size_t bottom = on_line[last];
            // NaN stands both for on the ground and for no altitude. It compares false with
            // everything, which also stops the walks of near_bottom there.
            auto airborne_altitude = [&](std::size_t j) {
                return f.ground.at(times[j]).value_or(0.0) != 0.0 ? NAN : f.altitude.at(times[j]).value_or(NAN);
            };
            // Runs over all rows, not only those on the line, because the level-off and the start
            // of the climb no longer count as descending. Reaching the ground ends the search; a
            // row without altitude is only passed over.
            for (std::size_t j = on_line[k]; j < times.size() && times[j] <= approach.to + BOTTOM_AFTER_S; ++j) {
                double altitude = airborne_altitude(j);
                if (std::isnan(altitude)) {
                    if (f.ground.at(times[j]).value_or(0.0) != 0.0) break;
                    continue;
                }
                if (altitude < approach.lowest_ft)
                    approach.lowest_ft = altitude, approach.lowest_at = positions[j], bottom_t = times[j], bottom = j;
            }
            // How far it flew on near its lowest, both ways from there.
            auto near_bottom = [&](std::size_t j) { return airborne_altitude(j) <= approach.lowest_ft + PASS_BAND_FT; };
            std::size_t first = bottom, end = bottom;
            while (first > 0 && near_bottom(first - 1)) --first;
            while (end + 1 < times.size() && near_bottom(end + 1)) ++end;
            // Without a single altitude the lowest stays infinite, near_bottom then holds for too
            // much, and the finite test keeps that from passing as a low pass.
            approach.passed_along = std::isfinite(approach.lowest_ft) && !approach.landed &&
                                    distance_m(positions[first], positions[end]) >= PASS_LENGTH_M;
            // An approach that found no altitude is still at infinity and drops out here too.
            if (approach.lowest_ft - elevation_at(bottom_t) <= LOWEST_ABOVE_FIELD_FT) found.push_back(approach);
            k = last + 1;
        }
        return found;
    };

    std::vector<std::size_t> good;
    while (fit.runways.size() < MAX_RUNWAYS && remaining.size() >= FEWEST_ON_A_COURSE) {
        double peak = most_flown_course(remaining, path.tracks);
        std::vector<std::size_t> on_course;
        // Directions are averaged as vectors: 359 and 1 give 0, where a plain mean would give 180.
        double sx = 0, cx = 0;
        for (std::size_t j : remaining)
            if (std::fabs(angle_difference(path.tracks[j], peak)) <= COURSE_SPREAD_DEG) {
                on_course.push_back(j);
                sx += std::sin(radians(path.tracks[j]));
                cx += std::cos(radians(path.tracks[j]));
            }
        if (on_course.size() < FEWEST_ON_A_COURSE) break;
        double course = wrap360(degrees(std::atan2(sx, cx)));
        std::optional<Line> line = fit_line(on_course, course, path, good);
        // With a line, only its own rows are used up, so that a parallel line on the same course
        // can be found in a later round. Without one, the whole course goes, or the next round
        // would pick it again without end.
        const std::vector<std::size_t>& used = line ? good : on_course;
        std::erase_if(remaining, [&](std::size_t j) { return std::binary_search(used.begin(), used.end(), j); });
        if (!line) continue;

        std::size_t index = fit.runways.size();
        Runway runway;
        std::vector<Approach> approaches = approaches_on(*line, good);
        if (approaches.empty()) continue; // descents on a line that never come near the ground

        // Where each approach's height on the glide path meets the runway.
        std::vector<double> touchdowns, elevations, alongs, altitudes;
        for (std::size_t j : good) {
            double t = times[j], along = line->along(positions[j]);
            if (std::none_of(approaches.begin(), approaches.end(), [&](const Approach& a) { return t >= a.from && t <= a.to; }))
                continue;
            double altitude = f.altitude.at(t).value_or(0.0);
            // Carries the row down the glide path to the ground: 600 ft up at 4000 m before the
            // line's point, it meets the field about 3490 m further on, at -510.
            touchdowns.push_back(along + (altitude - elevation_at(t)) * METRES_PER_FOOT / slope);
            elevations.push_back(elevation_at(t));
            alongs.push_back(along);
            altitudes.push_back(altitude);
        }
        // Never empty: each approach begins at a row of `good`, and that row passes the test
        // above. The median keeps a few rows flown off the glide path from moving the point.
        double s = lower_median(touchdowns), elevation = lower_median(elevations);
        // A landing on the line tells better: where it touched down, and the
        // runway's pressure altitude that centres the approaches on the path
        // (the altitude reported at a touchdown lags and is coarse).
        for (const Touch& touch : touches) {
            if (!touch.landing || std::fabs(line->across(touch.position)) > 300.0) continue;
            // Keeps out a landing on the same line from the other end. A touch with no recorded
            // track is taken as matching; if several landings match, the last one decides.
            if (std::fabs(angle_difference(f.track.at(touch.t).value_or(course), course)) > 15.0) continue;
            s = line->along(touch.position);
            std::vector<double> runway_altitudes;
            // The altitude less what the glide path climbs over the distance still to go: 1200 ft
            // at about 5800 m out puts the runway near 200 ft.
            for (std::size_t k = 0; k < alongs.size(); ++k)
                runway_altitudes.push_back(altitudes[k] - (s - alongs[k]) * slope / METRES_PER_FOOT);
            elevation = lower_median(runway_altitudes);
        }
        // The point lies on the fitted line itself; how far to the side a landing touched down is
        // left out.
        LatLon touchdown = line->flat.place(line->mx + line->dx * s, line->my + line->dy * s);
        // East comes first in atan2, which gives a compass bearing: a line due east yields 90.
        runway.localizer = localizer_at(touchdown, degrees(std::atan2(line->dx, line->dy)), elevation, GLIDE_PATH_DEG);
        runway.localizer.dme_at = touchdown; // a DME that reads 0 at the touchdown
        runway.localizer.dme_elevation_ft = elevation;

        // Level runs down the line toward the runway count as approaches too
        // (calibration flights fly them at a fixed height).
        auto taken = [&](double t) {
            // The margin keeps the level flight just before or after a descent from being counted
            // as a second approach.
            return std::any_of(approaches.begin(), approaches.end(), [&](const Approach& a) {
                return t >= a.from - APPROACH_GAP_S && t <= a.to + APPROACH_GAP_S;
            });
        };
        std::vector<std::size_t> level;
        for (std::size_t j = 0; j < times.size(); ++j) {
            double t = times[j], along = line->along(positions[j]);
            if (f.ground.at(t).value_or(1.0) != 0.0 || taken(t)) continue;
            double vs = f.vertical_rate.at(t).value_or(0.0), gs = f.ground_speed.at(t).value_or(0.0);
            // A missing altitude gives an infinite height, which fails the limit below.
            double height = f.altitude.at(t).value_or(INFINITY) - elevation_at(t);
            if (std::fabs(vs) < LEVEL_FPM && height > 100.0 && height < 3000.0 && gs >= 60.0 && gs <= 250.0 &&
                std::fabs(angle_difference(path.tracks[j], course)) <= COURSE_SPREAD_DEG &&
                std::fabs(line->across(positions[j])) <= LINE_WIDTH_M / 2 && along <= s && along >= s - LEVEL_RUN_FROM_M)
                level.push_back(j);
        }
        // Split at the same gap as the descents.
        for (std::size_t k = 0; k < level.size();) {
            std::size_t last = k;
            while (last + 1 < level.size() && times[level[last + 1]] - times[level[last]] <= APPROACH_GAP_S) ++last;
            double from = times[level[k]], to = times[level[last]];
            if (last - k + 1 >= FEWEST_LEVEL_ROWS && to - from >= SHORTEST_LEVEL_RUN_S) {
                Approach run{from, to, 0, INFINITY, positions[level[last]], false};
                run.level = true;
                for (std::size_t q = k; q <= last; ++q) {
                    double altitude = f.altitude.at(times[level[q]]).value_or(INFINITY);
                    if (altitude < run.lowest_ft) run.lowest_ft = altitude, run.lowest_at = positions[level[q]];
                }
                // Added only after the touchdown point is set, so a level run has no say in where
                // the runway lies.
                approaches.push_back(run);
            }
            k = last + 1;
        }

        for (Approach& approach : approaches) {
            approach.runway = index;
            runway.approaches += 1;
            runway.landings += approach.landed;
            fit.approaches.push_back(approach);
        }
        fit.runways.push_back(runway);
    }
    // Runways come out by how often their course was flown, not by time. Only the approaches are
    // sorted; the runway indices they hold stay right.
    std::sort(fit.approaches.begin(), fit.approaches.end(),
              [](const Approach& a, const Approach& b) { return a.from < b.from; });
    return fit;
}

// Without a database the count of approaches and landings decides alone; level runs count among
// the approaches.
void keep_evidenced_runways(RunwayFit& fit, const navdata::Database* db) {
    constexpr double AT_AN_AIRPORT_M = 8000.0;
    // Old number to new, SIZE_MAX for dropped: of three runways with the second dropped it holds
    // 0, SIZE_MAX, 1.
    std::vector<std::size_t> index(fit.runways.size());
    std::vector<Runway> kept;
    for (std::size_t k = 0; k < fit.runways.size(); ++k) {
        const Runway& r = fit.runways[k];
        bool evidenced = r.approaches >= 2 || r.landings >= 1;
        if (db && db->airports_near(r.localizer.touchdown, AT_AN_AIRPORT_M).empty()) evidenced = false;
        index[k] = evidenced ? kept.size() : SIZE_MAX;
        if (evidenced) kept.push_back(r);
    }
    // Must come before the renumbering, since it looks up the old numbers.
    std::erase_if(fit.approaches, [&](const Approach& a) { return index[a.runway] == SIZE_MAX; });
    for (Approach& a : fit.approaches) a.runway = index[a.runway];
    fit.runways = std::move(kept);
}

void elevations_from_approaches(Airfields& fields, const RunwayFit& fit) {
    // Keyed by place in the list rather than by pointer, as a number still finds its airfield
    // after another one is added.
    std::map<std::size_t, std::vector<double>> estimates; // by airfield
    for (const Approach& a : fit.approaches) {
        if (a.level) continue; // a level run says nothing of the field below it
        Airfield* field = fields.near(a.lowest_at);
        // An elevation from a better source than approaches stands; one that came from approaches
        // is worked out afresh.
        if (field && field->elevation_ft && field->source != ElevationSource::approaches) continue;
        field = fields.at(a.lowest_at);
        if (field == nullptr) continue;
        double height = a.landed ? 0.0 : a.passed_along ? LOW_PASS_HEIGHT_FT : DECISION_HEIGHT_FT;
        std::size_t k = std::size_t(field - fields.list.data());
        // The first estimate for a field clears its counts, so a second call does not add to the
        // first.
        if (estimates[k].empty()) field->landed = field->passes = 0;
        estimates[k].push_back(a.lowest_ft - height);
        field->landed += a.landed;
        field->passes += !a.landed && a.passed_along;
    }
    for (auto& [k, values] : estimates) {
        Airfield& field = fields.list[k];
        // There is at least one value, because an entry is made only just before a value is pushed
        // into it.
        field.elevation_ft = lower_median(values);
        field.source = ElevationSource::approaches;
        field.evidence = values.size();
    }
}

} // namespace sim
