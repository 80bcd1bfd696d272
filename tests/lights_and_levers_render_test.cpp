// The annunciator, autopilot and throttle as the host draws them with their
// pictures, by day and at night: unlit legends invisible on the field, the
// lamp test lighting every legend in its colour, the power mask hiding them
// all; the autopilot's lamps lit only when their mode is; each lever's stem
// end over its slot's end at the lever's lowest value and at 1, and over the
// slot between.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gauges/annunciator/Tarvek_annunciator.h"
#include "gauges/autopilot/Tarvek_autopilot_S.h"
#include "gauges/throttle/Tarvek_ThrottlePanel.h"
#include "host/tokens.h"
#include "standin/render.h"
#include "tests/support/pixels.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Surface;

// A module in the stand-in host with the pictures the build drew for it.
class Drawn {
public:
    explicit Drawn(const char* name) : gauge(module_path(name), simulation) {
        EXPECT_TRUE(pictures.load_directory(standin::artwork_directory(module_path(name), name)));
    }
    void set(uint32_t id, double value) { simulation.set_variable(id, value); }
    Surface render(bool night = false) { return standin::render_gauge(gauge, pictures, {1.0, night}); }

    sim::State simulation;
    standin::Module gauge;
    standin::Bitmaps pictures;
};

// How many pixels of the box pass the test.
template <class Test> int count(cairo_surface_t* surface, const Box& box, Test test) {
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) n += test(pixels::at(surface, x, y));
    return n;
}

Box box_of(const annunciator::Legend& legend) {
    return {legend.position.x, legend.position.y, legend.size.width, legend.size.height};
}

bool in_lamp_colour(annunciator::Lamp lamp, Rgb c) {
    switch (lamp) {
    case annunciator::Lamp::red: return pixels::is_red(c);
    case annunciator::Lamp::yellow: return pixels::is_yellow(c);
    case annunciator::Lamp::green: return c.g > 180 && c.r < 120 && c.b < 140;
    case annunciator::Lamp::blue: return c.b > 200 && c.r < 130 && c.g < 190;
    case annunciator::Lamp::white: return pixels::is_white(c);
    }
    return false;
}

class AnnunciatorDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing lit: generators and engines running, oil warm and at
        // pressure, tanks and bus full, hydraulics.
        for (auto [id, value] : {std::pair{token::electrical_power, 1.0}, {token::generator_1, 1.0}, {token::generator_2, 1.0}, {token::engine_running_1, 1.0}, {token::engine_running_2, 1.0}, {token::oil_temperature_1, 600.0},
                                 {token::oil_temperature_2, 600.0}, {token::oil_pressure_1, 8640.0}, {token::oil_pressure_2, 8640.0}, {token::fuel_centre, 50.0}, {token::fuel_left, 50.0}, {token::fuel_right, 50.0},
                                 {token::hydraulics, 1.0}, {token::bus_volts_warning, 28.0}})
            panel.set(id, value);
        panel.gauge.run_frame();
    }
    void lamp_test() {
        ASSERT_EQ(panel.gauge.click(120, 70), 1);
        panel.gauge.run_frame();
    }
    Drawn panel{"Tarvek_annunciator"};
};

// By day and at night: at night the unlit legend's glass (bright, as every
// legend is) goes as dark as the field around it.
TEST_F(AnnunciatorDrawing, AnUnlitLegendCannotBeSeenOnTheField) {
    const DecodedBitmap& face = *panel.pictures.decoded(annunciator::PANEL_FACE);
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "at night" : "by day");
        Surface frame = panel.render(night);
        for (const annunciator::Legend* legend : annunciator::LEGENDS) {
            const Box box = box_of(*legend);
            for (int y = box.y; y < box.y + box.height; ++y)
                for (int x = box.x; x < box.x + box.width; ++x)
                    ASSERT_TRUE(pixels::close(pixels::at(frame.get(), x, y),
                                              standin::lit(pixels::at(face, x, y), standin::light_of(night, false)), 9))
                        << legend->words << " shows at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(AnnunciatorDrawing, TheLampTestLightsEveryLegendInItsColour) {
    lamp_test();
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "at night" : "by day");
        Surface frame = panel.render(night);
        for (const annunciator::Legend* legend : annunciator::LEGENDS) {
            const Box box = box_of(*legend);
            const int words = count(frame.get(), box, [&](Rgb c) { return in_lamp_colour(legend->lamp, c); });
            EXPECT_GE(words, 4) << legend->words << " is not lit in its colour";
        }
    }
}

TEST_F(AnnunciatorDrawing, ThePowerMaskHidesEveryLegend) {
    lamp_test();
    panel.set(769, 0);
    panel.gauge.run_frame();
    Surface frame = panel.render();
    EXPECT_EQ(count(frame.get(), annunciator::FIELD, pixels::is_lit), 0);
    panel.set(769, 1);
    panel.gauge.run_frame();
    frame = panel.render();
    EXPECT_GT(count(frame.get(), annunciator::FIELD, pixels::is_lit), 1000) << "lit again with the power";
}

bool lamp_green(Rgb c) { return c.g > 200 && c.r < 150 && c.b < 160; }
// A button's label as it shows: white by day, backlit at night.
bool label_shows(Rgb c, bool night) { return night ? c.r > 150 && c.g > 150 && c.b > 150 : pixels::is_white(c); }

// By day and at night: a lit lamp keeps its green at night, an unlit one
// shows none.
TEST(AutopilotDrawing, ButtonsLightOnlyWithTheirModeAndPower) {
    Drawn panel{"Tarvek_autopilot_S"};
    const uint32_t modes[] = {
        token::flight_director, token::autopilot, token::airspeed_hold, token::heading_hold, token::nav_hold,
        token::approach_hold, token::back_course_hold, token::altitude_hold, token::wing_leveler, token::yaw_damper}; // the buttons in chain order
    for (double power : {1.0, 0.0})
        for (double mode : {0.0, 1.0})
            for (bool night : {false, true}) {
                SCOPED_TRACE(testing::Message() << "power " << power << ", modes " << mode << (night ? ", at night" : ", by day"));
                panel.set(769, power);
                for (uint32_t token : modes) panel.set(token, mode);
                panel.gauge.run_frame();
                Surface frame = panel.render(night);
                for (const autopilot::Button* button : autopilot::BUTTONS) {
                    const Box box{button->position.x, button->position.y, autopilot::BUTTON_SIZE.width,
                                  autopilot::BUTTON_SIZE.height};
                    EXPECT_EQ(count(frame.get(), box, lamp_green) > 0, power == 1.0 && mode == 1.0) << button->label;
                    EXPECT_GT(count(frame.get(), box, [&](Rgb c) { return label_shows(c, night) || lamp_green(c); }), 0)
                        << button->label << ": its label shows";
                }
            }
}

// The face's pixel where a lever's stem ends at a lever value: the slider's
// position and scale from the module's own record, the stem's row and slot
// column from the lever's picture.
TEST(ThrottleDrawing, StemEndsRideTheirSlotsFromEndToEnd) {
    Drawn quadrant{"Tarvek_ThrottlePanel"};
    const DecodedBitmap& face = *quadrant.pictures.decoded(throttle::PANEL_FACE);
    auto groove = [](Rgb c) { return c.r + c.g + c.b < 60; };
    for (std::size_t i = 0; i < std::size(throttle::LEVERS); ++i) {
        const throttle::Lever& lever = *throttle::LEVERS[i];
        const auto& slider = *reinterpret_cast<const SliderElement*>(quadrant.gauge.elements()[1 + i].record);
        ASSERT_EQ(slider.head.header.bitmap, lever.bitmap);
        const int x = slider.head.header.x + lever.slot;
        auto stem_end = [&](double value) {
            return int(std::floor(slider.head.header.y + lever.stem_row + 0.5 + value * slider.y_scale));
        };
        for (double value : {lever.lowest, 0.0, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << "lever " << lever.bitmap << " at " << value);
            EXPECT_TRUE(groove(pixels::at(face, x, stem_end(value)))) << "the stem's end is off its slot";
        }
        EXPECT_FALSE(groove(pixels::at(face, x, stem_end(1.0) - 7))) << lever.bitmap << ": the slot goes on above 1";
        EXPECT_FALSE(groove(pixels::at(face, x, stem_end(lever.lowest) + 7)))
            << lever.bitmap << ": the slot goes on below its lowest value";
    }
}

} // namespace
