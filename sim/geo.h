// Great-circle geometry on a spherical earth, angles and units: what the
// navigation receivers, the flight model and the replay share.
#pragma once

#include <cmath>
#include <numbers>

namespace sim::geo {

inline constexpr double EARTH_RADIUS_M = 6371008.8;
inline constexpr double METRES_PER_NM = 1852.0;
inline constexpr double METRES_PER_FOOT = 0.3048;
inline constexpr double MPS_PER_KNOT = 1852.0 / 3600.0;
inline constexpr double GRAVITY = 9.80665; // m/s2

inline constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
inline constexpr double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// An angle in degrees brought into [0, 360).
inline double wrap360(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    return a >= 360.0 ? 0.0 : a;
}

// The signed difference a - b in degrees, in (-180, 180].
inline double angle_difference(double a, double b) {
    double d = wrap360(a - b);
    return d > 180.0 ? d - 360.0 : d;
}

// An angle a fraction f of the way from a to b along the shorter arc, in [0, 360).
inline double blend_angle(double a, double b, double f) { return wrap360(a + f * angle_difference(b, a)); }

struct LatLon {
    double latitude, longitude; // degrees
};

// Great-circle distance in metres (haversine).
inline double distance_m(LatLon from, LatLon to) {
    double p1 = radians(from.latitude), p2 = radians(to.latitude);
    double dp = p2 - p1, dl = radians(to.longitude - from.longitude);
    double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2.0 * EARTH_RADIUS_M * std::asin(std::sqrt(std::fmin(1.0, h)));
}

// Initial true bearing from one point to another, degrees in [0, 360).
inline double bearing_deg(LatLon from, LatLon to) {
    double p1 = radians(from.latitude), p2 = radians(to.latitude), dl = radians(to.longitude - from.longitude);
    double y = std::sin(dl) * std::cos(p2);
    double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    return wrap360(degrees(std::atan2(y, x)));
}

// The point a distance along a great circle from a start on a true bearing.
inline LatLon destination(LatLon from, double bearing_degrees, double metres) {
    double d = metres / EARTH_RADIUS_M, b = radians(bearing_degrees);
    double p1 = radians(from.latitude), l1 = radians(from.longitude);
    double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    double l2 = l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    return {degrees(p2), wrap360(degrees(l2) + 180.0) - 180.0};
}

// Signed distance in metres of a point from the great circle through `origin`
// on `course`: positive to the right of the course.
inline double cross_track_m(LatLon origin, double course_degrees, LatLon point) {
    double d = distance_m(origin, point) / EARTH_RADIUS_M;
    double b = radians(bearing_deg(origin, point) - course_degrees);
    return std::asin(std::sin(d) * std::sin(b)) * EARTH_RADIUS_M;
}

// Signed distance in metres of a point along that great circle from `origin`
// (positive ahead along the course).
inline double along_track_m(LatLon origin, double course_degrees, LatLon point) {
    double d = distance_m(origin, point) / EARTH_RADIUS_M;
    double b = radians(bearing_deg(origin, point) - course_degrees);
    double xt = std::asin(std::sin(d) * std::sin(b));
    double c = std::cos(xt);
    double along = c == 0.0 ? 0.0 : std::acos(std::fmax(-1.0, std::fmin(1.0, std::cos(d) / c)));
    return (std::cos(b) < 0 ? -along : along) * EARTH_RADIUS_M;
}

// The standard atmosphere below 65 617 ft (11 km tropopause, then isothermal).
struct Air {
    double pressure_pa, density, temperature_k;
};
inline Air standard_air(double altitude_ft) {
    double h = std::fmin(std::fmax(altitude_ft * METRES_PER_FOOT, -2000.0), 20000.0);
    if (h <= 11000.0) {
        double t = 288.15 - 0.0065 * h;
        double p = 101325.0 * std::pow(t / 288.15, 5.255877);
        return {p, p / (287.053 * t), t};
    }
    double p = 22632.06 * std::exp(-(h - 11000.0) / 6341.62);
    return {p, p / (287.053 * 216.65), 216.65};
}

inline constexpr double SEA_LEVEL_DENSITY = 1.225;
inline constexpr double PASCAL_PER_INHG = 3386.389;
inline constexpr double PSF_PER_INHG = 70.72619;
inline constexpr double PSF_PER_PSI = 144.0;
inline constexpr double FEET_PER_HPA = 27.3; // pressure altitude per hectopascal near sea level

inline constexpr double rankine(double celsius) { return (celsius + 273.15) * 1.8; }

} // namespace sim::geo
