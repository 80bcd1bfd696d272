// The shipped panel flying in the simulation, as a pilot uses it: both power
// levers dragged to full spool both engines up over the following seconds;
// the autopilot's heading arrow moves the HSI's heading bug; the lamp-test
// click lights every legend of the annunciator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <unistd.h>

#include <fstream>

#include "host/tokens.h"
#include "sim/model.h"
#include "sim/simulation.h"
#include "panel/panel.h"
#include "tests/support/panel_points.h"
#include "tests/support/sound_library.h"
#include "tests/support/udp.h"
#include "tests/support/test_paths.h"

namespace {

using panel::Panel;

// Drives the shipped panel and the simulation together over one shared state: clicks and drags go
// in at panel pixels, and results are read back from the gauge modules' elements. Each run_frame
// calls the frame hook, which advances the flight by that frame's seconds. A test therefore acts,
// runs frames, and only then reads. The last test builds the same arrangement by hand, with a
// received packet as the source of the values.
class FlyingPanel : public WithSoundLibrary {
protected:
    FlyingPanel()
        : panel(panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                {{GAUGE_MODULE_DIR}, ".so"}),
          view(panel.view()) {
        panel.set_frame_hook([this](double seconds) { flight.advance(seconds); });
        panel.run_frame();
    }

    Point on_panel(const char* module, Point at) const { return points.on_panel(module, at); }
    const standin::Module& module_of(const char* name) const { return points.module(name); }

    void fly(double seconds) {
        // Rounds to the nearest whole frame, so a quotient that falls just short of an integer
        // does not lose one.
        for (int frames = static_cast<int>(std::lround(seconds / Panel::FRAME_SECONDS)); frames > 0; --frames)
            panel.run_frame();
    }

    // The order of these members matters: flight and panel are constructed with state, view comes
    // from panel, and points from view.
    sim::State state;
    sim::Simulation flight{state, {.start = sim::Model::Start::ground_idle}}; // answers the panel's key events
    Panel panel;
    panel::PanelView view;
    PanelPoints points{view};
};

TEST_F(FlyingPanel, PowerLeversToFullSpoolBothEnginesUp) {
    const standin::Module& rpm = module_of("Tarvek_EngRPM");
    auto needles = [&] { return std::pair{rpm.elements()[1].values[0], rpm.elements()[2].values[0]}; };
    auto [idle1, idle2] = needles();

    // The power pair's middle area moves both levers; above the quadrant is full.
    Point start = on_panel("Tarvek_ThrottlePanel", {69, 200});
    // The negative y lies above the module's own top edge, so the drag ends outside the gauge it
    // began in.
    Point full = on_panel("Tarvek_ThrottlePanel", {69, -20});
    const MousePosition steps[] = {{start.x, start.y - 60}, {full.x, full.y}};
    EXPECT_EQ(panel.drag(view, {start.x, start.y}, steps), 2);

    double last1 = idle1, last2 = idle2;
    // The waits add up: the readings fall 1, 3 and 7 seconds after the drag, and each must exceed
    // the one before.
    for (double seconds : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << "after " << seconds << " more seconds");
        fly(seconds);
        auto [now1, now2] = needles();
        EXPECT_GT(now1, last1);
        EXPECT_GT(now2, last2);
        EXPECT_NEAR(now1, now2, 1.0) << "both engines alike";
        last1 = now1, last2 = now2;
    }
    EXPECT_GT(last1, idle1 + 1000.0) << "from " << idle1;
}

TEST_F(FlyingPanel, TheHeadingArrowMovesTheHeadingBug) {
    const standin::Module& hsi = module_of("Tarvek_GG_HSI");
    // Finds the bug by its bitmap number, not its index. A missing bug fails the test without
    // stopping it, since a fatal assertion cannot be used in a lambda that returns a value.
    auto bug = [&] {
        for (const standin::ElementView& e : hsi.elements())
            if (e.record->bitmap == 5120) return e.values[0];
        ADD_FAILURE() << "no heading bug";
        return 0.0;
    };
    const double target = state.variable(token::heading_target);
    const double before = bug();
    Point raise = on_panel("Tarvek_autopilot_S", {96, 38});
    EXPECT_EQ(panel.click(view, raise.x, raise.y), 1);
    panel.run_frame();
    // The target wraps at north: 359 + 1 gives 0, not 360.
    EXPECT_EQ(state.variable(token::heading_target), std::fmod(target + 1.0, 360.0));
    // The remainder takes the short way round: from 359 to 0 the difference is -359, which becomes
    // 1.
    EXPECT_NEAR(std::remainder(bug() - before, 360.0), 1.0, 1e-9) << "one degree on";
}

TEST_F(FlyingPanel, TheLampTestLightsEveryLegend) {
    const standin::Module& annunciator = module_of("Tarvek_annunciator");
    // The 38 legends and the power mask (lit while the panel has power).
    int icons = 0;
    for (const standin::ElementView& e : annunciator.elements()) icons += e.kind() == ELEMENT_ICON;
    // Fatal because the last check compares against this count; with no icons at all it would pass
    // on 0 == 0.
    ASSERT_EQ(icons, 39);
    auto lit = [&] {
        int count = 0;
        for (const standin::ElementView& e : annunciator.elements())
            if (e.kind() == ELEMENT_ICON && e.values[0] == 1.0 && !e.hidden()) ++count;
        return count;
    };
    const int lit_before = lit();
    Point anywhere = on_panel("Tarvek_annunciator", {125, 72});
    EXPECT_EQ(panel.click(view, anywhere.x, anywhere.y), 1);
    panel.run_frame();
    EXPECT_EQ(lit(), icons) << "every legend, not only the " << lit_before << " lit before";
}

// The whole panel flown from FlightGear's packets (one of the real ones the
// fixture keeps): the readouts and the RPM needle show FlightGear's values,
// not the model's.
TEST(PanelFromFlightGear, ShowsFlightGearsValues) {
    InstalledSoundLibrary sound;
    std::ifstream capture(std::string(GAUGE_SOURCE_DIR) + "/tests/fixtures/flightgear/capture.txt");
    std::string packet;
    // The last line that does not start with # wins; getline strips the newline, so it is put
    // back.
    for (std::string line; std::getline(capture, line);)
        if (!line.starts_with('#')) packet = line + "\n";
    sim::State state;
    sim::flightgear::LinkOptions link;
    // Port 0 lets the system pick a free port, which is read back below for sending.
    link.port = 0;
    link.property_port = 9;
    sim::Simulation simulation(state, {.start = sim::Model::Start::cruise, .flightgear = link});
    Panel panel(panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                {{GAUGE_MODULE_DIR}, ".so"});
    panel.set_frame_hook([&](double seconds) { simulation.advance(seconds); });
    panel::PanelView view = panel.view();
    PanelPoints points(view);
    ASSERT_TRUE(send_udp(simulation.flightgear()->port(), packet));
    // UDP delivery is not synchronous with the send, so the packet gets 10 ms to arrive before the
    // frames run.
    usleep(10000);
    for (int i = 0; i < 3; ++i) panel.run_frame();
    // Three frames ran, yet the single packet must count once.
    EXPECT_EQ(simulation.flightgear()->counts().applied, 1u);
    EXPECT_NEAR(points.module("Tarvek_EngRPM").elements()[1].values[0], 1982.3, 0.1);
    // Compared as text, so the leading blank and the zero padding must match too.
    EXPECT_EQ(points.module("Tarvek_GG_Altimeter").elements()[4].text, " 02713");
    EXPECT_EQ(points.module("Tarvek_GG_Airspeed").elements()[2].text, "080");
    EXPECT_EQ(points.module("Tarvek_GG_HSI").elements()[8].text, "046");
}

} // namespace
