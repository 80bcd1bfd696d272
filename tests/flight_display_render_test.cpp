// The flight display as the host draws it, read back pixel by pixel: the
// tapes carry their ticks and numbers where the window's centre line reads
// the value (every number on the index when the value is a numbered one),
// the horizon line turns and shifts about its centre point as the pitch and
// bank say, the bank pointer's tip points at the scale's mark of its value,
// and the vertical-speed bars end at the scale's mark of theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/needle_geometry.h"
#include "gauges/flight_display/Tarvek_GG_Altimeter.h"
#include "gauges/flight_display/Tarvek_GG_Attitude.h"
#include "host/tokens.h"
#include "standin/render.h"
#include "tests/support/pixels.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Surface;

constexpr double CENTRE_LINE = 225.5; // gauge rows, the middle of row 225

struct Pixels {
    Surface surface;
    Rgb at(int x, int y) const { return pixels::at(surface.get(), x, y); }
    int width() const { return cairo_image_surface_get_width(surface.get()); }
};

// A picture as the build drew it.
struct Picture {
    const DecodedBitmap& bitmap;
    Rgb at(int x, int y) const { return pixels::at(bitmap, x, y); }
};

// How much of a white mark a pixel holds over the darker colours around it.
double whiteness(Rgb c) { return std::max(0, std::min({c.r, c.g, c.b}) - 60) / 182.0; }

// The middle (Cairo y) of the white ink in columns [x0, x1] and rows
// [y0, y1], weighted by whiteness; NaN where there is none.
template <class Picture> double ink_row(const Picture& picture, int x0, int x1, int y0, int y1) {
    double sum = 0, weight = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double w = whiteness(picture.at(x, y));
            sum += w * (y + 0.5);
            weight += w;
        }
    return weight > 0.5 ? sum / weight : std::nan("");
}

// A gauge and the pictures the build drew for it, drawn with only some of
// them over a transparent background of the gauge's size.
class Drawn {
public:
    explicit Drawn(const char* module) : gauge(module_path(module), simulation) {
        EXPECT_TRUE(all.load_directory(standin::artwork_directory(module_path(module), gauge.name())));
    }

    Pixels draw_only(std::initializer_list<int32_t> ids) const {
        standin::Bitmaps some;
        const DecodedBitmap& background = *all.decoded(gauge.elements()[0].record->bitmap);
        some.add(gauge.elements()[0].record->bitmap,
                 {background.width, background.height, 8, std::vector<Rgb>(background.pixels.size(), Rgb{0, 0, 0})});
        for (int32_t id : ids) some.add(id, *all.decoded(id));
        return {standin::render_gauge(gauge, some, {})};
    }

    sim::State simulation;
    standin::Module gauge;
    standin::Bitmaps all;
};

// ---- tapes -------------------------------------------------------------------

struct Tape {
    const char* module;
    uint32_t token;
    std::vector<double> values;
    int32_t picture;              // the tape; its mask, with the index pointer, is the next number
    double pixels_per_unit;       // (picture height - window height) / range span
    double tick, label;           // steps of the ticks and of the numbers
    double lowest, highest;       // the numbered ends
    int tick_x0, tick_x1;         // gauge columns crossed by every tick
    int label_x0, label_x1;       // gauge columns of the numbers
    int pointer_tip_x;            // the index pointer's tip column
};

std::ostream& operator<<(std::ostream& out, const Tape& tape) { return out << tape.module; }

const Tape TAPES[] = {
    {"Tarvek_GG_Altimeter", 74, {0, 1000, 12300, 41000, -1000, 70000}, 256, 18057.0 / 71770.0, 100, 200, -2000,
     70600, 1, 4, 30, 72, 7},
    {"Tarvek_GG_Airspeed", 61, {0, 95, 140, 250, 640}, 4608, 1703.0 / 668.0, 10, 20, 0, 700, 82, 84, 31, 56, 78},
};

class TapeDrawing : public ::testing::TestWithParam<Tape> {};

TEST_P(TapeDrawing, CentreLineReadsTheValue) {
    const Tape& tape = GetParam();
    Drawn drawn(tape.module);
    drawn.simulation.set_variable(token::electrical_power, 1);
    for (double value : tape.values) {
        SCOPED_TRACE(testing::Message() << "at " << value);
        drawn.simulation.set_variable(tape.token, value);
        drawn.gauge.run_frame();
        const Pixels frame = drawn.draw_only({tape.picture, tape.picture + 1});
        for (double mark = std::ceil((value - 3 * tape.label) / tape.tick) * tape.tick;
             mark <= value + 3 * tape.label; mark += tape.tick) {
            const double expected = CENTRE_LINE + (value - mark) * tape.pixels_per_unit;
            if (mark < tape.lowest || mark > tape.highest || expected < 95 || expected > 356) continue;
            SCOPED_TRACE(testing::Message() << "mark " << mark);
            const int y = static_cast<int>(expected);
            EXPECT_NEAR(ink_row(frame, tape.tick_x0, tape.tick_x1, y - 6, y + 6), expected, 1.0) << "tick";
            if (std::fmod(mark, tape.label) == 0.0) {
                EXPECT_NEAR(ink_row(frame, tape.label_x0, tape.label_x1, y - 10, y + 10), expected, 1.5) << "number";
            }
        }
        // A number on the index exactly when the value is a numbered one.
        const bool numbered = std::fmod(value, tape.label) == 0.0;
        const double on_index = ink_row(frame, tape.label_x0, tape.label_x1, 222, 229);
        EXPECT_EQ(!std::isnan(on_index), numbered) << "number on the index";

        // The index pointer: yellow by its tip on the centre line's row only.
        const int by_tip = tape.pointer_tip_x + (tape.pointer_tip_x < 40 ? 4 : -4);
        EXPECT_TRUE(pixels::is_yellow(frame.at(by_tip, 225)));
        EXPECT_FALSE(pixels::is_yellow(frame.at(by_tip, 220)));
        EXPECT_FALSE(pixels::is_yellow(frame.at(by_tip, 231)));
    }
}

INSTANTIATE_TEST_SUITE_P(Display, TapeDrawing, ::testing::ValuesIn(TAPES),
                         [](const auto& info) { return std::string(info.param.module); });

// ---- the attitude indicator ----------------------------------------------------

// Where the horizon turns about: its texture's centre point on the gauge.
constexpr double HORIZON_X = attitude::HORIZON_CENTRE.x, HORIZON_Y = attitude::HORIZON_CENTRE.y;

TEST(AttitudeDrawing, HorizonLineShiftsWithPitchAndTurnsWithBank) {
    Drawn drawn("Tarvek_GG_Attitude");
    drawn.simulation.set_variable(token::electrical_power, 1);
    struct Case {
        double pitch, bank;
    };
    for (Case c : {Case{0, 0}, Case{10, 0}, Case{-10, 0}, Case{0, 30}, Case{0, -20}, Case{5, 20}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " bank " << c.bank);
        drawn.simulation.set_variable(token::pitch, c.pitch);
        drawn.simulation.set_variable(token::bank, c.bank);
        drawn.gauge.run_frame();
        const Pixels frame = drawn.draw_only({attitude::HORIZON, attitude::HORIZON + 1});
        // 5.2 pixels per degree of pitch down the texture's own y, which a
        // positive bank turns clockwise on screen.
        const double turn = c.bank * std::numbers::pi / 180.0;
        for (int x : {20, 40, 190, 210}) {
            const double along = x + 0.5 - HORIZON_X;
            const double expected = HORIZON_Y + along * std::tan(turn) + 5.2 * c.pitch / std::cos(turn);
            const int y = static_cast<int>(expected);
            EXPECT_NEAR(ink_row(frame, x, x, y - 8, y + 8), expected, 0.8) << "column " << x;
            Rgb sky = frame.at(x, y - 12), ground = frame.at(x, y + 12);
            EXPECT_GT(sky.b, sky.r) << "sky above at column " << x;
            EXPECT_GT(ground.r, ground.b) << "ground below at column " << x;
        }
    }
}

// The pointer's tip at every value the scale marks (the index at 0), with
// the scale's white mark beyond it, outside the arc; no mark half way between.
TEST(AttitudeDrawing, BankPointerPointsAtItsMark) {
    using namespace attitude;
    Drawn drawn("Tarvek_GG_Attitude");
    const Picture overlay{*drawn.all.decoded(OVERLAY)};
    const double px = BANK_POINTER_POSITION.x + 0.5, py = BANK_POINTER_POSITION.y + 0.5;
    auto angle_of = [](double bank) {
        return needle_geometry::angle_of(BANK_TABLE, BANK_POINTER_POSITION.x, BANK_POINTER_POSITION.y, bank);
    };
    // White samples of the overlay along a ray, between two radii.
    auto white_along = [&](double angle, double from, double to) {
        int white = 0;
        for (double r = from; r <= to; r += 0.5)
            white += pixels::is_white(overlay.at(static_cast<int>(px + r * std::cos(angle)),
                                                 static_cast<int>(py + r * std::sin(angle))));
        return white;
    };

    std::vector<double> banks{0.0};
    for (double mark : BANK_MARKS) banks.insert(banks.end(), {mark, -mark});
    drawn.simulation.set_variable(token::electrical_power, 1);
    for (double bank : banks) {
        SCOPED_TRACE(testing::Message() << "bank " << bank);
        drawn.simulation.set_variable(token::bank, bank);
        drawn.gauge.run_frame();
        const Pixels frame = drawn.draw_only({BANK_POINTER});
        // The tip: the middle of the lit pixels within 2.5 pixels of the
        // farthest, in the window (the height readout shows above it).
        std::vector<std::array<double, 3>> lit; // distance, x, y
        double farthest = 0;
        for (int y = screen::WINDOW_TOP; y < 240; ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (pixels::is_lit(frame.at(x, y))) {
                    lit.push_back({std::hypot(x + 0.5 - px, y + 0.5 - py), x + 0.5, y + 0.5});
                    farthest = std::max(farthest, lit.back()[0]);
                }
        double sum_x = 0, sum_y = 0;
        int n = 0;
        for (auto [d, x, y] : lit)
            if (d >= farthest - 2.5) sum_x += x, sum_y += y, ++n;
        ASSERT_GT(n, 0);
        const double tip = std::atan2(sum_y / n - py, sum_x / n - px);
        EXPECT_NEAR(std::remainder(tip - angle_of(bank), 2 * std::numbers::pi), 0.0, 0.015);
        EXPECT_GE(white_along(tip, 125.5, 129.5), 5) << "the mark beyond the tip at " << farthest;
    }
    for (double between : {5.0, 15.0, 25.0, 37.5, 52.5})
        for (double bank : {between, -between}) EXPECT_EQ(white_along(angle_of(bank), 126, 136), 0) << bank;
}

// ---- vertical speed --------------------------------------------------------------

TEST(AltimeterDrawing, VerticalSpeedBarEndsAtTheMarkOfItsValue) {
    using namespace altimeter;
    Drawn drawn("Tarvek_GG_Altimeter");
    const DecodedBitmap& scale = *drawn.all.decoded(VS_SCALE);
    const int bar_x = CLIMB_BAR.position.x + 2;
    const int mark_x = 89 - VS_SCALE_POSITION.x; // the marks' column, right of the bars
    drawn.simulation.set_variable(token::electrical_power, 1);
    for (double fpm : {500.0, 1000.0, 2000.0, 3000.0, -500.0, -1000.0, -2000.0, -3000.0}) {
        SCOPED_TRACE(testing::Message() << fpm << " feet a minute");
        drawn.simulation.set_variable(token::vertical_speed, fpm / 60.0);
        drawn.gauge.run_frame();
        ASSERT_EQ(drawn.gauge.elements()[fpm > 0 ? 10 : 11].values[1], fpm);
        const Pixels frame = drawn.draw_only({CLIMB_BAR.bitmap, CLIMB_BAR.bitmap + 1, DESCENT_BAR.bitmap,
                                              DESCENT_BAR.bitmap + 1});
        // The white length of the bar, to a fraction of a pixel, from its base.
        std::vector<int> white;
        for (int y = CLIMB_BAR.position.y; y < DESCENT_BAR.position.y + BAR_WINDOW.height; ++y)
            white.push_back(std::min({frame.at(bar_x, y).r, frame.at(bar_x, y).g, frame.at(bar_x, y).b}));
        const double full = *std::max_element(white.begin(), white.end());
        double length = 0;
        for (int w : white) length += w / full;
        // The climb bar grows up from row 227, the descent bar down from row
        // 226, 1 pixel per 24 feet a minute.
        const double end = fpm > 0 ? 228.0 - length : 226.0 + length;
        EXPECT_NEAR(end, (fpm > 0 ? 228.0 : 226.0) - fpm / 24.0, 0.5);
        const int y = static_cast<int>(end) - VS_SCALE_POSITION.y;
        const double mark = ink_row(Picture{scale}, mark_x, mark_x + 2, y - 6, y + 6) + VS_SCALE_POSITION.y;
        EXPECT_NEAR(mark, end, 0.8) << "the scale's mark where the bar ends";
    }
}

} // namespace
