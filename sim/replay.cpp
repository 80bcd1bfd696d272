#include "sim/replay.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <ostream>

#include "host/conversion.h"
#include "sim/geo.h"
#include "sim/json.h"

namespace sim {

using namespace geo;

// ---------------------------------------------------------------- files

std::string read_recording(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LoadError(path + ": cannot open");
    std::string raw;
    char buffer[1 << 16];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        raw.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (raw.size() > MAX_RECORDING_BYTES) throw LoadError(path + ": larger than a recording can be");
    }
    if (file.bad()) throw LoadError(path + ": cannot read");
    if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0x1f || static_cast<unsigned char>(raw[1]) != 0x8b)
        return raw;

    // gzip: unpacked in pieces, up to the size limit (a small file can unpack
    // to a very large one).
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw LoadError(path + ": cannot unpack");
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&z);
            throw LoadError(path + ": damaged gzip data" + (z.msg ? std::string(" (") + z.msg + ")" : ""));
        }
        out.append(buffer, sizeof buffer - z.avail_out);
        if (out.size() > MAX_RECORDING_BYTES) {
            inflateEnd(&z);
            throw LoadError(path + ": unpacks to more than a recording can be");
        }
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw LoadError(path + ": gzip data ends early");
        }
    }
    inflateEnd(&z);
    return out;
}

// ---------------------------------------------------------------- series

void Series::add(double t, double value) {
    if (!t_.empty() && t <= t_.back()) {
        v_.back() = value; // the later report of the same moment
        return;
    }
    t_.push_back(t);
    v_.push_back(value);
}

std::optional<double> Series::at(double t, double max_gap, double hold) const {
    if (t_.empty() || std::isnan(t)) return std::nullopt;
    if (t <= t_.front()) return t_.front() - t <= hold ? std::optional(v_.front()) : std::nullopt;
    if (t >= t_.back()) return t - t_.back() <= hold ? std::optional(v_.back()) : std::nullopt;
    std::size_t k = static_cast<std::size_t>(std::upper_bound(t_.begin(), t_.end(), t) - t_.begin()); // t_[k-1] <= t < t_[k]
    double t0 = t_[k - 1], t1 = t_[k], v0 = v_[k - 1], v1 = v_[k];
    if (t1 - t0 > max_gap) {
        if (t - t0 <= hold && t - t0 <= t1 - t) return v0;
        if (t1 - t <= hold) return v1;
        return std::nullopt;
    }
    double f = (t - t0) / (t1 - t0);
    switch (blend_) {
    case Blend::step: return v0;
    case Blend::degrees: return blend_angle(v0, v1, f);
    case Blend::radians: return radians(blend_angle(degrees(v0), degrees(v1), f));
    case Blend::linear: break;
    }
    return v0 + (v1 - v0) * f;
}

// ---------------------------------------------------------------- reading

namespace {

// One ADS-B row, whatever its format, in common units.
struct Row {
    double t = 0;
    std::optional<double> latitude, longitude, altitude_ft, ground_speed_kt, vertical_rate_fpm, ias_kt, roll_deg,
        selected_altitude_ft, selected_heading_deg, qnh_hpa, wind_from_deg, wind_kt;
    bool on_ground = false;
    bool new_leg = false;
};

std::optional<double> number_of(const json::Value* v) {
    if (v == nullptr || v->type != json::Value::Type::number) return std::nullopt;
    return v->number;
}

std::optional<double> in_range(std::optional<double> v, double lo, double hi) {
    if (v && *v >= lo && *v <= hi) return v;
    return std::nullopt;
}

void read_reports(const json::Value& r, Row& row) {
    if (r.type != json::Value::Type::object) return;
    if (!row.ias_kt) row.ias_kt = in_range(number_of(r.find("ias")), 0, 1000);
    if (!row.roll_deg) row.roll_deg = in_range(number_of(r.find("roll")), -90, 90);
    row.selected_altitude_ft = in_range(number_of(r.find("nav_altitude_mcp")), -2000, 70000);
    row.selected_heading_deg = in_range(number_of(r.find("nav_heading")), -360, 720);
    row.qnh_hpa = in_range(number_of(r.find("nav_qnh")), 800, 1100);
    row.wind_from_deg = in_range(number_of(r.find("wd")), -360, 720);
    row.wind_kt = in_range(number_of(r.find("ws")), 0, 300);
}

double time_base(const std::vector<Row>& rows) {
    double base = INFINITY;
    for (const Row& r : rows) base = std::min(base, r.t);
    return base;
}

} // namespace

struct ReplayReader {
    static void rows_format(Replay& replay, const json::Value& doc, std::vector<Row>& rows);
    static void trace_format(Replay& replay, const json::Value& doc, std::vector<Row>& rows);
    static void csv(Replay& replay, std::string_view text, const std::string& name);
    static void prepare(Replay& replay, std::vector<Row>& rows, const std::string& name);
    static void fit_localizer(Replay& replay, const std::vector<double>& times, const std::vector<LatLon>& positions,
                              const std::vector<double>& tracks);
};

void ReplayReader::rows_format(Replay& replay, const json::Value& doc, std::vector<Row>& rows) {
    for (const json::Value& item : doc.array) {
        auto ms = number_of(item.find("timestamp"));
        if (!ms) {
            ++replay.skipped_;
            continue;
        }
        Row row;
        row.t = *ms / 1000.0;
        row.latitude = in_range(number_of(item.find("latitude")), -90, 90);
        row.longitude = in_range(number_of(item.find("longitude")), -180, 180);
        row.altitude_ft = in_range(number_of(item.find("altitude")), -2000, 70000);
        row.on_ground = row.altitude_ft && *row.altitude_ft == 0.0; // these rows give 0 on the ground
        if (row.on_ground) row.altitude_ft.reset();
        row.ground_speed_kt = in_range(number_of(item.find("groundspeed")), 0, 1000);
        row.vertical_rate_fpm = in_range(number_of(item.find("vertical_rate")), -20000, 20000);
        rows.push_back(row);
    }
}

void ReplayReader::trace_format(Replay& replay, const json::Value& doc, std::vector<Row>& rows) {
    const json::Value* trace = doc.find("trace");
    if (trace == nullptr || trace->type != json::Value::Type::array)
        throw LoadError("a JSON object without a \"trace\" array");
    double base = number_of(doc.find("timestamp")).value_or(0.0);
    for (const json::Value& item : trace->array) {
        const auto& a = item.array;
        if (item.type != json::Value::Type::array || a.empty() || !number_of(&a[0])) {
            ++replay.skipped_;
            continue;
        }
        auto field = [&](std::size_t i) { return i < a.size() ? &a[i] : nullptr; };
        Row row;
        row.t = base + a[0].number;
        int flags = static_cast<int>(number_of(field(6)).value_or(0.0)) & 0xff;
        if ((flags & 1) == 0) { // a stale position is not used
            row.latitude = in_range(number_of(field(1)), -90, 90);
            row.longitude = in_range(number_of(field(2)), -180, 180);
        }
        row.new_leg = (flags & 2) != 0;
        const json::Value* alt = field(3);
        if (alt && alt->type == json::Value::Type::string && alt->string == "ground") row.on_ground = true;
        else row.altitude_ft = in_range(number_of(alt), -2000, 70000);
        row.ground_speed_kt = in_range(number_of(field(4)), 0, 1000);
        row.vertical_rate_fpm = in_range(number_of(field(7)), -20000, 20000);
        if (!row.vertical_rate_fpm) row.vertical_rate_fpm = in_range(number_of(field(11)), -20000, 20000);
        row.ias_kt = in_range(number_of(field(12)), 0, 1000);
        row.roll_deg = in_range(number_of(field(13)), -90, 90);
        if (const json::Value* reports = field(8)) read_reports(*reports, row);
        rows.push_back(row);
    }
}

namespace {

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
constexpr double REPORT_GAP_S = 60.0, REPORT_HOLD_S = 10.0;
constexpr double MAX_DERIVED_BANK = 60.0;
constexpr double PHASE_SETTLES_S = 15.0, LEVER_TRAVEL_S = 5.0;

// The indicated airspeed of a ground speed at an altitude, without wind: the
// true airspeed scaled by the square root of the density ratio.
double indicated_from_ground_speed(double ground_speed_kt, double altitude_ft) {
    return ground_speed_kt * std::sqrt(standard_air(altitude_ft).density / SEA_LEVEL_DENSITY);
}

// The wing's angle of attack for level lift at an indicated airspeed, about
// 2.5 degrees at 150 kt, growing with the square of the slowness.
double angle_of_attack(double indicated_kt, double load_factor) {
    if (indicated_kt < 30.0) return 0.0;
    return std::clamp(2.5 * std::pow(150.0 / indicated_kt, 2.0) * load_factor, 0.0, 12.0);
}

} // namespace

void ReplayReader::prepare(Replay& r, std::vector<Row>& rows, const std::string& name) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t < b.t; });
    double base = time_base(rows);
    for (Row& row : rows) row.t -= base;
    r.epoch_ = base;
    r.samples_ = rows.size();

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
    for (const Row& row : rows) {
        r.ground_.add(row.t, row.on_ground ? 1.0 : 0.0);
        r.elevation_.add(row.t, elevation_at(row.t));
        if (row.altitude_ft) r.altitude_.add(row.t, *row.altitude_ft);
        else if (row.on_ground) r.altitude_.add(row.t, elevation_at(row.t));
        if (row.ground_speed_kt) r.ground_speed_.add(row.t, *row.ground_speed_kt);
        if (row.on_ground) r.vertical_rate_.add(row.t, 0.0);
        else if (row.vertical_rate_fpm) r.vertical_rate_.add(row.t, *row.vertical_rate_fpm);
        if (row.ias_kt) r.ias_.add(row.t, *row.ias_kt);
        if (row.roll_deg) r.roll_.add(row.t, *row.roll_deg);
        if (row.selected_altitude_ft) r.selected_altitude_.add(row.t, *row.selected_altitude_ft);
        if (row.selected_heading_deg) r.selected_heading_.add(row.t, wrap360(*row.selected_heading_deg));
        if (row.qnh_hpa) r.qnh_hpa_.add(row.t, *row.qnh_hpa);
        if (row.wind_from_deg) r.wind_from_.add(row.t, wrap360(*row.wind_from_deg));
        if (row.wind_kt) r.wind_kt_.add(row.t, *row.wind_kt);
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
        r.latitude_.add(times[j], positions[j].latitude);
        r.longitude_.add(times[j], positions[j].longitude);
        r.track_.add(times[j], tracks[j]);
        r.turn_rate_.add(times[j], rate);
    }

    // Levers by the phase of flight, a phase counting once it has lasted a
    // while (a touch-down or lift-off at once), each change moving the levers
    // over a few seconds.
    std::vector<std::pair<double, Phase>> raw;
    Phase previous = Phase::taxi;
    for (const Row& row : rows) {
        double vs = r.vertical_rate_.at(row.t).value_or(0.0);
        double gs = r.ground_speed_.at(row.t).value_or(0.0);
        double height = r.altitude_.at(row.t).value_or(0.0) - elevation_at(row.t);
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
        r.power_.add(t, l.power);
        r.prop_.add(t, l.prop);
        r.mixture_.add(t, mixture);
    };
    auto mixture_at = [&](double t) { return r.altitude_.at(t).value_or(0.0) > 5000.0 ? 0.8 : 1.0; };
    add_levers(raw.front().first, now, mixture_at(raw.front().first));
    for (std::size_t i = 1; i < raw.size(); ++i) {
        auto [t, p] = raw[i];
        if (p == current) continue;
        bool lasts = true;
        for (std::size_t k = i + 1; k < raw.size() && raw[k].first < t + PHASE_SETTLES_S; ++k)
            lasts = lasts && raw[k].second == p;
        if (!lasts && on_ground(p) == on_ground(current)) continue;
        Levers before{r.power_.at(t).value_or(now.power), r.prop_.at(t).value_or(now.prop)};
        add_levers(t, before, r.mixture_.at(t).value_or(1.0));
        current = p;
        now = levers_of(p);
        add_levers(t + LEVER_TRAVEL_S, now, mixture_at(t + LEVER_TRAVEL_S));
    }

    // A faster aircraft than the panel's own lifts the speed limit above its
    // fastest speed, so that its cruise is no overspeed.
    double fastest = 0;
    for (const Row& row : rows) {
        double speed = row.ias_kt.value_or(
            row.ground_speed_kt ? indicated_from_ground_speed(*row.ground_speed_kt, row.altitude_ft.value_or(0.0)) : 0.0);
        fastest = std::max(fastest, speed);
    }
    if (fastest + 20.0 > 230.0) r.speed_limit_kt_ = std::ceil(fastest + 20.0);

    r.start_ = 0.0;
    r.end_ = rows.back().t;
    fit_localizer(r, times, positions, tracks);
}

// Final approaches: descending, below 3000 ft above the field, at approach
// speeds. The most common of their tracks is the course; the positions of
// those on it, off the line by no more than a few hundred metres, give the
// line; where a landing on it touched down, or else (the median of) where each
// one's height on a 3-degree path meets the runway, is the touchdown point.
void ReplayReader::fit_localizer(Replay& r, const std::vector<double>& times, const std::vector<LatLon>& positions,
                                 const std::vector<double>& tracks) {
    constexpr double GLIDE_PATH = 3.0;
    std::vector<std::size_t> candidates;
    for (std::size_t j = 0; j < times.size(); ++j) {
        double t = times[j];
        if (r.ground_.at(t).value_or(1.0) != 0.0) continue;
        double vs = r.vertical_rate_.at(t).value_or(0.0), gs = r.ground_speed_.at(t).value_or(0.0);
        double height = r.altitude_.at(t).value_or(0.0) - r.elevation_.at(t).value_or(0.0);
        if (vs < -200.0 && height < 3000.0 && height > -500.0 && gs >= 60.0 && gs <= 250.0) candidates.push_back(j);
    }
    if (candidates.size() < 12) return;
    std::array<int, 360> histogram{};
    for (std::size_t j : candidates) ++histogram[static_cast<std::size_t>(truncate_to_int32(wrap360(tracks[j])))];
    int peak = 0, best = -1;
    for (int d = 0; d < 360; ++d) {
        int sum = 0;
        for (int k = -5; k <= 5; ++k) sum += histogram[static_cast<std::size_t>((d + k + 360) % 360)];
        if (sum > best) best = sum, peak = d;
    }
    std::vector<std::size_t> inliers;
    double sx = 0, cx = 0;
    for (std::size_t j : candidates)
        if (std::fabs(angle_difference(tracks[j], peak)) <= 8.0) {
            inliers.push_back(j);
            sx += std::sin(radians(tracks[j]));
            cx += std::cos(radians(tracks[j]));
        }
    if (inliers.size() < 12) return;
    double course = wrap360(degrees(std::atan2(sx, cx)));

    // A flat frame around the approaches: x east, y north, metres.
    double lat0 = 0, lon0 = 0;
    for (std::size_t j : inliers) lat0 += positions[j].latitude, lon0 += positions[j].longitude;
    lat0 /= double(inliers.size());
    lon0 /= double(inliers.size());
    auto to_xy = [&](LatLon p) {
        return std::pair{radians(p.longitude - lon0) * EARTH_RADIUS_M * std::cos(radians(lat0)),
                         radians(p.latitude - lat0) * EARTH_RADIUS_M};
    };
    double ux = std::sin(radians(course)), uy = std::cos(radians(course));
    std::vector<double> offsets;
    for (std::size_t j : inliers) {
        auto [x, y] = to_xy(positions[j]);
        offsets.push_back(x * uy - y * ux);
    }
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    double median = sorted[sorted.size() / 2];
    std::vector<std::size_t> good;
    for (std::size_t k = 0; k < inliers.size(); ++k)
        if (std::fabs(offsets[k] - median) < 300.0) good.push_back(inliers[k]);
    if (good.size() < 10) return;

    // The line through them (total least squares), pointing along the course.
    double mx = 0, my = 0;
    for (std::size_t j : good) {
        auto [x, y] = to_xy(positions[j]);
        mx += x, my += y;
    }
    mx /= double(good.size());
    my /= double(good.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t j : good) {
        auto [x, y] = to_xy(positions[j]);
        sxx += (x - mx) * (x - mx), syy += (y - my) * (y - my), sxy += (x - mx) * (y - my);
    }
    double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    double dx = std::cos(angle), dy = std::sin(angle);
    if (dx * ux + dy * uy < 0) dx = -dx, dy = -dy;
    double spread = 0;
    std::vector<double> touchdowns, elevations, alongs, heights_ft;
    for (std::size_t j : good) {
        auto [x, y] = to_xy(positions[j]);
        double across = -(x - mx) * dy + (y - my) * dx, along = (x - mx) * dx + (y - my) * dy;
        spread += across * across;
        double t = times[j];
        double elevation = r.elevation_.at(t).value_or(0.0);
        double height_m = (r.altitude_.at(t).value_or(0.0) - elevation) * METRES_PER_FOOT;
        touchdowns.push_back(along + height_m / std::tan(radians(GLIDE_PATH)));
        elevations.push_back(elevation);
        alongs.push_back(along);
        heights_ft.push_back(r.altitude_.at(t).value_or(0.0));
    }
    if (std::sqrt(spread / double(good.size())) > 150.0) return; // not one line
    auto median_of = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double s = median_of(touchdowns);
    double elevation = median_of(elevations);
    // A landing on the line tells better: where it touched down.
    for (std::size_t j = 1; j < times.size(); ++j) {
        if (r.ground_.at(times[j]).value_or(0.0) == 0.0 || r.ground_.at(times[j - 1]).value_or(1.0) != 0.0) continue;
        if (std::fabs(angle_difference(tracks[j - 1], course)) > 15.0) continue;
        auto [x0, y0] = to_xy(positions[j - 1]);
        auto [x1, y1] = to_xy(positions[j]);
        double across = -((x0 + x1) / 2 - mx) * dy + ((y0 + y1) / 2 - my) * dx;
        if (std::fabs(across) > 300.0) continue;
        s = (((x0 + x1) / 2 - mx) * dx + ((y0 + y1) / 2 - my) * dy);
        // The runway's pressure altitude that centres the approaches on the
        // path (the altitude reported at a touch-down lags and is coarse).
        std::vector<double> runway;
        for (std::size_t k = 0; k < alongs.size(); ++k)
            runway.push_back(heights_ft[k] - (s - alongs[k]) * std::tan(radians(GLIDE_PATH)) / METRES_PER_FOOT);
        elevation = median_of(runway);
    }
    double x = mx + dx * s, y = my + dy * s;
    LatLon touchdown{lat0 + degrees(y / EARTH_RADIUS_M),
                     lon0 + degrees(x / (EARTH_RADIUS_M * std::cos(radians(lat0))))};
    touchdown.longitude = wrap360(touchdown.longitude + 180.0) - 180.0;
    r.localizer_ = localizer_at(touchdown, degrees(std::atan2(dx, dy)), elevation, GLIDE_PATH);
}

// ---------------------------------------------------------------- CSV

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> cells;
    while (true) {
        auto comma = line.find(',');
        cells.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) return cells;
        line.remove_prefix(comma + 1);
    }
}

constexpr uint32_t LATITUDE_COLUMN = 0xFFFFFFFF, LONGITUDE_COLUMN = 0xFFFFFFFE;

} // namespace

void ReplayReader::csv(Replay& r, std::string_view text, const std::string& name) {
    r.format_ = Replay::Format::csv;
    std::size_t line_number = 0;
    bool header = false;
    double last_time = -INFINITY;
    auto fail = [&](const std::string& what) -> LoadError {
        return LoadError(name + ":" + std::to_string(line_number) + ": " + what);
    };
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        auto cells = split(line);
        if (!header) {
            if (cells.front() != "time") throw fail("the header must begin with 'time'");
            for (std::size_t c = 1; c < cells.size(); ++c) {
                std::string_view cell = cells[c];
                uint32_t id = 0;
                if (cell == "latitude") {
                    id = LATITUDE_COLUMN;
                } else if (cell == "longitude") {
                    id = LONGITUDE_COLUMN;
                } else {
                    int base = cell.size() > 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X') ? 16 : 10;
                    std::string_view digits = base == 16 ? cell.substr(2) : cell;
                    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id, base);
                    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || id == 0 ||
                        id >= LONGITUDE_COLUMN)
                        throw fail("unknown column '" + std::string(cell) + "' (a token variable number, latitude or longitude)");
                }
                if (std::find(r.columns_.begin(), r.columns_.end(), id) != r.columns_.end())
                    throw fail("column '" + std::string(cell) + "' twice");
                r.columns_.push_back(id);
                const TokenInfo* info = find_token(id);
                r.columns_series_.emplace_back(info ? info->blend : Blend::linear);
            }
            header = true;
            continue;
        }
        if (cells.size() != r.columns_.size() + 1)
            throw fail(std::to_string(cells.size()) + " cells where the header has " +
                       std::to_string(r.columns_.size() + 1));
        auto number = [&](std::string_view cell, std::size_t column) {
            double v = 0;
            auto [p, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            if (ec != std::errc() || p != cell.data() + cell.size() || !std::isfinite(v))
                throw fail("bad number '" + std::string(cell) + "' in column " + std::to_string(column + 1));
            return v;
        };
        if (cells[0].empty()) throw fail("no time");
        double t = number(cells[0], 0);
        if (t <= last_time) throw fail("time " + std::string(cells[0]) + " is not after the row before");
        last_time = t;
        for (std::size_t c = 1; c < cells.size(); ++c) {
            if (cells[c].empty()) continue;
            double v = number(cells[c], c);
            uint32_t id = r.columns_[c - 1];
            if ((id == LATITUDE_COLUMN && std::fabs(v) > 90) || (id == LONGITUDE_COLUMN && std::fabs(v) > 180))
                throw fail("position out of range in column " + std::to_string(c + 1));
            r.columns_series_[c - 1].add(t, v);
        }
        if (r.samples_ == 0) r.start_ = t;
        r.end_ = t;
        ++r.samples_;
    }
    if (!header) throw LoadError(name + ": no header line (time,ID,...)");
    if (r.samples_ == 0) throw LoadError(name + ": no rows");
}

// ---------------------------------------------------------------- loading

Replay Replay::parse(std::string_view text, const std::string& name) {
    Replay r;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) throw LoadError(name + ": empty");
    if (text[first] != '[' && text[first] != '{') {
        ReplayReader::csv(r, text, name);
        return r;
    }
    json::Value doc;
    try {
        doc = json::parse(text);
    } catch (const json::ParseError& e) {
        throw LoadError(name + ": " + e.what());
    }
    std::vector<Row> rows;
    try {
        if (doc.type == json::Value::Type::array) {
            r.format_ = Format::adsb_rows;
            ReplayReader::rows_format(r, doc, rows);
        } else {
            r.format_ = Format::adsb_trace;
            ReplayReader::trace_format(r, doc, rows);
        }
    } catch (const LoadError& e) {
        throw LoadError(name + ": " + e.what());
    }
    if (rows.empty()) throw LoadError(name + ": no rows with a time");
    ReplayReader::prepare(r, rows, name);
    return r;
}

Replay Replay::load(const std::string& path) { return parse(read_recording(path), path); }

// ---------------------------------------------------------------- playing

Replay::Frame Replay::at(double t) const {
    Frame f;
    if (!std::isfinite(t)) t = start_;
    t = std::clamp(t, start_, end_);
    Pose& p = f.pose;
    if (format_ == Format::csv) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            auto v = columns_series_[c].at(t);
            if (!v) continue;
            if (columns_[c] == LATITUDE_COLUMN) p.position.latitude = *v;
            else if (columns_[c] == LONGITUDE_COLUMN) p.position.longitude = wrap360(*v + 180.0) - 180.0;
            else f.tokens.emplace_back(columns_[c], *v);
        }
        return f;
    }
    p.position = {latitude_.at(t).value_or(0.0), wrap360(longitude_.at(t).value_or(0.0) + 180.0) - 180.0};
    p.on_ground = ground_.at(t).value_or(0.0) != 0.0;
    p.altitude_ft = altitude_.at(t).value_or(0.0);
    double elevation = elevation_.at(t).value_or(0.0);
    p.height_ft = p.on_ground ? 0.0 : std::max(0.0, p.altitude_ft - elevation);
    p.track_deg = p.heading_deg = track_.at(t).value_or(0.0);
    p.ground_speed_kt = ground_speed_.at(t).value_or(0.0);
    p.vertical_speed_fpm = p.on_ground ? 0.0 : vertical_rate_.at(t).value_or(0.0);

    auto ias = ias_.at(t, REPORT_GAP_S, REPORT_HOLD_S);
    f.speed_reported = ias.has_value();
    p.indicated_kt = ias ? *ias : indicated_from_ground_speed(p.ground_speed_kt, p.altitude_ft);
    if (!p.on_ground) {
        auto roll = roll_.at(t, REPORT_GAP_S, REPORT_HOLD_S);
        f.bank_reported = roll.has_value();
        double rate = radians(turn_rate_.at(t).value_or(0.0));
        double coordinated = degrees(std::atan(p.ground_speed_kt * MPS_PER_KNOT * rate / GRAVITY));
        p.bank_deg = std::clamp(roll ? *roll : coordinated, -MAX_DERIVED_BANK, MAX_DERIVED_BANK);
        p.load_factor = 1.0 / std::cos(radians(p.bank_deg));
        double gamma = p.ground_speed_kt > 1.0
                           ? degrees(std::atan2(p.vertical_speed_fpm / 60.0 * METRES_PER_FOOT,
                                                p.ground_speed_kt * MPS_PER_KNOT))
                           : 0.0;
        p.pitch_deg = gamma + angle_of_attack(p.indicated_kt, p.load_factor);
    }
    f.selected_altitude_ft = selected_altitude_.at(t);
    f.selected_heading_deg = selected_heading_.at(t);
    if (auto qnh = qnh_hpa_.at(t)) f.altimeter_inhg = *qnh * 100.0 / PASCAL_PER_INHG;
    f.wind_from_deg = wind_from_.at(t);
    f.wind_kt = wind_kt_.at(t);
    f.power = power_.at(t).value_or(0.0);
    f.prop = prop_.at(t).value_or(1.0);
    f.mixture = mixture_.at(t).value_or(1.0);
    return f;
}

void Replay::apply(double t, State& state, Model& model) const {
    Frame f = at(t);
    if (format_ == Format::csv) {
        Pose p = model.pose();
        bool position = false;
        for (std::size_t c = 0; c < columns_.size(); ++c)
            position = position || columns_[c] == LATITUDE_COLUMN || columns_[c] == LONGITUDE_COLUMN;
        if (position) p.position = f.pose.position;
        // The flight as recorded, for the navigation receivers and the engines.
        for (auto [id, v] : f.tokens) {
            switch (id) {
            case token::altitude: p.altitude_ft = v; break;
            case token::heading: p.heading_deg = p.track_deg = v; break;
            case token::indicated_airspeed: p.indicated_kt = v; break;
            case token::gps_ground_speed: p.ground_speed_kt = v / MPS_PER_KNOT; break;
            case token::vertical_speed: p.vertical_speed_fpm = v * 60.0; break;
            case token::height_above_ground: p.height_ft = v / METRES_PER_FOOT; break;
            case token::pitch: p.pitch_deg = v; break;
            case token::bank: p.bank_deg = -v; break;
            case token::g_load: p.load_factor = v / 624.0; break;
            default: break;
            }
        }
        p.on_ground = p.height_ft <= 0.0;
        model.follow(p);
        for (auto [id, v] : f.tokens) state.set_variable(id, v);
        return;
    }
    if (f.altimeter_inhg) state.set_variable(token::barometric_setting, *f.altimeter_inhg);
    if (f.selected_altitude_ft) state.set_variable(token::altitude_target, *f.selected_altitude_ft);
    if (f.selected_heading_deg) state.set_variable(token::heading_target, *f.selected_heading_deg);
    if (f.wind_from_deg) state.set_variable(token::wind_direction, *f.wind_from_deg);
    if (f.wind_kt) state.set_variable(token::wind_speed, *f.wind_kt);
    if (speed_limit_kt_) state.set_variable(token::speed_limit, *speed_limit_kt_ * 128.0);
    state.set_variable(token::parking_brake, f.pose.on_ground && f.pose.ground_speed_kt < 1.0 ? 32767.0 : 0.0);
    for (uint32_t id : {token::power_lever_1, token::power_lever_2}) state.set_variable(id, f.power);
    for (uint32_t id : {token::prop_lever_1, token::prop_lever_2}) state.set_variable(id, f.prop);
    for (uint32_t id : {token::mixture_lever_1, token::mixture_lever_2}) state.set_variable(id, f.mixture);
    model.follow(f.pose);
}

// ---------------------------------------------------------------- recording

Recorder::Recorder(std::ostream& out, std::vector<uint32_t> ids) : out_(out), ids_(std::move(ids)) {
    if (ids_.empty())
        for (const TokenInfo& t : tokens()) ids_.push_back(t.id);
}

void Recorder::record(double t, const State& state, const Model& model) {
    auto write = [this](double v) {
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, std::isfinite(v) ? v : 0.0);
        out_.write(text, end - text);
    };
    if (!header_written_) {
        out_ << "# A panel session: time in seconds, position in degrees, then token variables by number.\n"
                "time,latitude,longitude";
        for (uint32_t id : ids_) out_ << ',' << id;
        out_ << '\n';
        header_written_ = true;
    }
    Pose p = model.pose();
    write(t);
    out_ << ',';
    write(p.position.latitude);
    out_ << ',';
    write(p.position.longitude);
    for (uint32_t id : ids_) {
        out_ << ',';
        write(state.variable(id));
    }
    out_ << '\n';
}

} // namespace sim
