// The simulation behind a panel: a replay flown from where it is asked to
// start, at its speed, held at the recording's end; the session written as a
// recording that plays back; and files it cannot use refused by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/simulation.h"
#include "sim/tokens.h"

namespace {

namespace fs = std::filesystem;
using sim::Simulation;
using sim::token::altitude;

class SimulationFiles : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("simulation-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Altitude rising 100 ft a second from 10 s to 30 s.
        std::ofstream(dir / "climb.csv") << "time," << altitude << "\n10,1000\n20,2000\n30,3000\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    Simulation::Options replay(double start, double speed) const {
        Simulation::Options o;
        o.replay = (dir / "climb.csv").string();
        o.replay_start = start;
        o.speed = speed;
        return o;
    }

    fs::path dir;
    sim::State state;
};

TEST_F(SimulationFiles, AReplayRunsFromItsStartAtItsSpeedAndHoldsItsEnd) {
    struct Case {
        double start, speed, advance;
        double time, feet;
    } cases[] = {
        {0, 1, 0, 10, 1000},    // the recording's own clock
        {2, 4, 0, 12, 1200},    // seconds into the recording
        {2, 4, 0.5, 14, 1400},  // a frame of real time, four times faster
        {5, 0.5, 2, 16, 1600},  // slower
        {50, 1, 0, 30, 3000},   // a start beyond the end is the end
        {15, 10, 3, 55, 3000},  // time runs on; the flight holds its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " speed " << c.speed << " advance " << c.advance);
        sim::State fresh;
        Simulation simulation(fresh, replay(c.start, c.speed));
        if (c.advance > 0) simulation.advance(c.advance);
        EXPECT_DOUBLE_EQ(simulation.time(), c.time);
        EXPECT_NEAR(fresh.variable(altitude), c.feet, 1e-9);
    }
}

TEST_F(SimulationFiles, RecordsTheSessionAsARecordingThatPlaysBack) {
    Simulation::Options o = replay(0, 2);
    o.record = (dir / "session.csv").string();
    {
        Simulation simulation(state, o);
        for (int frame = 0; frame < 5; ++frame) simulation.advance(0.5); // 10 s to 15 s of the climb
    }
    sim::Replay session = sim::Replay::load(o.record);
    EXPECT_EQ(session.sample_count(), 5u);
    EXPECT_DOUBLE_EQ(session.start_time(), 11.0);
    EXPECT_DOUBLE_EQ(session.end_time(), 15.0);
    sim::State again;
    sim::Model player(again);
    session.apply(13.0, again, player);
    EXPECT_NEAR(again.variable(altitude), 1300.0, 1e-9);
}

TEST_F(SimulationFiles, RefusesFilesItCannotUse) {
    Simulation::Options missing = replay(0, 1);
    missing.replay = (dir / "none.csv").string();
    Simulation::Options unwritable;
    unwritable.record = (dir / "no-such-folder" / "session.csv").string();
    for (const Simulation::Options& o : {missing, unwritable}) {
        const std::string named = o.replay.empty() ? o.record : o.replay;
        SCOPED_TRACE(named);
        try {
            Simulation simulation(state, o);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

} // namespace
