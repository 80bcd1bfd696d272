#include "sim/localizer_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/conversion.h"

namespace sim {

using namespace geo;

std::optional<NavAid> fit_localizer(const Flight& r) {
    const std::vector<double>& times = r.times;
    const std::vector<LatLon>& positions = r.positions;
    const std::vector<double>& tracks = r.tracks;
    constexpr double GLIDE_PATH = 3.0;
    std::vector<std::size_t> candidates;
    for (std::size_t j = 0; j < times.size(); ++j) {
        double t = times[j];
        if (r.ground.at(t).value_or(1.0) != 0.0) continue;
        double vs = r.vertical_rate.at(t).value_or(0.0), gs = r.ground_speed.at(t).value_or(0.0);
        double height = r.altitude.at(t).value_or(0.0) - r.elevation.at(t).value_or(0.0);
        if (vs < -200.0 && height < 3000.0 && height > -500.0 && gs >= 60.0 && gs <= 250.0) candidates.push_back(j);
    }
    if (candidates.size() < 12) return std::nullopt;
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
    if (inliers.size() < 12) return std::nullopt;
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
    if (good.size() < 10) return std::nullopt;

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
        double elevation = r.elevation.at(t).value_or(0.0);
        double height_m = (r.altitude.at(t).value_or(0.0) - elevation) * METRES_PER_FOOT;
        touchdowns.push_back(along + height_m / std::tan(radians(GLIDE_PATH)));
        elevations.push_back(elevation);
        alongs.push_back(along);
        heights_ft.push_back(r.altitude.at(t).value_or(0.0));
    }
    if (std::sqrt(spread / double(good.size())) > 150.0) return std::nullopt; // not one line
    auto median_of = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double s = median_of(touchdowns);
    double elevation = median_of(elevations);
    // A landing on the line tells better: where it touched down.
    for (std::size_t j = 1; j < times.size(); ++j) {
        if (r.ground.at(times[j]).value_or(0.0) == 0.0 || r.ground.at(times[j - 1]).value_or(1.0) != 0.0) continue;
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
    return localizer_at(touchdown, degrees(std::atan2(dx, dy)), elevation, GLIDE_PATH);
}

} // namespace sim
