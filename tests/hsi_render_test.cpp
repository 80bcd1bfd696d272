// The horizontal situation indicator as the host draws it, read back pixel
// by pixel: the card's letter or number under the lubber line is the one of
// the heading; the course pointer lies along the selected course on the
// card; the deviation bar stands 60 pixels off the course line at full
// scale and is seen only inside its round window; the glideslope diamond
// sits on the scale's centre bar at 0 and on its dots at half and full
// deflection.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "art/toolbox.h"
#include "drawing/needle_geometry.h"
#include "drawing/placement.h"
#include "gauges/hsi/Tarvek_GG_HSI.h"
#include "host/tokens.h"
#include "standin/render.h"
#include "tests/support/pixels.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Surface;
using Tokens = std::map<uint32_t, double>;

const Tokens POWERED = {{token::electrical_power, 1}, {token::navigation_power, 1}, {token::nav1_usable, 1}, {token::glideslope_usable, 1}};

Tokens with(Tokens tokens, const Tokens& changes) {
    for (auto [id, value] : changes) tokens[id] = value;
    return tokens;
}

Tokens with_heading(double heading) { return with(POWERED, {{token::heading, heading}}); }

struct Pixels {
    Surface surface;
    Rgb at(int x, int y) const { return pixels::at(surface.get(), x, y); }
    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
};

bool is_green(Rgb c) { return c.g > 150 && c.r < 110 && c.b < 110; }

// A point in gauge pixels, pixel centres at +0.5.
struct Spot {
    double x, y;
};

// The centres of the pixels that pass the test.
template <class Test> std::vector<Spot> where(const Pixels& frame, Test test) {
    std::vector<Spot> spots;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (test(frame.at(x, y))) spots.push_back({x + 0.5, y + 0.5});
    return spots;
}

Spot mean(const std::vector<Spot>& spots) {
    Spot sum{0, 0};
    for (const Spot& s : spots) sum.x += s.x, sum.y += s.y;
    double n = std::max<double>(spots.size(), 1);
    return {sum.x / n, sum.y / n};
}

// Elements by their place in the chain.
enum : int { CARD = 2, GLIDESLOPE_SCALE = 5, COURSE_POINTER = 10, RADIO_BAR = 13, GPS_BAR = 14, GLIDESLOPE_DIAMOND = 47 };

constexpr Spot CENTRE{hsi::CARD_CENTRE.x + 0.5, hsi::CARD_CENTRE.y + 0.5};
constexpr double LUBBER = -std::numbers::pi / 2;

double angle_between(double a, double b) { return std::remainder(a - b, 2 * std::numbers::pi); }

class HsiDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(art::load_fonts(), ""); }
    static void TearDownTestSuite() { art::release_fonts(); }

    void SetUp() override { ASSERT_TRUE(all.load_directory(standin::artwork_directory(path, gauge.name()))); }

    void frame(const Tokens& tokens) {
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
        gauge.run_frame();
    }

    // Only these elements (by their place in the chain, from 1), as the host
    // draws them, on black.
    Pixels draw(std::initializer_list<int> orders) {
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hsi::MODULE.width, hsi::MODULE.height),
                        cairo_surface_destroy);
        cairo_t* cr = cairo_create(surface.get());
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (int order : orders) standin::draw_element(cr, gauge.elements().at(order - 1), all, {});
        cairo_destroy(cr);
        return Pixels{std::move(surface)};
    }

    const std::string path = module_path("Tarvek_GG_HSI");
    sim::State simulation;
    standin::Module gauge{path, simulation};
    standin::Bitmaps all;
};

// ---- the card under the lubber line ---------------------------------------------------

// The label's box under the lubber line: centred on the label ring straight
// above the card centre, clear of the graduations.
constexpr int LABEL_BOX_WIDTH = 41, LABEL_BOX_HEIGHT = 25;
constexpr int LABEL_LEFT = hsi::CARD_CENTRE.x - LABEL_BOX_WIDTH / 2;
constexpr int LABEL_TOP = hsi::CARD_CENTRE.y - int(hsi::CARD_LABEL_RADIUS) - LABEL_BOX_HEIGHT / 2;

// How well the drawn pixels of the box match a label written upright in its
// middle: shared pixels over the pixels of either.
double likeness(const Pixels& frame, const hsi::CardLabel& label) {
    art::Canvas upright(LABEL_BOX_WIDTH, LABEL_BOX_HEIGHT);
    bool letter = label.text[0] > '9';
    art::centred_text(upright.cr(), label.text, LABEL_BOX_WIDTH / 2.0, LABEL_BOX_HEIGHT / 2.0,
                      letter ? hsi::CARD_LETTER_SIZE : hsi::CARD_NUMBER_SIZE, art::Font::sans_bold, {255, 255, 255});
    int both = 0, either = 0;
    for (int y = 0; y < LABEL_BOX_HEIGHT; ++y)
        for (int x = 0; x < LABEL_BOX_WIDTH; ++x) {
            bool drawn = pixels::is_lit(frame.at(LABEL_LEFT + x, LABEL_TOP + y));
            bool written = upright.argb(x, y) >> 24 >= 128;
            both += drawn && written;
            either += drawn || written;
        }
    return either == 0 ? 0.0 : double(both) / either;
}

TEST_F(HsiDrawing, CardPutsTheHeadingsLabelUnderTheLubberLine) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "N"}, {90.0, "E"}, {180.0, "S"}, {270.0, "W"}, {359.5, "N"}, {30.0, "3"}, {330.0, "33"}, {120.0, "12"},
    };
    for (auto [heading, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << heading);
        frame(with_heading(heading));
        Pixels card = draw({CARD});
        const hsi::CardLabel* best = nullptr;
        double best_likeness = 0.0;
        for (const hsi::CardLabel& label : hsi::CARD_LABELS) {
            double l = likeness(card, label);
            if (l > best_likeness) best = &label, best_likeness = l;
        }
        ASSERT_NE(best, nullptr) << "nothing under the lubber line";
        EXPECT_STREQ(best->text, expected) << "likeness " << best_likeness;
        EXPECT_GT(best_likeness, 0.6);

        // The label's ink is centred on the lubber line.
        std::vector<Spot> ink;
        for (int y = LABEL_TOP; y < LABEL_TOP + LABEL_BOX_HEIGHT; ++y)
            for (int x = LABEL_LEFT; x < LABEL_LEFT + LABEL_BOX_WIDTH; ++x)
                if (pixels::is_lit(card.at(x, y))) ink.push_back({x + 0.5, y + 0.5});
        EXPECT_NEAR(mean(ink).x, CENTRE.x, 1.0);
    }
}

// ---- the course pointer ----------------------------------------------------------------

// The screen angle of the card's mark for a heading, with the card turned
// to the aircraft's heading: where the host draws that mark.
double card_mark_angle(double mark, double heading) {
    auto angle = [](double value) {
        return needle_geometry::angle_of(hsi::CARD_TABLE, hsi::CARD_CENTRE.x, hsi::CARD_CENTRE.y, value);
    };
    return angle(360.0 - heading) + LUBBER - angle(360.0 - mark);
}

TEST_F(HsiDrawing, CoursePointerLiesAlongTheSelectedCourse) {
    const std::pair<double, double> cases[] = {{250, 245}, {0, 0}, {90, 0}, {10, 350}, {180, 270}, {33, 301.5}};
    for (auto [course, heading] : cases) {
        SCOPED_TRACE(testing::Message() << "course " << course << ", heading " << heading);
        frame(with(with_heading(heading), {{token::course, course}}));
        std::vector<Spot> green = where(draw({COURSE_POINTER}), is_green);
        ASSERT_FALSE(green.empty());
        // The pointer's line: the axis through the card centre that its green
        // pixels lie along; the head is the end where the arrow is wider than
        // the shaft.
        double xx = 0, yy = 0, xy = 0;
        for (const Spot& s : green) {
            xx += (s.x - CENTRE.x) * (s.x - CENTRE.x);
            yy += (s.y - CENTRE.y) * (s.y - CENTRE.y);
            xy += (s.x - CENTRE.x) * (s.y - CENTRE.y);
        }
        const double line = 0.5 * std::atan2(2 * xy, xx - yy);
        auto along = [&](Spot s) { return (s.x - CENTRE.x) * std::cos(line) + (s.y - CENTRE.y) * std::sin(line); };
        auto across = [&](Spot s) { return -(s.x - CENTRE.x) * std::sin(line) + (s.y - CENTRE.y) * std::cos(line); };
        std::vector<Spot> arrow;
        for (const Spot& s : green) {
            if (std::fabs(along(s)) > 30.0) {
                EXPECT_LT(std::fabs(across(s)), 11.0) << "green off the pointer's line";
            }
            if (std::fabs(along(s)) > 30.0 && std::fabs(across(s)) > 4.5) arrow.push_back(s);
        }
        ASSERT_FALSE(arrow.empty()) << "no arrow head";
        Spot head = mean(arrow);
        double head_angle = std::atan2(head.y - CENTRE.y, head.x - CENTRE.x);
        EXPECT_NEAR(angle_between(head_angle, card_mark_angle(course, heading)), 0.0, 0.015)
            << "head at (" << head.x << ", " << head.y << ")";
    }
}

// ---- the deviation bars ------------------------------------------------------------------

struct BarCase {
    const char* name;
    int order; // 13 radio, 14 GPS
    uint32_t token;
    double deviation;
    double course, heading;
};

// Where the host puts a texture point of the bar (pixels from the texture's centre).
Spot bar_point(const standin::ElementView& bar, double x, double y) {
    const auto& sprite = *reinterpret_cast<const SpriteElement*>(bar.record);
    placement::Offset p = placement::sprite_point(
        placement::sprite_placement(sprite, bar.values[0], bar.values[1], bar.values[2]), x, y);
    return {p.x, p.y};
}

TEST_F(HsiDrawing, FullScaleDeviationPutsTheBarSixtyPixelsOffTheCourseLine) {
    const BarCase cases[] = {
        {"radio +127", 13, 40, 127, 250, 245},   {"radio -127", 13, 40, -127, 250, 245},
        {"radio +127 on 300", 13, 40, 127, 300, 10}, {"GPS +3000", 14, 837, 3000, 90, 45},
        {"GPS -3000", 14, 837, -3000, 90, 45},    {"GPS 5000 held at 3000", 14, 837, 5000, 0, 0},
        {"GPS -5000 held at -3000", 14, 837, -5000, 200, 100},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame(with(with_heading(c.heading), {{token::navigation_source, c.order == 14 ? 1.0 : 0.0}, {token::course, c.course}, {c.token, c.deviation}}));
        const standin::ElementView& bar = gauge.elements()[c.order - 1];
        ASSERT_FALSE(bar.hidden());
        std::vector<Spot> green = where(draw({c.order}), is_green);
        ASSERT_FALSE(green.empty());

        // The bar's axis as the host lays it: through its centre, along the
        // texture's x axis; the course line runs through the card centre.
        Spot middle = bar_point(bar, 0, 0), end = bar_point(bar, 1, 0);
        double ux = end.x - middle.x, uy = end.y - middle.y;
        double course_angle = needle_geometry::angle_of(hsi::POINTER_TABLE, hsi::CARD_CENTRE.x, hsi::CARD_CENTRE.y,
                                                        c.course - c.heading);
        // The pointer's table turns 359.5 degrees over 359 units, the bar exact
        // degrees: they part by up to a degree.
        EXPECT_NEAR(angle_between(std::atan2(uy, ux), course_angle), 0.0, 0.0185) << "the bar lies along the course";

        // Its middle section, across the bar: centred 60 pixels off the line.
        std::vector<Spot> section;
        for (const Spot& s : green)
            if (std::fabs((s.x - middle.x) * ux + (s.y - middle.y) * uy) < 8.0) section.push_back(s);
        ASSERT_FALSE(section.empty());
        Spot m = mean(section);
        double off = -(m.x - CENTRE.x) * uy + (m.y - CENTRE.y) * ux;
        EXPECT_NEAR(std::fabs(off), 60.0, 1.0);
        EXPECT_NEAR(m.x, middle.x, 1.0);
        EXPECT_NEAR(m.y, middle.y, 1.0);
    }
}

// Token 40 at 200 puts the bar 94.5 pixels off, beyond the window: nothing
// of it shows. At 140 (66 pixels off) it shows cut by the window's edge.
TEST_F(HsiDrawing, BarShowsOnlyInsideItsWindow) {
    const double window = hsi::BAR_WINDOW_DIAMETER / 2 + 1.0;
    for (double deviation : {200.0, -200.0, 140.0, -140.0}) {
        SCOPED_TRACE(deviation);
        frame(with(with_heading(30), {{token::course, 75}, {token::nav1_deviation, deviation}}));
        std::vector<Spot> green = where(draw({RADIO_BAR}), is_green);
        for (const Spot& s : green) {
            EXPECT_LE(std::hypot(s.x - CENTRE.x, s.y - CENTRE.y), window);
        }
        if (std::fabs(deviation) < 150) {
            EXPECT_GT(green.size(), 20u) << "the part inside the window is drawn";
            const standin::ElementView& bar = gauge.elements()[12];
            Spot middle = bar_point(bar, 0, 0);
            EXPECT_GT(std::hypot(middle.x - CENTRE.x, middle.y - CENTRE.y) + hsi::BAR_SIZE.height / 2.0, window)
                << "the bar reaches past the window";
        } else {
            EXPECT_TRUE(green.empty());
        }
    }
}

// ---- the glideslope -------------------------------------------------------------------

TEST_F(HsiDrawing, GlideslopeDiamondSitsOnTheScalesMarks) {
    frame(with(POWERED, {{token::glideslope_deviation, 0}}));
    Pixels scale = draw({GLIDESLOPE_SCALE});
    // The centre bar: the rows the scale fills most of its width in.
    std::vector<Spot> bar;
    for (int y = 0; y < scale.height(); ++y) {
        std::vector<Spot> row;
        for (int x = hsi::GLIDESLOPE_SCALE_POSITION.x; x < hsi::GLIDESLOPE_SCALE_POSITION.x + 26; ++x)
            if (pixels::is_white(scale.at(x, y))) row.push_back({x + 0.5, y + 0.5});
        if (row.size() >= 15) bar.insert(bar.end(), row.begin(), row.end());
    }
    ASSERT_FALSE(bar.empty());
    Spot diamond = mean(where(draw({GLIDESLOPE_DIAMOND}), is_green));
    EXPECT_NEAR(diamond.y, mean(bar).y, 0.5) << "on the centre bar at 0";
    EXPECT_NEAR(diamond.x, mean(bar).x, 1.0);

    for (double value : hsi::GLIDESLOPE_DOT_VALUES) {
        SCOPED_TRACE(value);
        frame(with(POWERED, {{token::glideslope_deviation, value}}));
        Spot at = mean(where(draw({GLIDESLOPE_DIAMOND}), is_green));
        std::vector<Spot> dot;
        for (const Spot& s : where(scale, pixels::is_white))
            if (std::hypot(s.x - at.x, s.y - at.y) < 8.0) dot.push_back(s);
        ASSERT_FALSE(dot.empty()) << "no dot under the diamond at (" << at.x << ", " << at.y << ")";
        EXPECT_NEAR(mean(dot).x, at.x, 0.75);
        EXPECT_NEAR(mean(dot).y, at.y, 0.75);
    }
}

} // namespace
