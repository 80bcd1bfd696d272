// The throttle quadrant: each knob at its lever position (never sideways,
// flags never touched), and the nine drag areas: each rule at the edge cases
// of its pointer travel and at the 32-bit extremes, one or two key events
// (engine 1 first) with the value in two's complement, and every area at its
// edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/box_edges.h"
#include "tests/support/test_paths.h"

namespace {

using sim::KeyEvent;
using standin::Module;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t LOWEST = std::numeric_limits<int32_t>::min();
constexpr int32_t HIGHEST = std::numeric_limits<int32_t>::max();

// Pointer y (relative to the area, as the stand-in host passes it), then the
// lever value sent.
struct Travel {
    int32_t y;
    int32_t value;
};

const std::vector<Travel> POWER_TRAVEL = {
    {0, 16383}, {1, 16261}, {45, 10921}, {134, 120}, {135, 0}, {136, 0}, {241, 0},
    {-1, 16383}, {-5000, 16383}, {LOWEST, 16383}, {HIGHEST - 100, 0},
};
const std::vector<Travel> PROPELLER_TRAVEL = {
    {0, 16383}, {1, 16200}, {89, 182}, {90, 0}, {91, -181}, {112, -4004}, {113, -4096}, {187, -4096},
    {-1, 16383}, {LOWEST, 16383}, {HIGHEST - 100, -4096},
};
const std::vector<Travel> MIXTURE_TRAVEL = {
    {0, 16383}, {1, 16200}, {89, 182}, {90, 0}, {91, 0}, {167, 0},
    {-1, 16383}, {LOWEST, 16383}, {HIGHEST - 100, 0},
};

struct DragArea {
    const char* name;
    Box box;
    const std::vector<Travel>* travel;
    std::vector<uint32_t> events; // engine 1's first
};

const DragArea AREAS[] = {
    {"power, both", {42, 42, 54, 241}, &POWER_TRAVEL, {key::power_1, key::power_2}},
    {"power, engine 1", {1, 42, 40, 241}, &POWER_TRAVEL, {key::power_1}},
    {"power, engine 2", {97, 42, 40, 241}, &POWER_TRAVEL, {key::power_2}},
    {"propeller, both", {195, 42, 43, 188}, &PROPELLER_TRAVEL, {key::prop_1, key::prop_2}},
    {"propeller, engine 1", {165, 42, 29, 188}, &PROPELLER_TRAVEL, {key::prop_1}},
    {"propeller, engine 2", {238, 42, 31, 188}, &PROPELLER_TRAVEL, {key::prop_2}},
    {"mixture, both", {312, 70, 30, 168}, &MIXTURE_TRAVEL, {key::mixture_1, key::mixture_2}},
    {"mixture, engine 1", {285, 70, 26, 168}, &MIXTURE_TRAVEL, {key::mixture_1}},
    {"mixture, engine 2", {343, 70, 27, 168}, &MIXTURE_TRAVEL, {key::mixture_2}},
};

std::vector<KeyEvent> sent(const DragArea& area, int32_t value) {
    std::vector<KeyEvent> events;
    for (uint32_t id : area.events) events.push_back({id, static_cast<uint32_t>(value)});
    return events;
}

class Throttle : public ::testing::Test {
protected:
    // One drag step at y relative to the area's top, from a drag started
    // inside it.
    std::vector<KeyEvent> drag(const DragArea& area, int32_t y) {
        const int32_t x = area.box.x + area.box.width / 2;
        const MousePosition step[] = {{x, static_cast<int32_t>(int64_t{area.box.y} + y)}};
        simulation.clear_logs();
        EXPECT_EQ(gauge.drag({x, area.box.y + 1}, step), 1);
        return simulation.key_events();
    }

    sim::State simulation;
    Module gauge{module_path("Tarvek_ThrottlePanel"), simulation};
};

TEST_F(Throttle, EveryAreaSendsItsLeverValueFromThePointer) {
    for (const DragArea& area : AREAS)
        for (const Travel& travel : *area.travel) {
            SCOPED_TRACE(testing::Message() << area.name << " at y = " << travel.y);
            EXPECT_EQ(drag(area, travel.y), sent(area, travel.value));
        }
}

TEST_F(Throttle, DragStepsSendAValueEach) {
    const DragArea& both = AREAS[3];
    const int32_t x = both.box.x + 10, top = both.box.y;
    const MousePosition steps[] = {{x, top + 1}, {x, top + 91}, {x, top + 200}, {x, top - 30}};
    EXPECT_EQ(gauge.drag({x, top + 5}, steps), 4);
    EXPECT_EQ(simulation.key_events(), (std::vector<KeyEvent>{
                                           {key::prop_1, 16200}, {key::prop_2, 16200},
                                           {key::prop_1, static_cast<uint32_t>(-181)}, {key::prop_2, static_cast<uint32_t>(-181)},
                                           {key::prop_1, static_cast<uint32_t>(-4096)}, {key::prop_2, static_cast<uint32_t>(-4096)},
                                           {key::prop_1, 16383}, {key::prop_2, 16383},
                                       }));
}

// A drag started at each edge of each area: inside, the area answers the
// step (at its top row: full travel) with its events; outside, only another
// area there answers. Clicks move no lever.
TEST_F(Throttle, EveryAreaAtItsEdges) {
    EXPECT_STREQ(gauge.tooltip(), "throttle panel");
    ASSERT_EQ(gauge.child_areas().size(), std::size(AREAS));
    for (std::size_t i = 0; i < std::size(AREAS); ++i) {
        const MouseArea& record = *gauge.child_areas()[i];
        EXPECT_EQ(record.x, AREAS[i].box.x) << AREAS[i].name;
        EXPECT_EQ(record.width, AREAS[i].box.width) << AREAS[i].name;
        EXPECT_EQ(record.cursor, CURSOR_HAND);
        EXPECT_EQ(record.flags, MOUSE_LEFT_DRAG);
    }
    for (const DragArea& area : AREAS)
        for (const box_edges::Probe& probe : box_edges::edges(area.box)) {
            SCOPED_TRACE(testing::Message() << area.name << " at (" << probe.x << ", " << probe.y << ")");
            std::vector<const DragArea*> there = box_edges::holding(AREAS, probe.x, probe.y);
            ASSERT_LE(there.size(), 1u) << "the areas of a pair do not overlap";
            if (probe.inside) {
                ASSERT_TRUE(there.size() == 1 && there[0] == &area);
            }
            const MousePosition top_row[] = {{probe.x, there.empty() ? 0 : there[0]->box.y}};
            simulation.clear_logs();
            EXPECT_EQ(gauge.drag({probe.x, probe.y}, top_row), there.empty() ? 0 : 1);
            EXPECT_EQ(simulation.key_events(), there.empty() ? std::vector<KeyEvent>{} : sent(*there[0], 16383));
            EXPECT_EQ(gauge.click(probe.x, probe.y), 0);
        }
}

// The knobs: elements 2 to 7, each with its lever token, in chain order.
const uint32_t KNOB_TOKENS[] = {
    token::power_lever_1, token::power_lever_2, token::prop_lever_1, token::prop_lever_2, token::mixture_lever_2,
    token::mixture_lever_1};

TEST_F(Throttle, EachKnobFollowsItsLeverPosition) {
    const double positions[] = {0.75, 0.5, 0.85, -0.25, 0.0, 1.0};
    for (double offset : {0.0, 0.1}) {
        for (std::size_t i = 0; i < std::size(KNOB_TOKENS); ++i)
            simulation.set_variable(KNOB_TOKENS[i], positions[i] + offset);
        gauge.run_frame();
        for (std::size_t i = 0; i < std::size(KNOB_TOKENS); ++i) {
            const standin::ElementView& knob = gauge.elements()[1 + i];
            EXPECT_EQ(knob.values[0], 0.0) << "never sideways";
            EXPECT_EQ(knob.values[1], positions[i] + offset) << "knob " << i;
            EXPECT_EQ(knob.flags(), IMAGE_FLAGS_AT_LOAD);
        }
    }
}

// The quadrant has no power condition: unpowered, or with values that are
// not numbers, the knobs take the values as they come and are drawn.
TEST_F(Throttle, KnobsIgnoreThePowerAndPassAnyValue) {
    simulation.set_variable(token::electrical_power, 0);
    simulation.set_variable(token::power_lever_1, 0.6);
    simulation.set_variable(token::prop_lever_2, NaN);
    gauge.run_frame();
    EXPECT_EQ(gauge.elements()[1].values[1], 0.6);
    EXPECT_TRUE(std::isnan(gauge.elements()[4].values[1]));
    for (const standin::ElementView& element : gauge.elements()) EXPECT_FALSE(element.hidden());
}

TEST_F(Throttle, RefreshesItsTokensInOrder) {
    simulation.clear_logs();
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(simulation.lookups(), (std::vector<uint32_t>{
        token::power_lever_1, token::prop_lever_1, token::prop_lever_2, token::mixture_lever_1, token::power_lever_2,
        token::mixture_lever_2}));
}

} // namespace
