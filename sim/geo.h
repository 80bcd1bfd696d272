// Great-circle geometry on a spherical earth, geodesics on the WGS 84
// ellipsoid where a tenth of a degree matters (a localizer's course, a DME's
// range), angles and units: what the navigation receivers, the flight model
// and the replay share.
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

// Geodesics on the WGS 84 ellipsoid (Vincenty's formulae): at mid latitudes
// a spherical bearing is up to 0.08 degree off the ellipsoidal one.
inline constexpr double WGS84_A = 6378137.0, WGS84_F = 1.0 / 298.257223563;

struct Geodesic {
    double distance_m, azimuth_deg; // the initial azimuth, true, in [0, 360)
};

// The geodesic from one point to another; where the iteration does not
// settle (nearly antipodal points) the great circle's distance and bearing.
inline Geodesic ellipsoid_inverse(LatLon from, LatLon to) {
    constexpr double a = WGS84_A, f = WGS84_F, b = a * (1 - f);
    double L = radians(to.longitude - from.longitude);
    double U1 = std::atan((1 - f) * std::tan(radians(from.latitude)));
    double U2 = std::atan((1 - f) * std::tan(radians(to.latitude)));
    double sU1 = std::sin(U1), cU1 = std::cos(U1), sU2 = std::sin(U2), cU2 = std::cos(U2);
    double lambda = L, sigma = 0, ss = 0, cs = 1, c2a = 1, c2sm = 0, sl = 0, cl = 1;
    for (int k = 0; k < 100; ++k) {
        sl = std::sin(lambda), cl = std::cos(lambda);
        ss = std::sqrt((cU2 * sl) * (cU2 * sl) + (cU1 * sU2 - sU1 * cU2 * cl) * (cU1 * sU2 - sU1 * cU2 * cl));
        if (ss == 0) return {0.0, 0.0}; // the same point
        cs = sU1 * sU2 + cU1 * cU2 * cl;
        sigma = std::atan2(ss, cs);
        double sa = cU1 * cU2 * sl / ss;
        c2a = 1 - sa * sa;
        c2sm = c2a != 0 ? cs - 2 * sU1 * sU2 / c2a : 0.0;
        double C = f / 16 * c2a * (4 + f * (4 - 3 * c2a));
        double previous = lambda;
        lambda = L + (1 - C) * f * sa * (sigma + C * ss * (c2sm + C * cs * (-1 + 2 * c2sm * c2sm)));
        if (std::fabs(lambda - previous) < 1e-12) {
            double u2 = c2a * (a * a - b * b) / (b * b);
            double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
            double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
            double ds = B * ss * (c2sm + B / 4 * (cs * (-1 + 2 * c2sm * c2sm) -
                                                  B / 6 * c2sm * (-3 + 4 * ss * ss) * (-3 + 4 * c2sm * c2sm)));
            sl = std::sin(lambda), cl = std::cos(lambda);
            return {b * A * (sigma - ds), wrap360(degrees(std::atan2(cU2 * sl, cU1 * sU2 - sU1 * cU2 * cl)))};
        }
    }
    return {distance_m(from, to), bearing_deg(from, to)};
}

// The point a distance along the geodesic from a start on an azimuth.
inline LatLon ellipsoid_destination(LatLon from, double azimuth_degrees, double metres) {
    constexpr double a = WGS84_A, f = WGS84_F, b = a * (1 - f);
    double a1 = radians(azimuth_degrees), sa1 = std::sin(a1), ca1 = std::cos(a1);
    double tU1 = (1 - f) * std::tan(radians(from.latitude));
    double cU1 = 1 / std::sqrt(1 + tU1 * tU1), sU1 = tU1 * cU1;
    double sigma1 = std::atan2(tU1, ca1);
    double sa = cU1 * sa1, c2a = 1 - sa * sa;
    double u2 = c2a * (a * a - b * b) / (b * b);
    double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
    double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
    double sigma = metres / (b * A), ss = 0, cs = 1, c2sm = 0;
    for (int k = 0; k < 100; ++k) {
        c2sm = std::cos(2 * sigma1 + sigma);
        ss = std::sin(sigma), cs = std::cos(sigma);
        double ds = B * ss * (c2sm + B / 4 * (cs * (-1 + 2 * c2sm * c2sm) -
                                              B / 6 * c2sm * (-3 + 4 * ss * ss) * (-3 + 4 * c2sm * c2sm)));
        double previous = sigma;
        sigma = metres / (b * A) + ds;
        if (std::fabs(sigma - previous) < 1e-12) break;
    }
    ss = std::sin(sigma), cs = std::cos(sigma), c2sm = std::cos(2 * sigma1 + sigma);
    double x = sU1 * ss - cU1 * cs * ca1;
    double lat = std::atan2(sU1 * cs + cU1 * ss * ca1, (1 - f) * std::sqrt(sa * sa + x * x));
    double lambda = std::atan2(ss * sa1, cU1 * cs - sU1 * ss * ca1);
    double C = f / 16 * c2a * (4 + f * (4 - 3 * c2a));
    double L = lambda - (1 - C) * f * sa * (sigma + C * ss * (c2sm + C * cs * (-1 + 2 * c2sm * c2sm)));
    return {degrees(lat), wrap360(from.longitude + degrees(L) + 180.0) - 180.0};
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

// The units the simulation converts between, each factor written here once:
// the model, the replay and the FlightGear link all take them from here.
inline constexpr double SEA_LEVEL_DENSITY = 1.225;
inline constexpr double PASCAL_PER_INHG = 3386.389;
inline constexpr double HPA_PER_INHG = PASCAL_PER_INHG / 100.0;
inline constexpr double PSF_PER_INHG = 70.72619;
inline constexpr double PSF_PER_PSI = 144.0;
inline constexpr double FEET_PER_HPA = 27.3; // pressure altitude per hectopascal near sea level
inline constexpr double STANDARD_SETTING_INHG = 29.92;

inline constexpr double rankine(double celsius) { return (celsius + 273.15) * 1.8; }
inline constexpr double rankine_of_fahrenheit(double fahrenheit) { return fahrenheit + 459.67; }

} // namespace sim::geo
