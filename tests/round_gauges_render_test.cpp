// The round gauges as the host draws them: at both ends of every scale and at
// values between, each needle's tip lands on the dial's mark for its value
// (needles and marks share one mapping; this looks at the pixels); at night
// the marks and needles stay readable on a face gone dark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "drawing/needle_geometry.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"
#include "host/tokens.h"
#include "gauges/engine/Tarvek_Boost.h"
#include "gauges/engine/Tarvek_CHTWT.h"
#include "gauges/engine/Tarvek_EGTSUC.h"
#include "gauges/engine/Tarvek_EngRPM.h"
#include "gauges/engine/Tarvek_Gmeter.h"
#include "gauges/engine/Tarvek_PropRPM.h"
#include "gauges/engine/Tarvek_Torque.h"
#include "gauges/engine/Tarvek_oil.h"
#include "standin/render.h"
#include "tests/support/pixels.h"
#include "tests/support/test_paths.h"

namespace {

using round_gauge::NeedleScale;
using standin::Surface;

// Token values that put a needle on its marks, from the needle's value.
double as_is(double v) { return v; }
// Undoes the gauge's own conversion with the same rounded constants: 100 becomes 179.99 + 491.7 =
// 671.69. An exact 5/9 here would miss the 1e-6 check on the needle's value.
double rankine(double celsius) { return celsius / 0.5556 + 459.7 + 32.0; }
// Uses the gauge's rounded factor instead of 144: 60 PSI becomes about 8645.5, while 8640 would
// read 59.9616.
double pounds_per_square_foot_of_psi(double psi) { return psi / 0.00694; }
double pounds_per_square_foot_of_inches(double inches) { return inches * 70.72619; }
double fraction(double percent) { return percent / 100.0; }
double g_units(double g) { return g * 624.0; }
// The first propeller's token carries its speed with the sign reversed.
double negated(double rpm) { return -rpm; }

// A needle is tried at every numbered mark of its scale and at both ends.
struct DrawnNeedle {
    // Indexes gauge.elements() directly, so it has to change if the chain's order does.
    int element;     // in chain order, the dial being 0
    uint32_t token;  // the token that moves it
    // The inverse of the gauge's conversion. The test feeds its result to the token and expects
    // the original value back at the needle.
    double (*token_for)(double value);
    const NeedleScale* scale;
};

struct DrawnGauge {
    const char* module;
    std::vector<DrawnNeedle> needles;
};

// Lets GoogleTest print the module's name for a parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const DrawnGauge& g) { return out << g.module; }

// Needles that share a scale also share its marks, so each is tried at the same values through its
// own token.
const DrawnGauge GAUGES[] = {
    {"Tarvek_EngRPM", {{1, 390, as_is, &eng_rpm::RPM}, {2, 429, as_is, &eng_rpm::RPM}}},
    {"Tarvek_PropRPM", {{1, 700, negated, &prop_rpm::RPM}, {2, 708, as_is, &prop_rpm::RPM}}},
    {"Tarvek_Torque", {{1, 404, as_is, &torque::TORQUE}, {2, 443, as_is, &torque::TORQUE}}},
    {"Tarvek_CHTWT", {{1, 417, rankine, &cht_wt::COOLANT}, {2, 456, rankine, &cht_wt::COOLANT},
                      {3, 415, rankine, &cht_wt::CHT}, {4, 454, rankine, &cht_wt::CHT}}},
    {"Tarvek_oil", {{1, 561, rankine, &oil::TEMPERATURE}, {2, 571, rankine, &oil::TEMPERATURE},
                    {3, 562, pounds_per_square_foot_of_psi, &oil::PRESSURE},
                    {4, 572, pounds_per_square_foot_of_psi, &oil::PRESSURE}}},
    {"Tarvek_EGTSUC", {{1, 567, rankine, &egt_suc::EXHAUST}, {2, 577, rankine, &egt_suc::EXHAUST},
                       {3, 391, pounds_per_square_foot_of_inches, &egt_suc::MANIFOLD},
                       {4, 430, pounds_per_square_foot_of_inches, &egt_suc::MANIFOLD}}},
    {"Tarvek_Boost", {{1, 410, fraction, &boost::BOOST}, {2, 449, fraction, &boost::BOOST}}},
    {"Tarvek_Gmeter", {{1, 351, g_units, &g_meter::G}}},
    {"Tarvek_AmpsVolts", {{1, 762, as_is, &amps_volts::LOAD}, {2, 764, as_is, &amps_volts::LOAD},
                          {3, 759, as_is, &amps_volts::VOLTAGE}}},
};

// The numbered values of a scale, and its bottom and top.
std::vector<double> values_of(const NeedleScale& scale) {
    // The ends are added even when they carry no label. One that does is tried twice, which costs
    // time but changes nothing.
    std::vector<double> values{scale.bottom, scale.top};
    for (const round_gauge::ScaleLabel& label : scale.labels) values.push_back(label.value);
    return values;
}

struct Pixels {
    Surface surface;
    Rgb at(int x, int y) const { return pixels::at(surface.get(), x, y); }
    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
};

class RoundGaugeDrawing : public ::testing::TestWithParam<DrawnGauge> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the body can rely on the
        // pictures being loaded.
        ASSERT_TRUE(all.load_directory(standin::artwork_directory(path, gauge.name())));
        int32_t dial_id = gauge.elements()[0].record->bitmap;
        const DecodedBitmap& dial_picture = *all.decoded(dial_id);
        // With no needle pictures in this set, the rendering shows the bare dial, and a needle
        // cannot pass for the white mark beneath it.
        standin::Bitmaps dial_only;
        dial_only.add(dial_id, dial_picture);
        dial = Pixels{standin::render_gauge(gauge, dial_only, {})};
        // An all-black picture of the dial's size draws nothing but stands where the dial would,
        // so the lit pixels of a frame belong to the needle alone.
        DecodedBitmap transparent{dial_picture.width, dial_picture.height, 8,
                                  std::vector<Rgb>(dial_picture.pixels.size(), Rgb{0, 0, 0})};
        for (size_t i = 1; i < gauge.elements().size(); ++i) {
            int32_t id = gauge.elements()[i].record->bitmap;
            // Keyed by picture number, and operator[] creates the set on first use. Two needles
            // sharing a picture would both appear in one frame and spoil the search for the tip.
            needle_only[id].add(dial_id, transparent);
            needle_only[id].add(id, *all.decoded(id));
        }
    }

    // The needle's tip: the middle of its drawn pixels within 2.5 pixels of
    // the farthest one from the pivot.
    std::pair<double, double> tip(const Pixels& frame, double px, double py) {
        std::vector<std::tuple<double, double, double>> drawn; // distance, x, y
        double farthest = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                if (!pixels::is_lit(frame.at(x, y))) continue;
                // Measured between pixel centres, to match the pivot, which the caller passes with
                // 0.5 added.
                double d = std::hypot(x + 0.5 - px, y + 0.5 - py);
                drawn.emplace_back(d, x + 0.5, y + 0.5);
                farthest = std::max(farthest, d);
            }
        double sum_x = 0, sum_y = 0;
        int n = 0;
        // The farthest pixel alone could be a corner of the tip, off the needle's axis. Averaging
        // the outer 2.5 pixels brings the point back to the middle at the cost of a slightly
        // shorter length.
        for (auto [d, x, y] : drawn)
            if (d >= farthest - 2.5) sum_x += x, sum_y += y, ++n;
        // The max avoids dividing by zero when nothing was drawn; the result is then (0, 0).
        return {sum_x / std::max(n, 1), sum_y / std::max(n, 1)};
    }

    // The order of these members matters: the module is constructed from the path and the
    // simulation, and is destroyed before them.
    const std::string path = module_path(GetParam().module);
    sim::State simulation;
    standin::Module gauge{path, simulation};
    standin::Bitmaps all;
    std::map<int32_t, standin::Bitmaps> needle_only;
    // Holds no surface until SetUp renders the dial.
    Pixels dial{Surface(nullptr, cairo_surface_destroy)};
};

TEST_P(RoundGaugeDrawing, NeedleTipsLandOnTheirMarks) {
    // Without power the needles rest at 0 whatever their tokens say.
    simulation.set_variable(token::electrical_power, 1);
    for (const DrawnNeedle& needle : GetParam().needles) {
        // The record pointer addresses the header at the start of the needle's structure, so the
        // cast holds only for elements that are needles.
        const auto& n = *reinterpret_cast<const NeedleElement*>(gauge.elements()[needle.element].record);
        const ElementHeader& e = n.head.header;
        const DecodedBitmap& picture = *all.decoded(e.bitmap);
        const double px = e.x + 0.5, py = e.y + 0.5;
        for (double value : values_of(*needle.scale)) {
            SCOPED_TRACE(testing::Message() << "needle " << e.bitmap << " at " << value);
            simulation.set_variable(needle.token, needle.token_for(value));
            gauge.run_frame();
            // Checks the value before the pixels, so a wrong conversion is reported as such and
            // not as a misplaced tip.
            ASSERT_NEAR(gauge.elements()[needle.element].values[0], value, 1e-6);
            Pixels frame{standin::render_gauge(gauge, needle_only[e.bitmap], {})};
            auto [x, y] = tip(frame, px, py);

            // The length from the pivot column to the picture's last column: a picture 60 wide
            // with its pivot at 4 gives 55. The tolerance takes in the shortening from the
            // averaged tip.
            EXPECT_NEAR(std::hypot(x - px, y - py), picture.width - 1 - e.offset_x, 2.0);
            double expected = needle_geometry::angle_of({n.table, n.table_entries}, e.x, e.y, value);
            // atan2 stays within half a turn either way while angle_of can run past it. Straight
            // up may be -1.571 against 4.712, and remainder turns that difference of a full circle
            // into 0. The limit of 0.015 radians is about 0.86 degrees, or 1.5 pixels at 100
            // pixels from the pivot.
            EXPECT_NEAR(std::remainder(std::atan2(y - py, x - px) - expected, 2 * std::numbers::pi), 0.0,
                        0.015)
                << "tip at (" << x << ", " << y << ")";
            // Cutting the coordinates to whole numbers gives the pixel that contains the tip,
            // since pixel x covers x to x + 1.
            EXPECT_TRUE(pixels::is_white(dial.at(int(x), int(y))))
                << "no white mark under the tip at (" << x << ", " << y << ")";
        }
    }
}

// Every pixel light by day (a white or yellow mark, a figure, a needle)
// keeps its light channels at night, on the dial alone and on each needle
// alone; and every dull dark pixel of the dial (the face, the bezel's
// shadows) goes to a third or less. (A turned needle's edges blend its lit
// colours with what lies under it, so they are left out of the faces.)
TEST_P(RoundGaugeDrawing, MarksAndNeedlesReadableOnTheDarkFaceAtNight) {
    simulation.set_variable(token::electrical_power, 1);
    gauge.run_frame();
    auto check = [&](const standin::Bitmaps& bitmaps, const std::string& what) {
        SCOPED_TRACE(what);
        const Pixels day{standin::render_gauge(gauge, bitmaps, {})};
        const Pixels night{standin::render_gauge(gauge, bitmaps, {1.0, true})};
        int marks = 0, faces = 0, dim_marks = 0, lit_faces = 0;
        for (int y = 0; y < day.height(); ++y)
            for (int x = 0; x < day.width(); ++x) {
                const Rgb d = day.at(x, y), n = night.at(x, y);
                if (pixels::is_white(d) || pixels::is_yellow(d)) {
                    ++marks;
                    dim_marks += (d.r > 200 && n.r < 120) || (d.g > 200 && n.g < 120) || (d.b > 200 && n.b < 120);
                } else if (pixels::is_dark(d) && std::max({d.r, d.g, d.b}) - std::min({d.r, d.g, d.b}) < 16) {
                    ++faces;
                    lit_faces += n.r + n.g + n.b > (d.r + d.g + d.b) / 3 + 12;
                }
            }
        EXPECT_GT(marks, 20);
        EXPECT_EQ(dim_marks, 0) << "of " << marks << " marks' pixels";
        return std::pair{faces, lit_faces};
    };
    standin::Bitmaps dial_only;
    const int32_t dial_id = gauge.elements()[0].record->bitmap;
    dial_only.add(dial_id, *all.decoded(dial_id));
    auto [faces, lit_faces] = check(dial_only, "the dial");
    EXPECT_GT(faces, 10000);
    EXPECT_EQ(lit_faces, 0) << "of " << faces << " dull dark pixels";
    for (auto& [id, needle] : needle_only) check(needle, "needle " + std::to_string(id));
}

// The module's name ends the test's name, which works because it holds only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Engine, RoundGaugeDrawing, ::testing::ValuesIn(GAUGES),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
