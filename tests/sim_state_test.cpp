// The simulation state: token variables, bounded logs of key events and
// lookups, the key-event listener, and modules driven from several threads,
// each reaching its own state through the host table.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/tokens.h"
#include "sim/state.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

TEST(BoundedLog, KeepsTheMostRecentEntriesOldestFirst) {
    struct Row {
        int added;
        std::vector<int> kept;
    } rows[] = {
        {0, {}}, {2, {0, 1}}, {3, {0, 1, 2}}, {4, {1, 2, 3}}, {7, {4, 5, 6}}, {1000, {997, 998, 999}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.added);
        sim::BoundedLog<int> log(3);
        for (int i = 0; i < row.added; ++i) log.add(i);
        EXPECT_EQ(log.entries(), row.kept);
        EXPECT_EQ(log.total(), uint64_t(row.added));
    }
}

TEST(SimulationState, LogsStayBoundedOverAnyNumberOfFrames) {
    sim::State simulation(16);
    simulation.set_variable(token::electrical_power, 1.0);
    standin::Module gauge(module_path("Tarvek_EngRPM"), simulation);
    for (int i = 0; i < 2000; ++i) gauge.run_frame();
    EXPECT_EQ(simulation.lookups().size(), 16u);
    EXPECT_EQ(simulation.lookup_count(), 6000u);
    EXPECT_EQ(simulation.lookups().back(), 429u) << "the last lookup of the last frame";
    simulation.clear_logs();
    EXPECT_TRUE(simulation.lookups().empty());
    EXPECT_EQ(simulation.lookup_count(), 0u);
}

TEST(SimulationState, VariablesAreZeroUntilSet) {
    sim::State simulation;
    EXPECT_EQ(simulation.variable(token::engine_rpm_1), 0.0);
    simulation.set_variable(token::engine_rpm_1, 2400.0);
    EXPECT_EQ(simulation.variable(token::engine_rpm_1), 2400.0);
    MODULE_VAR var{token::engine_rpm_1};
    simulation.lookup_var(var);
    double looked_up = var.value; // a packed field: read by value
    EXPECT_EQ(looked_up, 2400.0);
}

// A listener sees each key event after it is logged and may change the state
// it comes from (as a simulation model answering the event does).
TEST(SimulationState, KeyEventsReachTheListener) {
    sim::State simulation;
    std::vector<sim::KeyEvent> heard;
    simulation.set_key_event_listener([&](const sim::KeyEvent& event) {
        heard.push_back(event);
        EXPECT_EQ(simulation.key_events().back(), event);
        simulation.set_variable(event.id, event.value);
    });
    simulation.trigger_key_event(key::navigation_source, 0);
    simulation.trigger_key_event(0x11, 7);
    EXPECT_EQ(heard, (std::vector<sim::KeyEvent>{{key::navigation_source, 0}, {0x11, 7}}));
    EXPECT_EQ(simulation.variable(0x11), 7.0);
}

// Two modules, each with its own state, run on two threads at once: every
// lookup reaches the state of the module that asked, never the other one.
TEST(SimulationState, ModulesOnSeveralThreadsReachTheirOwnState) {
    sim::State rpm_state, torque_state;
    rpm_state.set_variable(token::electrical_power, 1.0);
    rpm_state.set_variable(token::engine_rpm_1, 2400.0);
    torque_state.set_variable(token::electrical_power, 1.0);
    torque_state.set_variable(token::torque_1, 1750.0);
    standin::Module rpm(module_path("Tarvek_EngRPM"), rpm_state);
    standin::Module torque(module_path("Tarvek_Torque"), torque_state);
    rpm_state.clear_logs();
    torque_state.clear_logs();

    auto run = [](standin::Module& gauge) {
        for (int i = 0; i < 300; ++i) gauge.run_frame();
    };
    std::thread first(run, std::ref(rpm));
    std::thread second(run, std::ref(torque));
    first.join();
    second.join();

    EXPECT_EQ(rpm.elements()[1].values[0], 2400.0);
    EXPECT_EQ(torque.elements()[1].values[0], 1750.0);
    EXPECT_EQ(rpm_state.lookup_count(), 900u);
    EXPECT_EQ(torque_state.lookup_count(), 900u);
    for (uint32_t id : rpm_state.lookups()) EXPECT_TRUE(id == 769 || id == 390 || id == 429) << id;
    for (uint32_t id : torque_state.lookups()) EXPECT_TRUE(id == 769 || id == 404 || id == 443) << id;
}

// A second thread (a server, a model) changes and reads variables while the
// frames run; every frame sees one of the values it wrote.
TEST(SimulationState, AnotherThreadMayChangeVariablesBetweenFrames) {
    sim::State simulation;
    simulation.set_variable(token::electrical_power, 1.0);
    standin::Module gauge(module_path("Tarvek_EngRPM"), simulation);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; !done; i = (i + 1) % 2) simulation.set_variable(token::engine_rpm_1, i == 0 ? 1000.0 : 3000.0);
    });
    for (int i = 0; i < 300; ++i) {
        gauge.run_frame();
        double needle = gauge.elements()[1].values[0];
        EXPECT_TRUE(needle == 0.0 || needle == 1000.0 || needle == 3000.0) << needle;
    }
    done = true;
    writer.join();
}

} // namespace
