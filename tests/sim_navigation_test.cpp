// The navigation receivers: which side a course lies on, TO and FROM, the
// glide path above and below, marker beacons and range; and the command-line
// form of a navigation aid.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/navigation.h"

namespace {

using namespace sim;
using geo::LatLon;

// Places a receiver at computed points around a VOR or a localizer and checks what receive() makes
// of each. The tests share a pattern: build a NavAid, by hand, with localizer_at or from text,
// then run a table of rows through receive() or parse_nav_aid, with SCOPED_TRACE naming the row
// that fails. Deviations run from -127 to 127 and are positive when the course lies to the right,
// or when the aircraft is above the glide path. Expected heights come from the tangent of the
// path's angle plus the earth's drop, not from the code under test.
constexpr LatLon STATION{50.0, 4.0};

// The aircraft `nm` from the station on bearing `radial` (from the station),
// along the ellipsoid's geodesic.
Receiver at(double radial, double nm, double altitude_ft = 3000) {
    // The same figure serves as altitude and as height, which puts the ground under the aircraft
    // at sea level.
    return {geo::ellipsoid_destination(STATION, radial, nm * geo::METRES_PER_NM), altitude_ft, altitude_ft, 120, 0};
}

TEST(Navigation, AVorDeviationSaysWhichWayTheCourseLies) {
    NavAid vor;
    vor.position = STATION;
    // Full scale is 10 degrees here: 5 degrees off gives 127 * 5 / 10 = 63.5. The inbound rows
    // measure from the reciprocal, so radial 265 on course 90 is 5 degrees off 270. Radial 150 is
    // 60 degrees off and is held at the limit.
    struct Row {
        const char* what;
        double course, radial, deviation;
    } rows[] = {
        {"outbound, on the radial", 90, 90, 0},
        {"outbound, 5 degrees right of it", 90, 95, -63.5},
        {"outbound, 5 degrees left of it", 90, 85, 63.5},
        {"inbound, right of the course line", 90, 265, -63.5},
        {"inbound, left of it", 90, 275, 63.5},
        {"far off: pegged", 90, 150, -127},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Reception r = receive(vor, row.course, at(row.radial, 20));
        EXPECT_TRUE(r.usable);
        EXPECT_NEAR(r.deviation, row.deviation, 0.3);
        EXPECT_NEAR(r.distance_nm, 20.0, 0.01);
        // Comparing two truth values ties the signs together for every row; the margins of 1 keep
        // rounding on the centred row from counting as a side.
        EXPECT_EQ(r.deviation > 1, r.cross_track_m < -1) << "a course to the right means the aircraft is left of it";
    }
}

TEST(Navigation, ALocalizerUsesItsOwnCourseAndCarriesAGlidePath) {
    LatLon touchdown{50.9, 4.5};
    NavAid ils = localizer_at(touchdown, 194.0, 184.0, 3.0);
    EXPECT_NEAR(geo::distance_m(touchdown, ils.position), LOCALIZER_PAST_TOUCHDOWN_M, 0.5);
    // On the approach, 5 NM out: 3 degrees up over the antenna's horizon is
    // on the path (the earth curves 17 ft below it there).
    auto approach = [&](double nm, double off_deg, double height_ft) {
        // 14 is the reciprocal of 194. A positive off_deg turns the bearing clockwise, so +1 gives
        // bearing 15, left of an aircraft's inbound course, and the deviation comes out positive.
        LatLon p = geo::ellipsoid_destination(touchdown, 14.0 + off_deg, nm * geo::METRES_PER_NM);
        return Receiver{p, 184.0 + height_ft, height_ft, 120, 194};
    };
    double five_nm = 5 * geo::METRES_PER_NM;
    // The tangent alone gives 9260 m * tan 3 = 485 m, about 1592 ft; the second term, distance
    // squared over twice the radius, adds the drop of the earth below the antenna's horizon.
    double on_path = (std::tan(geo::radians(3.0)) * five_nm + five_nm * five_nm / (2 * geo::EARTH_RADIUS_M)) / geo::METRES_PER_FOOT;
    struct Row {
        const char* what;
        Receiver where;
        double course; // the selected course, ignored by a localizer
        double deviation_sign, glide_path_sign;
        // At 12 NM the 3 degree line is about 3820 ft up before curvature, so the row at 3800 ft
        // loses the glide path to distance, not to a wrong height. The localizer must stay usable
        // in every row.
        bool glide_path;
    } rows[] = {
        {"on course, on path", approach(5, 0, on_path), 0, 0, 0, true},
        {"east of the course: it lies to the right", approach(5, -1, on_path), 90, -1, 0, true},
        {"west of it", approach(5, 1, on_path), 0, 1, 0, true},
        {"above the path", approach(5, 0, on_path + 300), 0, 0, 1, true},
        {"below the path", approach(5, 0, on_path - 300), 0, 0, -1, true},
        {"beyond the glide path's range", approach(12, 0, 3800), 0, 0, 0, false},
        {"past the touchdown point", {geo::destination(touchdown, 194, 500), 400, 200, 120, 194}, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Reception r = receive(ils, row.course, row.where);
        EXPECT_TRUE(r.usable);
        if (row.deviation_sign == 0) EXPECT_NEAR(r.deviation, 0, 2);
        else EXPECT_GT(r.deviation * row.deviation_sign, 20);
        EXPECT_EQ(r.glide_path_usable, row.glide_path);
        // Without a usable glide path its deviation has no expected value.
        if (!row.glide_path) continue;
        if (row.glide_path_sign == 0) EXPECT_NEAR(r.glide_path, 0, 3);
        else EXPECT_GT(r.glide_path * row.glide_path_sign, 20);
    }
}

TEST(Navigation, MarkersLightOverTheirPlacesAndRangeEnds) {
    NavAid ils = localizer_at({50.9, 4.5}, 194.0, 0.0, 3.0);
    for (int m = 0; m < 3; ++m) {
        LatLon over = geo::destination(ils.touchdown, 14.0, MARKER_DISTANCES_NM[m] * geo::METRES_PER_NM);
        // Marker numbers start at 1, because 0 means that none is lit.
        EXPECT_EQ(receive(ils, 0, {over, 500, 500, 100, 194}).marker, m + 1);
    }
    LatLon between = geo::destination(ils.touchdown, 14.0, 2.5 * geo::METRES_PER_NM);
    EXPECT_EQ(receive(ils, 0, {between, 800, 800, 100, 194}).marker, 0);
    NavAid vor;
    vor.position = STATION;
    // The radio horizon is roughly 1.23 * sqrt(feet) NM: about 39 NM from 1000 ft and 123 NM from
    // 10000 ft, so 60 NM falls between the two.
    EXPECT_FALSE(receive(vor, 0, at(0, 60, 1000)).usable) << "below the line of sight";
    EXPECT_TRUE(receive(vor, 0, at(0, 60, 10000)).usable);
    // From 9000 ft the horizon is well past 100 NM, so here it is the localizer's range that ends
    // reception.
    EXPECT_FALSE(receive(ils, 0, {geo::destination(ils.touchdown, 14.0, 25 * 1852.0), 9000, 9000, 100, 194}).usable);
}

// A real ILS's own parts: its width (full scale 1.5 degrees, not 2.5), the
// glide path from its antenna beside the runway, the DME's slant range less
// its bias, and markers where they stand.
TEST(Navigation, AnIlsReadsFromItsOwnAntennas) {
    LatLon loc{50.9, 4.5};
    NavAid ils;
    ils.kind = NavAid::Kind::localizer;
    ils.position = loc;
    ils.course_deg = 90.0;
    ils.course_width_deg = 1.5;
    ils.elevation_ft = 100.0;
    ils.glide_path_deg = 3.0;
    LatLon abeam = geo::ellipsoid_destination(loc, 270.0, 3000.0);
    ils.touchdown = abeam;
    // The offset and the elevation, 20 ft under the localizer's, make a mix-up visible: 20 ft at 5
    // km is 0.07 degree, some 13 units against a tolerance of 0.5.
    ils.glide_slope_at = geo::ellipsoid_destination(abeam, 0.0, 120.0); // 120 m north of the centre line
    ils.glide_slope_elevation_ft = 80.0;
    ils.dme_at = ils.glide_slope_at;
    ils.dme_elevation_ft = 80.0;
    // Straight above the DME the slant range is 1.0 NM and reads 0.8. Abeam it, 120 m is 0.065 NM,
    // less than the bias, and the reading must stop at 0 instead of going negative.
    ils.dme_bias_nm = 0.2;
    auto on_final = [&](double metres, double left_deg) {
        // Distances count from the touchdown point, 3000 m before the localizer, but the angle is
        // taken at the localizer. Flying east, a bearing above 270 is north, to the left.
        return geo::ellipsoid_destination(loc, 270.0 + left_deg, 3000.0 + metres);
    };
    LatLon outer = on_final(7000, 0);
    ils.markers[0] = outer;
    // On the path over the antenna's horizon: the height over its elevation.
    auto path_ft = [&](LatLon p) {
        double d = geo::ellipsoid_inverse(*ils.glide_slope_at, p).distance_m;
        return 80.0 + (d * std::tan(geo::radians(3.0)) + d * d / (2 * geo::EARTH_RADIUS_M)) / geo::METRES_PER_FOOT;
    };
    struct Row {
        const char* what;
        LatLon where;
        double altitude_ft;
        // NAN marks a value the row does not check; it needs the isnan guards below, since
        // EXPECT_NEAR fails on NAN. A marker of 0 is likewise left unchecked.
        double deviation, glide_path, distance_nm;
        int marker;
    } rows[] = {
        {"5 km out, on course and path", on_final(5000, 0), path_ft(on_final(5000, 0)), 0, 0, NAN, 0},
        {"half a width south: the course lies left", on_final(5000, -0.75), path_ft(on_final(5000, -0.75)), -63.5, 0, NAN, 0},
        {"a whole width north", on_final(5000, 1.5), path_ft(on_final(5000, 1.5)), 127, 0, NAN, 0},
        {"0.35 degree above the path", on_final(5000, 0),
         80.0 + (std::tan(geo::radians(3.35)) * geo::ellipsoid_inverse(*ils.glide_slope_at, on_final(5000, 0)).distance_m +
                 std::pow(geo::ellipsoid_inverse(*ils.glide_slope_at, on_final(5000, 0)).distance_m, 2) / (2 * geo::EARTH_RADIUS_M)) /
                    geo::METRES_PER_FOOT,
         0, 63.5, NAN, 0},
        {"over the outer marker", outer, path_ft(outer), 0, 0, NAN, 1},
        {"right over the DME, a nautical mile up", *ils.dme_at, 80.0 + 1852.0 / geo::METRES_PER_FOOT, NAN, NAN, 0.8, 0},
        {"abeam the DME on the runway: about 0", abeam, 100.0, NAN, NAN, 0.0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The selected course of 0 is far from 90 and must have no effect on a localizer.
        Reception r = receive(ils, 0, {row.where, row.altitude_ft, row.altitude_ft - 100.0, 120, 90});
        if (!std::isnan(row.deviation)) EXPECT_NEAR(r.deviation, row.deviation, 0.5);
        if (!std::isnan(row.glide_path)) {
            EXPECT_TRUE(r.glide_path_usable);
            EXPECT_NEAR(r.glide_path, row.glide_path, 0.5);
        }
        if (!std::isnan(row.distance_nm)) EXPECT_NEAR(r.distance_nm, row.distance_nm, 0.01);
        if (row.marker) EXPECT_EQ(r.marker, row.marker);
    }
}

TEST(Navigation, ReadsANavigationAidFromText) {
    std::string error;
    auto vor = parse_nav_aid("vor:50.9,4.48", error);
    ASSERT_TRUE(vor);
    EXPECT_EQ(vor->kind, NavAid::Kind::vor);
    auto loc = parse_nav_aid("loc:50.87,4.48,194.6,184,3", error);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->kind, NavAid::Kind::localizer);
    EXPECT_DOUBLE_EQ(loc->position.latitude, 50.87);
    // The text gives the antenna's position; the touchdown point is derived from it, back along
    // the course.
    EXPECT_NEAR(geo::distance_m(loc->position, loc->touchdown), LOCALIZER_PAST_TOUCHDOWN_M, 0.5);
    EXPECT_NEAR(geo::bearing_deg(loc->touchdown, loc->position), 194.6, 0.01);
    struct Row {
        const char* text;
        // Part of the message is enough. A trailing comma makes an empty third field, so the count
        // of 3 passes and the empty number is what gets reported.
        const char* error;
    } rows[] = {
        {"ndb:1,2", "a navigation aid is"},
        {"vor:50.9", "needs 2 or 3 numbers"},
        {"loc:50.9,4.4", "needs 3 to 5 numbers"},
        {"vor:50.9,x", "bad number 'x'"},
        {"vor:50.9,4.4,", "bad number ''"},
        {"vor:95,4.4", "out of range"},
        {"loc:50,4,90,0,45", "glide path angle"},
        {"vor:nan,4", "bad number 'nan'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Cleared so that a message left by the row before cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(parse_nav_aid(row.text, error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

} // namespace
