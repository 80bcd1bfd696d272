// The standard service routine: phases, the power flag, slots that are only
// cleared, and the sound-library binding. The refresh order and the first
// draw of every real gauge are in round_gauges_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/loader_calls.h"
#include "tests/support/sound_library.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The fixture gauge's needle shows its power flag.
double power_flag_of(Module& fixture) {
    fixture.update_elements();
    return fixture.elements()[1].values[0];
}

class ServiceRoutine : public ::testing::Test {
protected:
    void SetUp() override {
        remove_sound_library();
        gauge_sound_counters = {};
    }
    void TearDown() override { remove_sound_library(); }

    sim::State simulation;
};

TEST_F(ServiceRoutine, PowerFlagIsToken769TruncatedTowardZero) {
    struct Row {
        double token;
        double flag;
    } rows[] = {
        {0.99, 0}, {1.0, 1}, {1.7, 1}, {-0.5, 0}, {-1.5, -1}, {2.0, 2},
        {NaN, 0}, {1e300, 2147483647.0}, {-1e300, -2147483648.0},
    };
    Module fixture(fixture_path(), simulation);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.token);
        simulation.set_variable(token::electrical_power, row.token);
        fixture.service(PANEL_SERVICE_PRE_UPDATE);
        EXPECT_EQ(power_flag_of(fixture), row.flag);
    }
}

TEST_F(ServiceRoutine, OtherPhaseNumbersChangeNothing) {
    Module fixture(fixture_path(), simulation);
    simulation.set_variable(token::electrical_power, 1.0);
    fixture.service(PANEL_SERVICE_PRE_UPDATE);
    simulation.set_variable(token::electrical_power, 0.0);
    simulation.clear_logs();

    const int32_t phases[] = {0, 1, 2, 3, 5, 7, 8, 9, 11, 13, 100, -1, -12, INT32_MIN, INT32_MAX};
    for (int32_t phase : phases) {
        SCOPED_TRACE(phase);
        fixture.service(phase, 0xDEADBEEF);
        EXPECT_TRUE(simulation.lookups().empty());
        EXPECT_EQ(fixture.first_draw_flag(), 0);
        EXPECT_EQ(power_flag_of(fixture), 1.0);
        simulation.clear_logs();
    }
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{}));
}

TEST_F(ServiceRoutine, FirstDrawClearsSlotsThatAreOnlyCleared) {
    Module fixture(fixture_path(), simulation);
    fixture.click(10, 20); // the fixture's click counter, shown by its icon
    fixture.update_elements();
    EXPECT_EQ(fixture.elements()[4].values[0], 1.0);
    fixture.service(PANEL_SERVICE_PRE_UPDATE);
    fixture.update_elements();
    EXPECT_EQ(fixture.elements()[4].values[0], 1.0) << "no compute rule: the update keeps it";
    fixture.service(PANEL_SERVICE_PRE_DRAW);
    fixture.update_elements();
    EXPECT_EQ(fixture.elements()[4].values[0], 0.0);
}

TEST_F(ServiceRoutine, SoundLibraryPresent) {
    install_sound_library();
    {
        Module engine(module_path("Tarvek_EngRPM"), simulation);
        EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 0, 0}));
        for (int i = 0; i < 3; ++i) engine.run_frame();
        EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 0, 0}));
    }
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 1, 1}));
    EXPECT_FALSE(sound_library_loaded());
}

TEST_F(ServiceRoutine, SoundLibraryAbsent) {
    {
        Module engine(module_path("Tarvek_EngRPM"), simulation);
        simulation.set_variable(token::electrical_power, 1.0);
        simulation.set_variable(token::engine_rpm_1, 1500.0);
        engine.run_frame();
        engine.run_frame();
        EXPECT_EQ(engine.elements()[1].values[0], 1500.0) << "the gauge works as usual";
    }
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{}));
}

TEST_F(ServiceRoutine, SoundLibraryAppearingLaterIsLoadedAtTheNextUpdate) {
    {
        Module engine(module_path("Tarvek_EngRPM"), simulation);
        engine.run_frame();
        install_sound_library();
        EXPECT_EQ(gauge_sound_counters.loads, 0);
        engine.run_frame();
        EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 0, 0}));
        engine.run_frame();
    }
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 1, 1}));
}

// A panel reload kills and initialises a gauge while its module stays loaded.
// It must take a reference of its own again, or its next kill frees the one
// another gauge holds and unloads the library under that gauge.
TEST_F(ServiceRoutine, KillAndInitialiseKeepsTheOtherGaugesReference) {
    install_sound_library();
    sim::State other_simulation;
    auto other = std::make_unique<Module>(fixture_path(), other_simulation);
    {
        Module engine(module_path("Tarvek_EngRPM"), simulation);
        engine.run_frame();
        engine.service(PANEL_SERVICE_PRE_KILL);
        engine.service(PANEL_SERVICE_PRE_INITIALIZE);
        engine.run_frame();
    } // its second kill
    EXPECT_TRUE(sound_library_loaded());
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 0, 2}));
    other->run_frame();
    other.reset();
    EXPECT_FALSE(sound_library_loaded());
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 1, 3}));
}

// Holding a reference of its own, a gauge need not ask the loader at each
// update: the find would give the same handle. Without the library, every
// update tries again, a find and a load.
TEST_F(ServiceRoutine, UpdatesAskTheLoaderOnlyWhileTheyHoldNoReference) {
    struct Row {
        const char* name;
        bool installed;
        int opens_per_update;
    } rows[] = {{"library present", true, 0}, {"library missing", false, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.installed) install_sound_library();
        else remove_sound_library();
        Module engine(module_path("Tarvek_EngRPM"), simulation);
        engine.run_frame();
        int before = sound_library_requests();
        for (int i = 0; i < 5; ++i) engine.run_frame();
        EXPECT_EQ(sound_library_requests() - before, 5 * row.opens_per_update);
    }
}

// A gauge that found the library loaded by another one holds no reference
// of its own: its kill must not free the other gauge's, or the library goes
// away under that gauge.
TEST_F(ServiceRoutine, KillOfAGaugeThatFoundTheLibraryLeavesItsOwnerAlone) {
    auto finder = std::make_unique<Module>(module_path("Tarvek_EngRPM"), simulation); // no library yet
    install_sound_library();
    sim::State other_simulation;
    auto owner = std::make_unique<Module>(fixture_path(), other_simulation); // loads it: a reference
    finder->run_frame();                                                      // finds it: none
    finder.reset();
    EXPECT_TRUE(sound_library_loaded()) << "the owner's reference is kept";
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 0, 1}));
    owner->run_frame();
    owner.reset();
    EXPECT_FALSE(sound_library_loaded());
    EXPECT_EQ(gauge_sound_counters, (GaugeSoundCounters{1, 1, 2}));
}

// A host that never wrote ImportTable: no call into it, no crash.
TEST_F(ServiceRoutine, NoHostTableMeansNoCall) {
    simulation.set_variable(token::electrical_power, 1.0);
    simulation.set_variable(0x11, 5.0);
    Module fixture(fixture_path(), simulation, {.write_import_table = false});
    fixture.run_frame();
    EXPECT_EQ(fixture.click(10, 20), 1);
    fixture.run_frame();
    EXPECT_TRUE(simulation.key_events().empty());
    // Only the host's own refresh of the element's source variable happened.
    EXPECT_EQ(simulation.lookups(), (std::vector<uint32_t>{1004, 1004}));
    EXPECT_EQ(fixture.elements()[1].values[0], 0.0) << "power flag never refreshed";
}

} // namespace
