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
#include <stdexcept>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "sim/replay_summary.h"
#include "sim/navdata.h"
#include "sim/simulation.h"
#include "sim/source.h"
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
        {20, 1, 0, 30, 3000},   // a start at the end is the end
        {15, 10, 3, 30, 3000},  // the clock stops at the end; the flight holds it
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

// A start past the end is refused, saying how long the recording is.
TEST_F(SimulationFiles, AStartPastTheEndIsRefusedWithTheRecordingsLength) {
    try {
        Simulation simulation(state, replay(20.5, 1));
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("climb.csv is 0:00:20 long (20 s): it cannot start 20.5 s into it"),
                  std::string::npos)
            << e.what();
    }
}

// The page's controls, one after another on one replay of the climb (20 s
// long, 1000 ft at its start): what each does to the clock, the flight and
// the status line.
TEST_F(SimulationFiles, AReplayIsPausedSoughtSpedUpAndEnds) {
    struct Step {
        const char* action;
        const char* value;
        double advance; // seconds of real time after it
        double time;    // into the recording
        double speed;
        bool playing, ended;
        const char* status;
        double feet;
    } steps[] = {
        // action   value  advance  time  speed  playing ended  status           feet
        {"pause",   "",    2,       0,    1,     false,  false, "replay paused", 1000},
        {"seek",    "5",   2,       5,    1,     false,  false, "replay paused", 1500},
        {"speed",   "4",   0,       5,    4,     false,  false, "replay paused", 1500},
        {"play",    "",    1,       9,    4,     true,   false, "",              1900},
        {"seek",    "2.5", 0.5,     4.5,  4,     true,   false, "",              1450},
        {"speed",   "16",  5,       20,   16,    true,   true,  "replay ended",  3000},
        {"speed",   "1",   5,       20,   1,     true,   true,  "replay ended",  3000}, // held at the end
        {"seek",    "10",  1,       11,   1,     true,   false, "",              2100}, // sought back, it plays on
        {"seek",    "20",  0,       20,   1,     true,   true,  "replay ended",  3000},
        {"play",    "",    0,       0,    1,     true,   false, "",              1000}, // after the end: from the start
    };
    Simulation simulation(state, replay(0, 1));
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.action << " " << step.value);
        simulation.control_replay(step.action, step.value);
        if (step.advance > 0) simulation.advance(step.advance);
        std::optional<Simulation::ReplayClock> clock = simulation.replay_clock();
        ASSERT_TRUE(clock);
        EXPECT_DOUBLE_EQ(clock->time, step.time);
        EXPECT_EQ(clock->length, 20.0);
        EXPECT_EQ(clock->speed, step.speed);
        EXPECT_EQ(clock->playing, step.playing);
        EXPECT_EQ(clock->ended, step.ended);
        EXPECT_EQ(simulation.status(), step.status);
        EXPECT_NEAR(state.variable(altitude), step.feet, 1e-6);
    }
}

// What the page is told of a replay: its clock and how it plays (a CSV
// recording marks nothing); nothing without a replay.
TEST_F(SimulationFiles, TheReplaysStateForThePage) {
    Simulation simulation(state, replay(4, 1));
    simulation.control_replay("pause", "");
    simulation.control_replay("speed", "8");
    nlohmann::json json = nlohmann::json::parse(sim::replay_state_json(simulation));
    EXPECT_EQ(json.at("time"), 4.0);
    EXPECT_EQ(json.at("length"), 20.0);
    EXPECT_EQ(json.at("speed"), 8.0);
    EXPECT_EQ(json.at("playing"), false);
    EXPECT_EQ(json.at("ended"), false);
    EXPECT_EQ(json.at("marks"), nlohmann::json::array());
    sim::State other;
    EXPECT_EQ(sim::replay_state_json(Simulation(other, Simulation::Options{})), "null");
}

// What the page may send that a replay does not take: refused with what is
// wrong, the replay as it was.
TEST_F(SimulationFiles, ControlsAReplayDoesNotTakeAreRefused) {
    struct Case {
        const char* action;
        const char* value;
        const char* message;
    } cases[] = {
        {"speed", "3",    "speed wants 1, 2, 4, 8 or 16, not '3'"},
        {"speed", "",     "speed wants 1, 2, 4, 8 or 16, not ''"},
        {"speed", "4x",   "speed wants 1, 2, 4, 8 or 16, not '4x'"},
        {"seek",  "-1",   "seek wants seconds from 0 to 20 into the recording, not '-1'"},
        {"seek",  "20.5", "seek wants seconds from 0 to 20 into the recording, not '20.5'"},
        {"seek",  "1e1",  "seek wants seconds from 0 to 20 into the recording, not '1e1'"},
        {"seek",  "nan",  "seek wants seconds from 0 to 20 into the recording, not 'nan'"},
        {"play",  "1",    "play takes no value"},
        {"rewind", "",    "a replay takes play, pause, speed or seek, not 'rewind'"},
    };
    Simulation simulation(state, replay(3, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.value);
        try {
            simulation.control_replay(c.action, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        std::optional<Simulation::ReplayClock> clock = simulation.replay_clock();
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->time, 3.0);
        EXPECT_EQ(clock->speed, 2.0);
        EXPECT_TRUE(clock->playing);
    }
    sim::State other;
    Simulation model(other, Simulation::Options{});
    EXPECT_FALSE(model.replay_clock());
    EXPECT_THROW(model.control_replay("pause", ""), std::invalid_argument);
}

// The session recorded plays back what the panel showed; a replay sought
// back meanwhile leaves the session's clock running on, so that its rows
// keep rising.
TEST_F(SimulationFiles, RecordsTheSessionAsARecordingThatPlaysBack) {
    struct Case {
        const char* what;
        double start, speed;
        std::vector<std::pair<double, std::optional<double>>> frames; // seconds of each, a seek before it
        std::size_t rows;
        double first, last, probe, feet;
    } cases[] = {
        {"played", 0, 2, {{0.5, {}}, {0.5, {}}, {0.5, {}}, {0.5, {}}, {0.5, {}}}, 5, 11, 15, 13, 1300}, // 10 s to 15 s
        {"sought back", 10, 1, {{1, {}}, {1, 2.0}}, 2, 21, 22, 22, 1300}, // 20 s to 21 s, then 12 s to 13 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Simulation::Options o = replay(c.start, c.speed);
        o.record = (dir / "session.csv").string();
        {
            sim::State own;
            Simulation simulation(own, o);
            for (auto [seconds, seek] : c.frames) {
                if (seek) simulation.seek(*seek);
                simulation.advance(seconds);
            }
        }
        sim::Replay session = sim::Replay::load(o.record);
        EXPECT_EQ(session.sample_count(), c.rows);
        EXPECT_DOUBLE_EQ(session.start_time(), c.first);
        EXPECT_DOUBLE_EQ(session.end_time(), c.last);
        sim::State again;
        sim::Model player(again);
        session.apply(c.probe, again, player);
        EXPECT_NEAR(again.variable(altitude), c.feet, 1e-9);
    }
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
        state.trigger_key_event(sim::key::autopilot, 0); // a Simulation never made left no listener behind
        EXPECT_EQ(state.variable(sim::token::autopilot), 0.0);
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
// The Simulation alone listens to the state's key events: each reaches the
// model once, and none reaches a model that has gone with its Simulation.
TEST(SimulationSources, TheSimulationAloneAnswersKeyEvents) {
    sim::State state;
    {
        Simulation simulation(state, {});
        state.trigger_key_event(sim::key::autopilot, 0);
        EXPECT_EQ(state.variable(sim::token::autopilot), 1.0) << "toggled once";
        state.trigger_key_event(sim::key::heading_up, 0);
        EXPECT_EQ(state.variable(sim::token::heading_target), 195.0);
    }
    state.trigger_key_event(sim::key::autopilot, 0);
    EXPECT_EQ(state.variable(sim::token::autopilot), 1.0) << "nobody answers";
    EXPECT_EQ(state.key_event_count(), 3u);
}

// One frame of two sources over the model: per token the later source's value
// stands over the earlier's and either over the model's, held to the table;
// the inputs go before the pose, which shows on the altimeter setting given.
TEST(SimulationSources, EachTokenTakesTheLastSourcesValue) {
    namespace token = sim::token;
    sim::State state;
    sim::Model model(state, sim::Model::Start::cruise);
    const double rpm = state.variable(token::engine_rpm_1);
    sim::Provision replay, link;
    replay.pose = model.pose();
    replay.pose->altitude_ft = 5000;
    replay.tokens = {{token::altitude_target, 60000}, {token::heading_target, 370},
                     {token::barometric_setting, 30.42}, {token::power_lever_1, 0.3}, {token::power_lever_2, 0.3}};
    link.tokens = {{token::power_lever_1, 0.9}, {token::indicated_airspeed, 123}, {token::engine_rpm_1, NAN}};
    const sim::Provision frame[] = {replay, link};
    sim::write_frame(state, model, frame);
    EXPECT_EQ(state.variable(token::altitude_target), 50000) << "held to the preselect's top";
    EXPECT_EQ(state.variable(token::heading_target), 10) << "around the circle";
    EXPECT_EQ(state.variable(token::power_lever_1), 0.9) << "the later source's";
    EXPECT_EQ(state.variable(token::power_lever_2), 0.3) << "the one source's";
    EXPECT_EQ(state.variable(token::indicated_airspeed), 123) << "over the model's";
    EXPECT_EQ(state.variable(token::engine_rpm_1), rpm) << "no number gives nothing";
    EXPECT_EQ(model.pose().altitude_ft, 5000);
    EXPECT_DOUBLE_EQ(state.variable(token::altitude), sim::indicated_altitude(5000, 30.42));
}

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
