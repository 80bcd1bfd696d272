// Mouse dispatch to child areas: box edges, flags, repeat and drag. The test
// gauge has a click area (10, 20, 30, 40) sending 0x11, a repeat area
// (50, 20, 10, 10) sending 0x12 and a drag area (70, 20, 20, 100) sending the
// pointer's y relative to the area with 0x13.
#include <gtest/gtest.h>

#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using sim::KeyEvent;
using standin::Module;

class MouseDispatch : public ::testing::Test {
protected:
    sim::State simulation;
    Module fixture{fixture_path(), simulation};
};

TEST_F(MouseDispatch, ClickAreaEdges) {
    struct Row {
        int32_t x, y;
        bool hits;
    } rows[] = {
        {10, 20, true},  {9, 20, false},  {10, 19, false}, // left, top
        {39, 20, true},  {40, 20, false},                  // right
        {10, 59, true},  {10, 60, false},                  // bottom
        {39, 59, true},  {40, 60, false}, {25, 40, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "(" << row.x << ", " << row.y << ")");
        simulation.clear_logs();
        EXPECT_EQ(fixture.click(row.x, row.y), row.hits ? 1 : 0);
        const std::vector<KeyEvent> expected =
            row.hits ? std::vector<KeyEvent>{{0x11, 0}} : std::vector<KeyEvent>{};
        EXPECT_EQ(simulation.key_events(), expected);
    }
}

TEST_F(MouseDispatch, AnAreaAnswersOnlyTheEventsItsFlagsName) {
    EXPECT_EQ(fixture.click(75, 30), 0) << "a drag area ignores clicks";
    const MousePosition steps[] = {{15, 25}};
    EXPECT_EQ(fixture.drag({15, 25}, steps), 0) << "a click area ignores drags";
    EXPECT_TRUE(simulation.key_events().empty());
}

TEST_F(MouseDispatch, HeldButtonRepeatsOnlyInRepeatAreas) {
    EXPECT_EQ(fixture.press_and_hold(55, 25, 3), 4);
    EXPECT_EQ(simulation.key_events(), std::vector<KeyEvent>(4, {0x12, 0}));
    simulation.clear_logs();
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
    simulation.set_variable(769, 0.0);
    fixture.run_frame();
    EXPECT_EQ(fixture.click(10, 20), 1);
    EXPECT_EQ(simulation.key_events().size(), 1u);
}

} // namespace
