// The simulation behind a panel: a replay flown from where it is asked to
// start, at its speed, held at the recording's end; the session written as a
// recording that plays back; files it cannot use refused by name; and a disk
// that fills up ends the recording at a whole row, with its reason.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <filesystem>
#include <fstream>

#include "sim/navdata.h"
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

// A file size limit stands for a disk that fills up: write() takes part of a
// row, then refuses. The recording stops with the reason, and what is on disk
// is whole rows that play back.
TEST_F(SimulationFiles, AFullDiskEndsTheRecordingAtAWholeRow) {
    const fs::path csv = dir / "full.csv";
    constexpr rlim_t LIMIT = 6000; // bytes: the header and a few rows, then the middle of one
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{LIMIT, LIMIT};
        setrlimit(RLIMIT_FSIZE, &limit);
        sim::State own;
        Simulation::Options o;
        o.record = csv.string();
        Simulation simulation(own, o);
        for (int frame = 0; frame < 100 && simulation.record_error().empty(); ++frame) simulation.advance(0.1);
        const std::string& error = simulation.record_error();
        _exit(error.find("cannot write " + o.record + ": File too large") != std::string::npos ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no error, or not the one expected";

    std::ifstream in(csv, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), LIMIT);
    EXPECT_EQ(text.back(), '\n') << "a half row at the end";
    std::istringstream lines(text);
    std::string line;
    size_t columns = 0;
    int rows = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with('#')) continue;
        size_t commas = static_cast<size_t>(std::count(line.begin(), line.end(), ','));
        if (columns == 0) columns = commas;
        EXPECT_EQ(commas, columns) << line;
        ++rows;
    }
    EXPECT_GE(rows, 2); // the header and at least one row
    EXPECT_EQ(sim::Replay::load(csv.string()).sample_count(), static_cast<size_t>(rows - 1));
}

} // namespace

namespace {

// Receivers tuned by name from the navigation database the options name;
// a name it does not know, or no database, refused with the reason.
TEST(SimulationNavData, TunesTheReceiversByName) {
    sim::State state;
    Simulation::Options o;
    o.navdata = GAUGE_NAVDATA_DIR;
    o.nav_names = {"EBBR/25L", "BUB"};
    {
        Simulation simulation(state, o);
        ASSERT_TRUE(simulation.model().nav_aid(1) && simulation.model().nav_aid(2));
        EXPECT_EQ(simulation.model().nav_aid(1)->name, "EBBR 25L IBL 110.35");
        EXPECT_EQ(simulation.model().nav_aid(2)->name, "BUB 114.60");
    }
    struct Row {
        std::optional<std::string> navdata;
        std::string name;
        const char* error;
    } rows[] = {
        {GAUGE_NAVDATA_DIR, "EBBR/07L", "NAV1: no ILS for runway 07L of EBBR"},
        {"/nonexistent", "EBBR/25L", "/nonexistent: no Navaids/nav.dat.gz"},
        {"", "EBBR/25L", "NAV1 'EBBR/25L' needs the navigation database"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Simulation::Options bad;
        bad.navdata = row.navdata;
        bad.nav_names[0] = row.name;
        try {
            Simulation simulation(state, bad);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.error), std::string::npos) << e.what();
        }
    }
    sim::navdata::use(std::string());
}

} // namespace
