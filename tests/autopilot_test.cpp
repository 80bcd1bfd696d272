// The autopilot panel: lamps showing their mode tokens as they come, the
// power gate (token 769 truncated), the six readouts with their formats on
// the single-precision value and the two VSI readouts' conditions, and the
// twenty mouse areas at their edges, each sending its one key event with the
// value 0 (repeated while held where it should), with the panel dark or not.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/box_edges.h"
#include "tests/support/test_paths.h"

namespace {

using sim::KeyEvent;
using standin::Module;
using Tokens = std::vector<std::pair<uint32_t, double>>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<uint32_t> REFRESH_ORDER = {
    token::flight_director, token::autopilot, token::electrical_power, token::airspeed_hold, token::heading_hold,
    token::nav_hold, token::approach_hold, token::back_course_hold, token::altitude_hold, token::wing_leveler,
    token::yaw_damper, token::airspeed_target, token::heading_target, token::altitude_target,
    token::vertical_speed_target, token::course};

// The button lamps in chain order (elements 2 to 11) and their mode tokens.
struct ButtonLamp {
    const char* name;
    uint32_t mode;
};
const ButtonLamp LAMPS[] = {{"FD", 792},  {"AP", 103},  {"IAS", 115}, {"HDG", 106}, {"NAV", 105},
                            {"APR", 112}, {"REV", 113}, {"ALT", 108}, {"LVL", 104}, {"YD", 114}};
constexpr std::size_t READOUTS = 6; // elements 12 to 17: IAS, HDG, NAV, ALT, VSI climb, VSI descent

class Autopilot : public ::testing::Test {
protected:
    void set(const Tokens& tokens) {
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
    }
    const standin::ElementView& lamp(std::size_t i) const { return gauge.elements()[1 + i]; }
    const standin::ElementView& readout(std::size_t i) const { return gauge.elements()[1 + std::size(LAMPS) + i]; }

    sim::State simulation;
    Module gauge{module_path("Tarvek_autopilot_S"), simulation};
};

TEST_F(Autopilot, EachLampShowsItsOwnMode) {
    set({{token::electrical_power, 1}});
    for (std::size_t lit = 0; lit < std::size(LAMPS); ++lit) {
        SCOPED_TRACE(LAMPS[lit].name);
        for (const ButtonLamp& button : LAMPS) simulation.set_variable(button.mode, 0.0);
        simulation.set_variable(LAMPS[lit].mode, 1.0);
        gauge.run_frame();
        for (std::size_t i = 0; i < std::size(LAMPS); ++i) {
            EXPECT_EQ(lamp(i).values[0], i == lit ? 1.0 : 0.0) << LAMPS[i].name;
            EXPECT_EQ(lamp(i).flags(), IMAGE_FLAGS_AT_LOAD) << "shown, never bright";
        }
    }
}

TEST_F(Autopilot, LampValuesReachTheIconUnchanged) {
    set({{token::electrical_power, 1}});
    for (double mode : {0.0, 1.0, 0.5, 2.0, -1.0, -0.0}) {
        SCOPED_TRACE(mode);
        set({{token::heading_hold, mode}});
        gauge.run_frame();
        EXPECT_EQ(lamp(3).values[0], mode);
    }
}

// Token 769 truncated toward zero: its integer part, negative ones included,
// powers the panel; dark, only the face is drawn.
struct PowerCase {
    double token;
    bool powered;
};

TEST_F(Autopilot, ThePowerFlagGatesEveryElement) {
    const PowerCase cases[] = {{1.0, true},  {0.9, false}, {0.0, false}, {-0.5, false}, {-1.0, true},
                               {1.7, true},  {1e12, true}, {NaN, false}};
    set({{token::airspeed_target, 120}, {token::heading_target, 90}, {token::course, 45}, {token::altitude_target, 3000}, {token::vertical_speed_target, 0}, {token::altitude_hold, 1}});
    for (const PowerCase& power : cases) {
        SCOPED_TRACE(power.token);
        set({{token::electrical_power, power.token}});
        gauge.run_frame();
        EXPECT_FALSE(gauge.elements()[0].hidden());
        for (std::size_t i = 0; i < std::size(LAMPS); ++i) EXPECT_EQ(lamp(i).hidden(), !power.powered) << LAMPS[i].name;
        for (std::size_t i = 0; i < READOUTS - 1; ++i) EXPECT_EQ(readout(i).hidden(), !power.powered) << "readout " << i;
        EXPECT_TRUE(readout(5).hidden()) << "no descent at 0";
        EXPECT_EQ(readout(0).text, "120") << "the text is written dark or not";
    }
}

// The five targets, then each readout's text and whether it shows.
struct ReadoutCase {
    const char* name;
    double airspeed, heading, course, altitude, vertical_speed;
    std::vector<std::string> texts;
    std::vector<bool> shown;
};

const ReadoutCase READOUT_CASES[] = {
    {"the examples", 95, 5, 270, 9500, 700,
     {"095", "005", "270", "ALT 09500", "VSI 00700", "VSI000700"}, {true, true, true, true, true, false}},
    {"zero climb: one blank after VSI", 0, 0, 0, 0, 0,
     {"000", "000", "000", "ALT 00000", "VSI 00000", "VSI000000"}, {true, true, true, true, true, false}},
    {"a descent of 700", 120, 359, 1, 12000, -700,
     {"120", "359", "001", "ALT 12000", "VSI -0700", "VSI-00700"}, {true, true, true, true, false, true}},
    {"exactly -50", 120, 90, 90, 5000, -50,
     {"120", "090", "090", "ALT 05000", "VSI -0050", "VSI-00050"}, {true, true, true, true, false, true}},
    {"between -50 and 0: no VSI readout", 120, 90, 90, 5000, -49.9,
     {"120", "090", "090", "ALT 05000", "VSI -0050", "VSI-00050"}, {true, true, true, true, false, false}},
    {"just below 0: no VSI readout", 120, 90, 90, 5000, -0.1,
     {"120", "090", "090", "ALT 05000", "VSI -0000", "VSI-00000"}, {true, true, true, true, false, false}},
    {"-49.99999999 narrows to -50", 120, 90, 90, 5000, -49.99999999,
     {"120", "090", "090", "ALT 05000", "VSI -0050", "VSI-00050"}, {true, true, true, true, false, true}},
    {"wider values print in full", 1000, 1234, 45, 100000, -10000,
     {"1000", "1234", "045", "ALT 100000", "VSI -10000", "VSI-10000"}, {true, true, true, true, false, true}},
    {"16777217 prints as 16777216", 16777217, 0, 0, 16777217, 16777217,
     {"16777216", "000", "000", "ALT 16777216", "VSI 16777216", "VSI16777216"}, {true, true, true, true, true, false}},
    {"not a number", NaN, 0, 0, 0, 0,
     {"nan", "000", "000", "ALT 00000", "VSI 00000", "VSI000000"}, {true, true, true, true, true, false}},
    {"the largest float in full", 0, 0, 0, 3.4028234663852886e38, 1e39,
     {"000", "000", "000", "ALT 340282346638528859811704183484516925440", "VSI   inf", "VSI   inf"},
     {true, true, true, true, true, false}},
};

TEST_F(Autopilot, ReadoutsPrintTheNarrowedTargets) {
    set({{token::electrical_power, 1}});
    for (const ReadoutCase& row : READOUT_CASES) {
        SCOPED_TRACE(row.name);
        set({{token::airspeed_target, row.airspeed}, {token::heading_target, row.heading}, {token::course, row.course}, {token::altitude_target, row.altitude}, {token::vertical_speed_target, row.vertical_speed}});
        gauge.run_frame();
        for (std::size_t i = 0; i < READOUTS; ++i) {
            EXPECT_EQ(readout(i).text, row.texts[i]) << "readout " << i;
            EXPECT_EQ(readout(i).hidden(), !row.shown[i]) << "readout " << i;
            EXPECT_TRUE(readout(i).bright()) << "readout " << i;
            EXPECT_EQ(readout(i).values[0], 0.0);
        }
    }
}

// Each area as the panel must have it: box, cursor, whether it repeats while
// held, and its key event.
struct AreaCase {
    const char* name;
    Box box;
    int32_t cursor;
    bool repeats;
    uint32_t event;
};

const AreaCase AREAS[] = {
    {"FD", {7, 28, 26, 18}, CURSOR_HAND, false, key::flight_director},
    {"AP", {6, 52, 27, 18}, CURSOR_HAND, false, key::autopilot},
    {"IAS", {41, 53, 27, 18}, CURSOR_HAND, false, key::airspeed_hold},
    {"HDG", {77, 52, 25, 18}, CURSOR_HAND, false, key::heading_hold},
    {"NAV", {111, 53, 26, 17}, CURSOR_HAND, false, key::nav_hold},
    {"APR", {146, 52, 27, 18}, CURSOR_HAND, false, key::approach_hold},
    {"REV", {182, 52, 26, 19}, CURSOR_HAND, false, key::back_course_hold},
    {"ALT", {215, 5, 28, 18}, CURSOR_HAND, false, key::altitude_hold},
    {"LVL", {216, 28, 27, 19}, CURSOR_HAND, false, key::wing_leveler},
    {"YD", {217, 52, 26, 18}, CURSOR_HAND, false, key::yaw_damper},
    {"airspeed down", {43, 31, 12, 16}, CURSOR_DOWN_ARROW, true, key::airspeed_down},
    {"airspeed up", {55, 31, 11, 19}, CURSOR_UP_ARROW, true, key::airspeed_up},
    {"heading down", {78, 32, 12, 17}, CURSOR_DOWN_ARROW, true, key::heading_down},
    {"heading up", {91, 30, 12, 19}, CURSOR_UP_ARROW, true, key::heading_up},
    {"course down", {112, 28, 12, 18}, CURSOR_DOWN_ARROW, true, key::course_down},
    {"course up", {125, 30, 11, 17}, CURSOR_UP_ARROW, true, key::course_up},
    {"vertical speed down", {77, 6, 21, 19}, CURSOR_DOWN_ARROW, true, key::vertical_speed_down},
    {"vertical speed up", {98, 8, 23, 17}, CURSOR_UP_ARROW, true, key::vertical_speed_up},
    {"altitude down", {160, 8, 22, 18}, CURSOR_DOWN_ARROW, true, key::altitude_down},
    {"altitude up", {181, 7, 26, 21}, CURSOR_UP_ARROW, true, key::altitude_up},
};

TEST_F(Autopilot, TwentyAreasInOrderWithTheirCursorsAndFlags) {
    EXPECT_STREQ(gauge.tooltip(), "Autopilot");
    ASSERT_EQ(gauge.child_areas().size(), std::size(AREAS));
    for (std::size_t i = 0; i < std::size(AREAS); ++i) {
        SCOPED_TRACE(AREAS[i].name);
        const MouseArea& area = *gauge.child_areas()[i];
        const Box& box = AREAS[i].box;
        EXPECT_EQ(area.x, box.x);
        EXPECT_EQ(area.y, box.y);
        EXPECT_EQ(area.width, box.width);
        EXPECT_EQ(area.height, box.height);
        EXPECT_EQ(area.cursor, AREAS[i].cursor);
        EXPECT_EQ(area.flags, AREAS[i].repeats ? MOUSE_LEFT_SINGLE | MOUSE_REPEAT : MOUSE_LEFT_SINGLE);
    }
}

// Pressed and held for two repeats at each edge of each area: inside, its
// event with the value 0, once or three times; outside, only what another
// area there sends. The two altitude halves share the column x = 181, where
// the stand-in host, testing the areas in list order, answers with the first.
// The panel is dark: no area looks at the power.
TEST_F(Autopilot, EveryAreaAtItsEdgesSendsExactlyItsEvent) {
    set({{token::electrical_power, 0}});
    gauge.run_frame();
    for (const AreaCase& area : AREAS) {
        for (const box_edges::Probe& probe : box_edges::edges(area.box)) {
            SCOPED_TRACE(testing::Message() << area.name << " at (" << probe.x << ", " << probe.y << ")");
            std::vector<const AreaCase*> there = box_edges::holding(AREAS, probe.x, probe.y);
            if (probe.inside) {
                ASSERT_FALSE(there.empty());
            }
            std::vector<KeyEvent> sent;
            if (!there.empty()) sent.assign(there[0]->repeats ? 3 : 1, KeyEvent{there[0]->event, 0});
            simulation.clear_logs();
            EXPECT_EQ(gauge.press_and_hold(probe.x, probe.y, 2), int(sent.size()));
            EXPECT_EQ(simulation.key_events(), sent);
        }
    }
}

TEST_F(Autopilot, RefreshesItsTokensInOrder) {
    simulation.clear_logs();
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(simulation.lookups(), REFRESH_ORDER);
}

// The first draw clears the power flag once even with token 769 at 1: the
// callbacks then darken the panel until the next update.
TEST_F(Autopilot, TheFirstDrawDarkensThePanelUntilTheNextUpdate) {
    set({{token::electrical_power, 1}, {token::autopilot, 1}});
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    gauge.update_elements();
    EXPECT_FALSE(lamp(1).hidden());
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_TRUE(lamp(1).hidden());
    EXPECT_TRUE(readout(0).hidden());
    gauge.run_frame();
    EXPECT_FALSE(lamp(1).hidden());
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_FALSE(lamp(1).hidden()) << "later draws leave it";
}

} // namespace
