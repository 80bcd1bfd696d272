// Navigation aids and what a receiver makes of one: a VOR flown on the
// selected course, or a localizer with an optional glide path, its DME and
// its marker beacons, by geodesics on the WGS 84 ellipsoid; the glide path's
// angle counts the earth's curvature.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "sim/geo.h"

namespace sim {

// A localizer stands this far past the touchdown point, along its course:
// about the length of a runway built for instrument approaches.
inline constexpr double LOCALIZER_PAST_TOUCHDOWN_M = 3000.0;
// Outer, middle and inner markers, before the touchdown point.
inline constexpr double MARKER_DISTANCES_NM[3] = {4.5, 0.75, 0.33};
// Full-scale deflections.
inline constexpr double VOR_FULL_SCALE_DEG = 10.0, LOCALIZER_FULL_SCALE_DEG = 2.5, GLIDE_PATH_FULL_SCALE_DEG = 0.7;

// Elevations are pressure altitudes, as the aircraft's reported altitude
// counts them (a replay adds the day's pressure to the database's).
struct NavAid {
    enum class Kind { vor, localizer };
    Kind kind = Kind::vor;
    geo::LatLon position{};   // the VOR, or the localizer's antenna past the runway's far end
    double elevation_ft = 0;  // of the station and of the runway
    double course_deg = 0;    // localizer: its front course, true; a VOR is flown on the selected course
    double glide_path_deg = 0; // localizer: the glide path's angle, 0 for none
    geo::LatLon touchdown{};  // localizer: where the glide path meets the runway
    double course_width_deg = LOCALIZER_FULL_SCALE_DEG; // localizer: full-scale deflection either side of the course
    // The glide path's antenna and its elevation; none: at the touchdown, at elevation_ft.
    std::optional<geo::LatLon> glide_slope_at;
    double glide_slope_elevation_ft = 0;
    // The DME that reads the distance (slant range less its bias); none: at the station.
    std::optional<geo::LatLon> dme_at;
    double dme_elevation_ft = 0, dme_bias_nm = 0;
    // Outer, middle and inner markers; none: MARKER_DISTANCES_NM before the touchdown.
    std::array<std::optional<geo::LatLon>, 3> markers{};
    std::string name; // the database's "EBBR 25L IBL 110.35", else empty

    // "vor 50.9 4.48" or "localizer 50.89 4.49 course 194.6 glide path 3.0 at 50.91 4.50".
    std::string describe() const;
};

// A localizer with its glide path, placed from the touchdown point.
NavAid localizer_at(geo::LatLon touchdown, double course_deg, double elevation_ft, double glide_path_deg);

// Reads "vor:LAT,LON[,ELEVATION_FT]" or
// "loc:LAT,LON,COURSE[,ELEVATION_FT[,GLIDE_PATH_DEG]]" (the localizer's own
// antenna; with a glide path, touchdown lies 3000 m before it). Returns no
// value and says why in `error` on anything else.
std::optional<NavAid> parse_nav_aid(std::string_view text, std::string& error);

// Where the receiving aircraft is and how it moves.
struct Receiver {
    geo::LatLon position{};
    double altitude_ft = 0;        // above sea level
    double height_ft = 0;          // above the ground, for the line of sight
    double ground_speed_kt = 0;
    double track_deg = 0;
};

struct Reception {
    bool usable = false;          // in range and within the localizer's sector
    double distance_nm = 0;       // to the station
    double closure_kt = 0;        // ground speed along the line to the station, unsigned
    double bearing_to_deg = 0;    // true bearing from the aircraft to the station
    double deviation = 0;         // in 1/DEFLECTION_FULL of full scale, positive: the course lies to the right
    double cross_track_m = 0;     // from the course line through the station, positive right of it
    bool glide_path_usable = false;
    double glide_path = 0;        // in 1/DEFLECTION_FULL of full scale, positive: above the path
    int marker = 0;               // 0 none, 1 outer, 2 middle, 3 inner
};

// The selected course flies a VOR; a localizer uses its own.
Reception receive(const NavAid& aid, double selected_course_deg, const Receiver& aircraft);

} // namespace sim
