/*
 * Builds navigation aids from text or from a touchdown point, and works out what an aircraft's
 * receiver gets from one. parse_nav_aid places a localizer through localizer_at, so both routes
 * fill the same fields, and whatever they leave unset falls back to defaults inside receive.
 * receive keeps no state between calls: it finds distance and bearing first, then the deviation
 * from the course, then whether the station is in range, and the glide path and markers depend on
 * that last answer.
 */
#include "sim/navigation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "sim/tokens.h"

namespace sim {

using namespace geo;

// The glide path form is chosen by a positive angle, so a localizer with 0 prints neither angle
// nor touchdown. Width, DME, markers and name are not printed.
std::string NavAid::describe() const {
    char text[200];
    if (kind == Kind::vor) {
        std::snprintf(text, sizeof text, "vor %.6f %.6f elevation %.0f ft", position.latitude, position.longitude,
                      elevation_ft);
    } else if (glide_path_deg > 0) {
        std::snprintf(text, sizeof text,
                      "localizer %.6f %.6f course %.1f elevation %.0f ft glide path %.1f at %.6f %.6f",
                      position.latitude, position.longitude, course_deg, elevation_ft, glide_path_deg,
                      touchdown.latitude, touchdown.longitude);
    } else {
        std::snprintf(text, sizeof text, "localizer %.6f %.6f course %.1f elevation %.0f ft", position.latitude,
                      position.longitude, course_deg, elevation_ft);
    }
    return text;
}

// The course is wrapped into the aid first and the antenna is then projected along it. Width,
// glide slope antenna, DME and markers keep their defaults, which receive reads as 2.5 degrees,
// the touchdown, the station and the standard distances.
NavAid localizer_at(LatLon touchdown, double course_deg, double elevation_ft, double glide_path_deg) {
    NavAid aid;
    aid.kind = NavAid::Kind::localizer;
    aid.course_deg = wrap360(course_deg);
    aid.elevation_ft = elevation_ft;
    aid.glide_path_deg = glide_path_deg;
    aid.touchdown = touchdown;
    aid.position = destination(touchdown, aid.course_deg, LOCALIZER_PAST_TOUCHDOWN_M);
    return aid;
}

// Works in three passes: the kind before the colon, the comma-separated numbers, then their count
// and ranges. `error` is written only on failure.
std::optional<NavAid> parse_nav_aid(std::string_view text, std::string& error) {
    auto colon = text.find(':');
    std::string_view kind = text.substr(0, colon);
    if (colon == std::string_view::npos || (kind != "vor" && kind != "loc")) {
        error = "a navigation aid is vor:LAT,LON[,ELEVATION_FT] or loc:LAT,LON,COURSE[,ELEVATION_FT[,GLIDE_DEG]], not '" +
                std::string(text) + "'";
        return std::nullopt;
    }
    std::vector<double> numbers;
    std::string_view rest = text.substr(colon + 1);
    while (true) {
        auto comma = rest.find(',');
        std::string_view field = rest.substr(0, comma);
        double value = 0;
        auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The whole field must be consumed, so "50x", a space after a comma or a trailing comma is
        // refused. from_chars also accepts "inf" and "nan", which the finite test stops before
        // they reach the range checks, where a NaN would pass.
        if (field.empty() || ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
            error = "bad number '" + std::string(field) + "' in navigation aid '" + std::string(text) + "'";
            return std::nullopt;
        }
        numbers.push_back(value);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    bool vor = kind == "vor";
    std::size_t least = vor ? 2 : 3, most = vor ? 3 : 5;
    if (numbers.size() < least || numbers.size() > most) {
        error = "navigation aid '" + std::string(text) + "' needs " + (vor ? "2 or 3" : "3 to 5") + " numbers";
        return std::nullopt;
    }
    if (std::fabs(numbers[0]) > 90 || std::fabs(numbers[1]) > 180) {
        error = "latitude or longitude out of range in '" + std::string(text) + "'";
        return std::nullopt;
    }
    NavAid aid;
    aid.position = {numbers[0], numbers[1]};
    if (vor) {
        if (numbers.size() > 2) aid.elevation_ft = numbers[2];
        return aid;
    }
    // The numbers are positional, so a glide angle can only follow an elevation; 0 means no glide
    // path.
    double glide = numbers.size() > 4 ? numbers[4] : 0.0;
    if (glide < 0 || glide > 10) {
        error = "glide path angle must be 0 to 10 degrees in '" + std::string(text) + "'";
        return std::nullopt;
    }
    double elevation = numbers.size() > 3 ? numbers[3] : 0.0;
    double course = wrap360(numbers[2]);
    // The text gives the antenna but localizer_at starts from the touchdown, so step 3000 m back
    // along the reciprocal course first.
    aid = localizer_at(destination(aid.position, course + 180.0, LOCALIZER_PAST_TOUCHDOWN_M), course, elevation, glide);
    // Projecting back and forth on the ellipsoid need not return exactly to the start, so the
    // antenna as given is put back.
    aid.position = {numbers[0], numbers[1]};
    return aid;
}

namespace {

// Radio line of sight in NM between two heights in feet.
double line_of_sight_nm(double height_ft, double station_height_ft) {
    // A height below ground counts as 0, since a negative root would give NaN. At 2500 ft with a
    // 50 ft antenna: 1.23 * (50 + 7.07), about 70 NM.
    return 1.23 * (std::sqrt(std::fmax(height_ft, 0.0)) + std::sqrt(station_height_ft));
}

// Beyond full scale the needle stays pinned at the stop. The full scale must not be 0.
double to_full_scale(double degrees, double full_scale_deg) {
    return std::clamp(degrees / full_scale_deg * DEFLECTION_FULL, -DEFLECTION_FULL, DEFLECTION_FULL);
}

constexpr double STATION_ANTENNA_FT = 50.0;

} // namespace

Reception receive(const NavAid& aid, double selected_course_deg, const Receiver& aircraft) {
    Reception r;
    Geodesic to_station = ellipsoid_inverse(aircraft.position, aid.position);
    // Meridians converge, so the azimuths at the two ends are not exact reciprocals. The course
    // belongs to the station's end, and the radial has to be measured there.
    Geodesic from_station = ellipsoid_inverse(aid.position, aircraft.position);
    double metres = to_station.distance_m;
    r.bearing_to_deg = to_station.azimuth_deg;
    r.closure_kt = std::fabs(aircraft.ground_speed_kt * std::cos(radians(aircraft.track_deg - r.bearing_to_deg)));
    // The DME: the slant range to its antenna, less the bias that makes an
    // ILS's read about 0 at the threshold.
    r.distance_nm = metres / METRES_PER_NM;
    if (aid.dme_at) {
        double ground_m = ellipsoid_inverse(aircraft.position, *aid.dme_at).distance_m;
        double up_m = (aircraft.altitude_ft - aid.dme_elevation_ft) * METRES_PER_FOOT;
        // Close to the antenna the bias can exceed the slant range; the reading then stays at 0.
        r.distance_nm = std::fmax(0.0, std::hypot(ground_m, up_m) / METRES_PER_NM - aid.dme_bias_nm);
    }

    bool vor = aid.kind == NavAid::Kind::vor;
    double course = vor ? wrap360(selected_course_deg) : aid.course_deg;
    double radial = from_station.azimuth_deg; // as the station sees it
    // Angle of the aircraft off the course line through the station, positive
    // right of it: measured from the course itself on the far side (FROM),
    // from its reciprocal on the near side (TO).
    double off = angle_difference(radial, course);
    bool from_side = std::fabs(off) <= 90.0;
    double right_deg = from_side ? off : angle_difference(course + 180.0, radial);
    // The sign flips because an aircraft right of the course sees the course to its left: 1 degree
    // right with a 2.5 degree width gives -0.4 of full scale.
    r.deviation = to_full_scale(-right_deg, vor ? VOR_FULL_SCALE_DEG : aid.course_width_deg);
    // Within a metre of the station the azimuth means nothing, so the offset is taken as 0.
    r.cross_track_m = metres < 1.0 ? 0.0 : metres * std::sin(radians(angle_difference(radial, course)));

    double range_nm = std::fmin(vor ? 130.0 : 18.0, line_of_sight_nm(aircraft.height_ft, STATION_ANTENNA_FT));
    // right_deg is folded to the nearer end of the course line, so a localizer's 35 degree sector
    // opens both before and behind its antenna.
    r.usable = metres / METRES_PER_NM <= range_nm && (vor || std::fabs(right_deg) <= 35.0);

    if (!vor && aid.glide_path_deg > 0 && r.usable) {
        // The glide path is received ahead of its antenna, within 10 NM and 8
        // degrees of the approach; its angle is over the antenna's horizon,
        // below which the earth curves away.
        LatLon antenna = aid.glide_slope_at.value_or(aid.touchdown);
        double antenna_ft = aid.glide_slope_at ? aid.glide_slope_elevation_ft : aid.elevation_ft;
        Geodesic from_antenna = ellipsoid_inverse(antenna, aircraft.position);
        double bearing_off = angle_difference(from_antenna.azimuth_deg, aid.course_deg + 180.0);
        double ground_m = from_antenna.distance_m;
        double along = -ground_m * std::cos(radians(bearing_off)); // negative before the antenna
        double across = ground_m * std::sin(radians(bearing_off));
        if (along < 0 && ground_m <= 10.0 * METRES_PER_NM && std::fabs(across) <= -along * std::tan(radians(8.0))) {
            // The earth's drop is distance squared over twice its radius, about 27 m at 10 NM.
            // Altitude and antenna elevation must both be pressure altitudes, or the angle is off
            // by the day's pressure.
            double height_m = (aircraft.altitude_ft - antenna_ft) * METRES_PER_FOOT - ground_m * ground_m / (2 * EARTH_RADIUS_M);
            double angle = degrees(std::atan2(height_m, ground_m));
            r.glide_path_usable = true;
            // On a 3.0 degree path, an aircraft seen at 3.35 degrees reads half of full scale,
            // positive for above.
            r.glide_path = to_full_scale(angle - aid.glide_path_deg, GLIDE_PATH_FULL_SCALE_DEG);
        }
        // A marker's fan lights within about 40 degrees either side of the
        // vertical over it, up to a mile either side of the course.
        double height_m = std::fmax(aircraft.height_ft, 100.0) * METRES_PER_FOOT;
        // Where fans overlap the later marker wins, so inner beats middle and middle beats outer.
        for (std::size_t m = 0; m < 3; ++m) {
            LatLon marker = aid.markers[m].value_or(destination(aid.touchdown, aid.course_deg + 180.0,
                                                                MARKER_DISTANCES_NM[m] * METRES_PER_NM));
            double d = distance_m(marker, aircraft.position);
            double marker_off = radians(bearing_deg(marker, aircraft.position) - aid.course_deg);
            double marker_along = d * std::cos(marker_off), marker_across = d * std::sin(marker_off);
            if (std::fabs(marker_across) <= METRES_PER_NM && std::fabs(marker_along) <= height_m * std::tan(radians(40.0)))
                r.marker = int(m) + 1;
        }
    }
    return r;
}

} // namespace sim
