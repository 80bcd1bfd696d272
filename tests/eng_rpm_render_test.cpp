// The engine RPM gauge as the host draws it: at every 500 RPM each needle's
// tip lands on the dial's mark for that value (needle and marks share one
// mapping; this looks at the pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>
#include <numbers>

#include "gauges/engine/Tarvek_EngRPM.h"
#include "standin/needle_angle.h"
#include "standin/render.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Surface;

// Reads a drawn surface at 4 bytes a pixel. Rows are found by the stride, which may exceed 4 times
// the width. Coordinates aren't checked against the surface.
struct Pixels {
    Surface surface;
    Rgb at(int x, int y) const {
        // Cairo may hold drawing back, so the surface is flushed before its memory is read
        // directly.
        cairo_surface_flush(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        uint32_t p;
        std::memcpy(&p, cairo_image_surface_get_data(surface.get()) + y * stride + 4 * x, 4);
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7 of the native 32-bit
        // word; the top byte is dropped.
        return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }
    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
};

// White needs blue above 200 and yellow needs it below 100, so no colour passes both tests and the
// needles can't be mistaken for each other.
bool whitish(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool yellowish(Rgb c) { return c.r > 180 && c.g > 140 && c.b < 100; }

class EngRpmDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(all.load_directory(standin::artwork_directory(path, gauge.name())));
        const DecodedBitmap& picture = *all.decoded(eng_rpm::DIAL);
        DecodedBitmap transparent{picture.width, picture.height, 8,
                                  std::vector<Rgb>(picture.pixels.size(), Rgb{0, 0, 0})};
        standin::Bitmaps dial_only;
        dial_only.add(eng_rpm::DIAL, picture);
        // Only the dial's picture is handed over, so no needle can pass for a white mark when the
        // test looks under a tip.
        dial = Pixels{standin::render_gauge(gauge, dial_only, {})};
        // Each needle alone over a transparent dial of the same size.
        for (int32_t id : {eng_rpm::LEFT_NEEDLE, eng_rpm::RIGHT_NEEDLE}) {
            needle_only[id].add(eng_rpm::DIAL, transparent);
            needle_only[id].add(id, *all.decoded(id));
        }
    }

    // The needle's tip: the middle of its drawn pixels within 2.5 pixels of
    // the farthest one from the pivot.
    std::pair<double, double> tip(const Pixels& frame) {
        // A pixel covers a whole square, so its centre lies half a pixel in. Pivot and pixels both
        // get the 0.5, or the angles would be skewed.
        const double px = eng_rpm::NEEDLE_POSITION.x + 0.5, py = eng_rpm::NEEDLE_POSITION.y + 0.5;
        std::vector<std::tuple<double, double, double>> drawn; // distance, x, y
        double farthest = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                Rgb c = frame.at(x, y);
                // The channels add up as int, so the sum can't wrap at 255. Pixels darker than 150
                // in total count as background.
                if (c.r + c.g + c.b < 150) continue;
                double d = std::hypot(x + 0.5 - px, y + 0.5 - py);
                drawn.emplace_back(d, x + 0.5, y + 0.5);
                farthest = std::max(farthest, d);
            }
        double sum_x = 0, sum_y = 0;
        int n = 0;
        // The average smooths the blunt, antialiased end to a fraction of a pixel. The farthest
        // pixel is within its own limit, so one drawn pixel is enough to make n positive.
        for (auto [d, x, y] : drawn)
            if (d >= farthest - 2.5) sum_x += x, sum_y += y, ++n;
        return {sum_x / n, sum_y / n};
    }

    // Members are built in this order, and the gauge needs both the path and the simulation.
    const std::string path = module_path("Tarvek_EngRPM");
    standin::Simulation simulation;
    standin::Module gauge{path, simulation};
    standin::Bitmaps all;
    std::map<int32_t, standin::Bitmaps> needle_only;
    Pixels dial{Surface(nullptr, cairo_surface_destroy)};
};

TEST_F(EngRpmDrawing, NeedleTipsLandOnTheirMarks) {
    const double px = eng_rpm::NEEDLE_POSITION.x + 0.5, py = eng_rpm::NEEDLE_POSITION.y + 0.5;
    for (double rpm = 0; rpm <= 4000; rpm += 500) {
        SCOPED_TRACE(rpm);
        // Each needle in turn, the other one out of its way.
        double away = rpm < 2000 ? 4000 : 0;
        // The other engine is held at the far end of the scale: at 1500 it waits at 4000, at 2000
        // it waits at 0.
        for (bool left : {true, false}) {
            // With this token at 0 both needles would rest at 0 whatever the speeds.
            simulation.set_variable(769, 1);
            simulation.set_variable(390, left ? rpm : away);
            simulation.set_variable(429, left ? away : rpm);
            gauge.run_frame();
            int32_t needle = left ? eng_rpm::LEFT_NEEDLE : eng_rpm::RIGHT_NEEDLE;
            Pixels frame{standin::render_gauge(gauge, needle_only[needle], {})};
            auto [x, y] = tip(frame);
            // Steps 4 pixels back from the tip towards the pivot, onto the shaft, where the colour
            // is full. The colour tells whether the token moved its own engine's needle.
            Rgb shaft = frame.at(int(x - 4 * std::cos(std::atan2(y - py, x - px))),
                                 int(y - 4 * std::sin(std::atan2(y - py, x - px))));
            EXPECT_TRUE(left ? yellowish(shaft) : whitish(shaft)) << "the needle of that engine";

            EXPECT_NEAR(std::hypot(x - px, y - py), round_gauge::LR_NEEDLE_TIP_DISTANCE, 2.0);
            double angle = std::atan2(y - py, x - px);
            double expected = needle_geometry::angle_of(eng_rpm::SCALE, eng_rpm::NEEDLE_POSITION.x,
                                                        eng_rpm::NEEDLE_POSITION.y, rpm);
            // The remainder folds the difference into -pi to pi, so angles on both sides of the
            // cut agree: 3.14 and -3.14 differ by 6.28, which folds to about -0.003.
            EXPECT_NEAR(std::remainder(angle - expected, 2 * std::numbers::pi), 0.0, 0.015)
                << (left ? "yellow" : "white") << " tip at (" << x << ", " << y << ")";
            EXPECT_TRUE(whitish(dial.at(int(x), int(y))))
                << "the dial has its mark under the " << (left ? "yellow" : "white") << " tip";
        }
    }
}

} // namespace
