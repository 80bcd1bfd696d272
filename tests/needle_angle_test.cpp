// The value-to-angle mapping of needles: clockwise between entries, rising or
// falling tables, extrapolation, modulo a full turn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drawing/needle_geometry.h"

namespace {

// Radians in one degree: dividing radians by it gives degrees, as the helpers below do.
constexpr double DEG = std::numbers::pi / 180.0;

// Screen degrees of a direction, in [0, 360).
double screen_degrees(double dx, double dy) {
    // atan2 answers within -180 to 180, so the negative half is lifted by a full turn: (0, -1),
    // straight up on the screen, gives -90 and becomes 270.
    double d = std::atan2(dy, dx) / DEG;
    return d < 0.0 ? d + 360.0 : d;
}

// Screen degrees, clockwise from +x (so 90 is straight down, 270 straight up).
double degrees(std::span<const NonlinearityEntry> table, double px, double py, double value) {
    // The result is not folded here, so a test of the range sees what angle_of itself returned.
    return needle_geometry::angle_of(table, px, py, value) / DEG;
}

struct Row {
    double value;
    double degrees;
};

void expect_angles(std::span<const NonlinearityEntry> table, double px, double py,
                   std::initializer_list<Row> rows, double tolerance = 0.01) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        double got = degrees(table, px, py, row.value);
        double difference = std::remainder(got - row.degrees, 360.0);
        EXPECT_NEAR(difference, 0.0, tolerance) << "got " << got;
    }
}

TEST(NeedleAngle, RisingTableTurnsClockwiseThroughTheTop) {
    // An entry gives the pixel the needle points at and then the value it stands for; the angle is
    // measured from the pivot, here (176, 169).
    const NonlinearityEntry table[] = {{78, 228, 0.0, 0.0}, {275, 226, 4000.0, 0.0}};
    double at0 = std::atan2(228 - 169, 78 - 176) / DEG;     // down-left, about 149
    double at4000 = std::atan2(226 - 169, 275 - 176) / DEG; // down-right, about 30
    // Clockwise from 149 through 270 to 30 passes 360, so the sweep is the full turn less the 119
    // degrees between the two directions. The value 2000 then lies at 149 + 120.5, about 269.5.
    double sweep = 360.0 - (at0 - at4000);                  // about 241
    expect_angles(table, 176, 169,
                  {{0.0, at0},
                   {4000.0, at4000},
                   {2000.0, at0 + sweep / 2},
                   {1000.0, at0 + sweep / 4},
                   {-400.0, at0 - sweep / 10},    // extrapolated below the first entry
                   {4400.0, at4000 + sweep / 10}}); // and beyond the last
    EXPECT_NEAR(sweep, 241.0, 0.5);
    EXPECT_NEAR(degrees(table, 176, 169, 2000.0), 270.0, 1.0) << "straight up near 2000";
}

TEST(NeedleAngle, FallingTableTurnsClockwiseFromTheFirstEntry) {
    const NonlinearityEntry table[] = {{232, 69, 120.0, 0.0}, {233, 268, 0.0, 0.0}};
    double at120 = std::atan2(69 - 168, 232 - 174) / DEG; // upper right
    double at0 = std::atan2(268 - 168, 233 - 174) / DEG;  // lower right
    // The turn starts at the first entry listed, not at the lowest value: 120 points to about -60
    // and 0 to about +59, so falling values still turn clockwise.
    double sweep = at0 - at120;                           // about 119, through the right side
    expect_angles(table, 174, 168, {{120.0, at120}, {0.0, at0}, {60.0, at120 + sweep / 2}});
    EXPECT_NEAR(sweep, 119.0, 0.5);
    // Folded, because pointing right may come back as 0.1 or as 359.9.
    EXPECT_NEAR(std::remainder(degrees(table, 174, 168, 60.0), 360.0), 0.0, 1.0)
        << "pointing right halfway";
}

TEST(NeedleAngle, ThreeEntriesTurnSegmentBySegment) {
    const NonlinearityEntry table[] = {
        {174, 284, -6.0, 0.0}, {63, 169, 0.0, 0.0}, {273, 113, 10.0, 0.0}};
    double down = screen_degrees(0, 284 - 170);
    // A plain atan2 would give about -179.5 here, and its mean with 90 would point to the wrong
    // side; as 180.5 the midpoint for -3 is about 135.
    double left = screen_degrees(63 - 174, 169 - 170);
    expect_angles(table, 174, 170, {{-6.0, down}, {0.0, left}, {-3.0, (down + left) / 2}});
    // The last entry lies at about 330, so the upper segment turns 149.5 degrees over ten units.
    double one_g = std::remainder(degrees(table, 174, 170, 1.0) - left, 360.0);
    EXPECT_NEAR(one_g, 15.0, 0.5) << "about 15 degrees per g above zero";
}

TEST(NeedleAngle, NearlyFullTurnTablesWrap) {
    // Compass-card style: 0 just right of straight up, 359 straight up.
    const NonlinearityEntry table[] = {{225, 65, 0.0, 0.0}, {224, 65, 359.0, 0.0}};
    // The entry for 0 is one pixel right of the pivot's column, at about 270.5, and the one for
    // 359 is at 270, so the clockwise way between them is about 359.5 degrees, not half a degree
    // back.
    double at0 = degrees(table, 224, 179, 0.0);
    expect_angles(table, 224, 179,
                  {{90.0, at0 + 90.0 * 359.5 / 359.0},
                   {-20.0, at0 - 20.0 * 359.5 / 359.0},  // extrapolated and wrapped
                   {340.0, at0 + 340.0 * 359.5 / 359.0},
                   {360.0 + 90.0, at0 + 450.0 * 359.5 / 359.0}},
                  0.05);
    // Values far outside the table must still come back within one turn: -360 goes back about
    // 360.5 degrees from 270.5, to -90, and has to be returned as 270.
    for (double v : {-360.0, -20.0, 0.0, 359.0, 720.0}) {
        double a = degrees(table, 224, 179, v);
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 360.0);
    }
}

TEST(NeedleAngle, NotFiniteValuesGiveNoAngle) {
    const NonlinearityEntry table[] = {{78, 228, 0.0, 0.0}, {275, 226, 4000.0, 0.0}};
    for (double v : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(std::isnan(needle_geometry::angle_of(table, 176, 169, v)));
    // A single entry leaves no segment to measure a turn along, so even a finite value has no
    // angle.
    EXPECT_TRUE(std::isnan(needle_geometry::angle_of(std::span(table, 1), 176, 169, 0.0)));
    EXPECT_TRUE(std::isfinite(needle_geometry::angle_of(table, 176, 169, 1e300))) << "huge, finite: wraps";
}

} // namespace
