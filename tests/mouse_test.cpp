// Mouse dispatch to child areas: box edges, flags, repeat and drag. The test
// gauge has a click area (10, 20, 30, 40) sending 0x11, a repeat area
// (50, 20, 10, 10) sending 0x12 and a drag area (70, 20, 20, 100) sending the
// pointer's y relative to the area with 0x13.
#include <gtest/gtest.h>

#include <vector>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/box_edges.h"
#include "tests/support/test_paths.h"

namespace {

using box_edges::edges;
using box_edges::Probe;
using sim::KeyEvent;
using standin::Module;

class MouseDispatch : public ::testing::Test {
protected:
    sim::State simulation;
    Module fixture{fixture_path(), simulation};
};

// Each mouse area of the test gauge, how a pointer uses it and what it sends.
struct AreaCase {
    const char* name;
    Box box;
    int (*use)(Module& fixture, int32_t x, int32_t y); // the callback calls it made
    std::vector<KeyEvent> sent;                        // when inside
};

const AreaCase AREAS[] = {
    {"click", {10, 20, 30, 40}, [](Module& m, int32_t x, int32_t y) { return m.click(x, y); }, {{0x11, 0}}},
    {"repeat, held for three repeats", {50, 20, 10, 10},
     [](Module& m, int32_t x, int32_t y) { return m.press_and_hold(x, y, 3); }, std::vector<KeyEvent>(4, {0x12, 0})},
    {"drag, started there, one step onto (80, 70)", {70, 20, 20, 100},
     [](Module& m, int32_t x, int32_t y) {
         const MousePosition step[] = {{80, 70}};
         return m.drag({x, y}, step);
     },
     {{0x13, 50}}},
};

TEST_F(MouseDispatch, AreasAnswerJustInsideTheirEdgesAndNotOutside) {
    for (const AreaCase& area : AREAS) {
        for (const Probe& probe : edges(area.box)) {
            SCOPED_TRACE(testing::Message() << area.name << " at (" << probe.x << ", " << probe.y << ")");
            simulation.clear_logs();
            EXPECT_EQ(area.use(fixture, probe.x, probe.y), probe.inside ? int(area.sent.size()) : 0);
            EXPECT_EQ(simulation.key_events(), probe.inside ? area.sent : std::vector<KeyEvent>{});
        }
    }
}

TEST_F(MouseDispatch, AnAreaAnswersOnlyTheEventsItsFlagsName) {
    EXPECT_EQ(fixture.click(75, 30), 0) << "a drag area ignores clicks";
    const MousePosition steps[] = {{15, 25}};
    EXPECT_EQ(fixture.drag({15, 25}, steps), 0) << "a click area ignores drags";
    EXPECT_TRUE(simulation.key_events().empty());
}

TEST_F(MouseDispatch, HeldButtonRepeatsOnlyInRepeatAreas) {
    EXPECT_EQ(fixture.press_and_hold(15, 25, 3), 1) << "a single-click area fires once";
    EXPECT_EQ(simulation.key_events().size(), 1u);
}

TEST_F(MouseDispatch, DragStepsGoToTheAreaTheDragStartedIn) {
    const MousePosition steps[] = {{75, 20}, {75, 70}, {75, 10}, {200, 300}};
    EXPECT_EQ(fixture.drag({75, 30}, steps), 4);
    EXPECT_EQ(simulation.key_events(), (std::vector<KeyEvent>{
                                           {0x13, 0},
                                           {0x13, 50},
                                           {0x13, static_cast<uint32_t>(-10)},
                                           {0x13, 280},
                                       }));
}

TEST_F(MouseDispatch, TooltipAndCallbacksWorkUnpowered) {
    EXPECT_STREQ(fixture.tooltip(), "Fixture");
    EXPECT_EQ(fixture.child_areas().size(), 3u);
    simulation.set_variable(token::electrical_power, 0.0);
    fixture.run_frame();
    EXPECT_EQ(fixture.click(10, 20), 1);
    EXPECT_EQ(simulation.key_events().size(), 1u);
}

} // namespace
