// The dials of the round gauges with one scale (propeller RPM, torque, boost,
// G-meter), read back from their bitmaps: a white mark wherever a needle
// shows a marked value, its tip on the white part; dark face between marks;
// red exactly where the dial's limits are; and needles whose tips reach the
// mark radius.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "art/recipes.h"
#include "gauges/engine/Tarvek_Boost.h"
#include "gauges/engine/Tarvek_Gmeter.h"
#include "gauges/engine/Tarvek_PropRPM.h"
#include "gauges/engine/Tarvek_Torque.h"
#include "standin/needle_angle.h"

namespace art {
namespace {

bool is_yellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 100; }
bool is_white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool is_red(Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }
bool is_dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90 && c != TRANSPARENT; }
// A white mark over a red arc, its edges tinted by the arc.
bool is_white_over_red(Rgb c) { return c.r > 200 && c.g > 120; }

DecodedBitmap picture_of(const char* module, int32_t id) {
    const ModuleRecipe* recipe = find_recipe(module);
    if (recipe != nullptr)
        for (const Picture& picture : recipe->pictures)
            if (picture.bitmap.id == id) return decode_bmp(bmp_file(picture)).value();
    ADD_FAILURE() << "no picture " << id << " in " << module;
    return {};
}

// Red on the dial from one value to another across two radii; a single red
// line where from == to. Arcs lie under the white marks, a line over them.
struct RedArea {
    double from, to;
    double inner_radius, outer_radius;
};

struct MarkRadii {
    int32_t major_inner, minor_inner, outer, band_inner;
};

struct DialCase {
    const char* module;
    int32_t id;
    std::span<const NonlinearityEntry> table;
    Point pivot;
    double bottom, top, major_step, minor_step;
    MarkRadii radii;
    int32_t tip_distance; // from the needle's pivot pixel to its tip pixel
    std::span<const RedArea> red;
};

void PrintTo(const DialCase& dial, std::ostream* out) { *out << dial.module; }

constexpr MarkRadii LR_RADII{round_gauge::MAJOR_MARK_INNER_RADIUS, round_gauge::MINOR_MARK_INNER_RADIUS,
                             round_gauge::MARK_OUTER_RADIUS, round_gauge::BAND_INNER_RADIUS};
constexpr MarkRadii G_RADII{g_meter::MAJOR_MARK_INNER_RADIUS, g_meter::MINOR_MARK_INNER_RADIUS,
                            g_meter::MARK_OUTER_RADIUS, g_meter::BAND_INNER_RADIUS};

constexpr RedArea PROP_RPM_RED[] = {
    {prop_rpm::RED_ARC_FROM, prop_rpm::RED_ARC_TO, round_gauge::BAND_INNER_RADIUS, round_gauge::MARK_OUTER_RADIUS},
};
constexpr RedArea TORQUE_RED[] = {
    {torque::RED_MARK, torque::RED_MARK, round_gauge::BAND_INNER_RADIUS, round_gauge::FACE_RADIUS - 2},
};
constexpr RedArea G_RED[] = {
    {g_meter::RED_ARC_ABOVE, g_meter::SCALE_TOP, g_meter::BAND_INNER_RADIUS, g_meter::MARK_OUTER_RADIUS},
    {g_meter::SCALE_BOTTOM, g_meter::RED_ARC_BELOW, g_meter::BAND_INNER_RADIUS, g_meter::MARK_OUTER_RADIUS},
};

constexpr int32_t LR_TIP = round_gauge::LR_NEEDLE_TIP_DISTANCE;

//  module            dial            table            pivot                       bottom               top                  major step                 minor step                 radii     tip                           red
const DialCase DIALS[] = {
    {"Tarvek_PropRPM", prop_rpm::DIAL, prop_rpm::SCALE, prop_rpm::NEEDLE_POSITION, 0.0,                 prop_rpm::SCALE_TOP, prop_rpm::MAJOR_MARK_STEP, prop_rpm::MINOR_MARK_STEP, LR_RADII, LR_TIP,                        PROP_RPM_RED},
    {"Tarvek_Torque",  torque::DIAL,   torque::SCALE,   torque::NEEDLE_POSITION,   0.0,                 torque::SCALE_TOP,   torque::MAJOR_MARK_STEP,   torque::MINOR_MARK_STEP,   LR_RADII, LR_TIP,                        TORQUE_RED},
    {"Tarvek_Boost",   boost::DIAL,    boost::SCALE,    boost::NEEDLE_POSITION,    0.0,                 boost::SCALE_TOP,    boost::MAJOR_MARK_STEP,    boost::MINOR_MARK_STEP,    LR_RADII, LR_TIP,                        {}},
    {"Tarvek_Gmeter",  g_meter::DIAL,  g_meter::SCALE,  g_meter::NEEDLE_POSITION,  g_meter::SCALE_BOTTOM, g_meter::SCALE_TOP, g_meter::MAJOR_MARK_STEP, g_meter::MINOR_MARK_STEP,  G_RADII,  g_meter::NEEDLE_TIP_DISTANCE, G_RED},
};

class SingleScaleDial : public testing::TestWithParam<DialCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }

    void SetUp() override { dial_ = picture_of(GetParam().module, GetParam().id); }

    double angle(double value) const {
        const DialCase& d = GetParam();
        return needle_geometry::angle_of(d.table, d.pivot.x, d.pivot.y, value);
    }

    // The dial's pixel at a radius along the direction a needle shows the value in.
    Rgb along(double value, double radius) const {
        const DialCase& d = GetParam();
        double a = angle(value);
        int32_t x = static_cast<int32_t>(std::floor(d.pivot.x + 0.5 + radius * std::cos(a)));
        int32_t y = static_cast<int32_t>(std::floor(d.pivot.y + 0.5 + radius * std::sin(a)));
        return dial_.pixels[y * dial_.width + x];
    }

    // The values of the marks, bottom to top, counted in minor steps.
    std::vector<double> mark_values() const {
        const DialCase& d = GetParam();
        std::vector<double> values;
        int steps = static_cast<int>(std::lround((d.top - d.bottom) / d.minor_step));
        for (int i = 0; i <= steps; ++i) values.push_back(d.bottom + i * d.minor_step);
        return values;
    }

    bool is_major(double value) const {
        const DialCase& d = GetParam();
        double steps = (value - d.bottom) / d.major_step;
        return std::fabs(steps - std::round(steps)) < 1e-9;
    }

    // Where the white of the mark at a value ends: under a red line, or at its outer end.
    double white_end(double value) const {
        for (const RedArea& red : GetParam().red)
            if (red.from == red.to && red.from == value) return red.inner_radius;
        return GetParam().radii.outer;
    }

    // Whether a pixel lies on one of the dial's red areas, give or take the antialiased edge.
    bool in_red_area(int32_t x, int32_t y) const {
        constexpr double EDGE = 4.5; // pixels: half a red line and its blended rim
        const DialCase& d = GetParam();
        double dx = x - d.pivot.x, dy = y - d.pivot.y;
        double radius = std::hypot(dx, dy);
        double a = needle_geometry::point_angle(0.0, 0.0, dx, dy);
        for (const RedArea& red : d.red) {
            if (radius < red.inner_radius - 1.5 || radius > red.outer_radius + 1.5) continue;
            double from = angle(red.from) - EDGE / radius, to = angle(red.to) + EDGE / radius;
            if (needle_geometry::clockwise_turn(from, a) <= needle_geometry::clockwise_turn(from, to)) return true;
        }
        return false;
    }

    DecodedBitmap dial_;
};

// Every mark is white at the needle tip's distance; a major mark (both ends
// of the scale among them) along its whole length. Half-way to the next
// mark the face is dark at the tip, and the band is red inside a red arc
// and dark outside.
TEST_P(SingleScaleDial, MarksSitWhereTheNeedlesPoint) {
    const DialCase& d = GetParam();
    ASSERT_TRUE(is_major(d.bottom) && is_major(d.top)) << "both ends of the scale are major marks";
    double band_middle = (d.radii.band_inner + d.radii.outer) / 2.0;
    for (double value : mark_values()) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        Rgb tip = along(value, d.tip_distance);
        EXPECT_TRUE(is_white(tip)) << int{tip.r} << ", " << int{tip.g} << ", " << int{tip.b};
        if (is_major(value))
            for (int32_t r = d.radii.major_inner + 1; r < white_end(value) - 1; ++r) {
                Rgb c = along(value, r);
                EXPECT_TRUE(is_white(c) || (r > d.radii.band_inner && is_white_over_red(c)))
                    << "radius " << r << ": " << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
            }
        if (value >= d.top) continue;
        double between = value + d.minor_step / 2;
        EXPECT_TRUE(is_dark(along(between, d.tip_distance))) << "half-way to the next mark";
        bool red = false;
        for (const RedArea& arc : d.red) red = red || (arc.from < between && between < arc.to);
        Rgb band = along(between, band_middle);
        EXPECT_TRUE(red ? is_red(band) : is_dark(band)) << "band half-way to the next mark";
    }
}

// A red line is red at its value, an arc just inside its start (between two
// marks); no red shows anywhere else.
TEST_P(SingleScaleDial, RedOnlyWhereItBelongs) {
    const DialCase& d = GetParam();
    for (const RedArea& red : d.red) {
        double inside = red.from == red.to ? red.from : red.from + d.minor_step / 2;
        Rgb c = along(inside, (red.inner_radius + red.outer_radius) / 2);
        EXPECT_TRUE(is_red(c)) << "red area " << red.from << " to " << red.to;
    }
    int stray = 0;
    for (int32_t y = 0; y < dial_.height; ++y)
        for (int32_t x = 0; x < dial_.width; ++x)
            if (is_red(dial_.pixels[y * dial_.width + x]) && !in_red_area(x, y) && ++stray <= 5)
                ADD_FAILURE() << "stray red at " << x << ", " << y;
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(RoundGauges, SingleScaleDial, testing::ValuesIn(DIALS),
                         [](const testing::TestParamInfo<DialCase>& info) {
                             return std::string(info.param.module).substr(sizeof("Tarvek_") - 1);
                         });

struct NeedleCase {
    const char* module;
    int32_t id;
    Point pivot;
    int32_t tip_distance;
    bool (*body)(Rgb);
};

const NeedleCase NEEDLES[] = {
    {"Tarvek_PropRPM", prop_rpm::LEFT_NEEDLE,  round_gauge::LR_NEEDLE_PIVOT, LR_TIP,                        is_yellow},
    {"Tarvek_PropRPM", prop_rpm::RIGHT_NEEDLE, round_gauge::LR_NEEDLE_PIVOT, LR_TIP,                        is_white},
    {"Tarvek_Torque",  torque::LEFT_NEEDLE,    round_gauge::LR_NEEDLE_PIVOT, LR_TIP,                        is_yellow},
    {"Tarvek_Torque",  torque::RIGHT_NEEDLE,   round_gauge::LR_NEEDLE_PIVOT, LR_TIP,                        is_white},
    {"Tarvek_Boost",   boost::LEFT_NEEDLE,     round_gauge::LR_NEEDLE_PIVOT, LR_TIP,                        is_yellow},
    {"Tarvek_Boost",   boost::RIGHT_NEEDLE,    round_gauge::LR_NEEDLE_PIVOT, LR_TIP,                        is_white},
    {"Tarvek_Gmeter",  g_meter::NEEDLE,        g_meter::NEEDLE_PIVOT,        g_meter::NEEDLE_TIP_DISTANCE,  is_white},
};

// The needle's outer part lies along its pivot's row in its body colour out
// to the tip pixel, which is the bitmap's last column; nothing else of that
// column shows.
TEST(SingleScaleNeedles, ReachFromPivotToTipInTheirColour) {
    ASSERT_EQ(load_fonts(), "");
    for (const NeedleCase& c : NEEDLES) {
        SCOPED_TRACE(testing::Message() << c.module << " " << c.id);
        DecodedBitmap needle = picture_of(c.module, c.id);
        ASSERT_FALSE(needle.pixels.empty());
        auto at = [&](int32_t x, int32_t y) { return needle.pixels[y * needle.width + x]; };
        int32_t tip_x = c.pivot.x + c.tip_distance;
        EXPECT_EQ(tip_x, needle.width - 1);
        for (int32_t x = tip_x - 40; x <= tip_x; x += 4) EXPECT_TRUE(c.body(at(x, c.pivot.y))) << "x " << x;
        EXPECT_NE(at(c.pivot.x, c.pivot.y), TRANSPARENT);
        for (int32_t y = 0; y < needle.height; ++y)
            if (std::abs(y - c.pivot.y) > 1) EXPECT_EQ(at(tip_x, y), TRANSPARENT) << "tip column, row " << y;
    }
}

} // namespace
} // namespace art
