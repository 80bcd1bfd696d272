// The replay of recorded flights: derived values at chosen samples of both
// recordings, the localizer found in the Brussels approaches, gaps and ends,
// the CSV round trip of a session, and damaged input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/json.h"
#include "sim/replay.h"
#include "sim/tokens.h"
#include "tests/support/gzip.h"

namespace {

using namespace sim;

const std::string FLIGHTS = GAUGE_FLIGHTS_DIR;

const Replay& brussels() {
    static const Replay r = Replay::load(FLIGHTS + "/calibration_brussels_ils.json.gz");
    return r;
}

const Replay& trace() {
    static const Replay r = Replay::load(FLIGHTS + "/readsb_trace_full_ac671b.json.gz");
    return r;
}

// A value at a time, expected within a tolerance; NAN expects no check.
struct SampleRow {
    const char* what;
    double t;
    double altitude_ft, height_ft, heading_deg, indicated_kt, ground_speed_kt, vertical_fpm, bank_deg;
    double tolerance_kt, tolerance_deg;
    bool on_ground;
};

void expect_sample(const Replay& replay, const SampleRow& row) {
    SCOPED_TRACE(row.what);
    Replay::Frame f = replay.at(row.t);
    const Pose& p = f.pose;
    EXPECT_NEAR(p.altitude_ft, row.altitude_ft, 0.5);
    if (!std::isnan(row.height_ft)) {
        EXPECT_NEAR(p.height_ft, row.height_ft, 0.5);
    }
    if (!std::isnan(row.heading_deg)) {
        EXPECT_NEAR(geo::angle_difference(p.heading_deg, row.heading_deg), 0, row.tolerance_deg);
    }
    EXPECT_NEAR(p.indicated_kt, row.indicated_kt, row.tolerance_kt);
    EXPECT_NEAR(p.ground_speed_kt, row.ground_speed_kt, row.tolerance_kt);
    EXPECT_NEAR(p.vertical_speed_fpm, row.vertical_fpm, 0.01);
    EXPECT_NEAR(p.bank_deg, row.bank_deg, row.tolerance_deg);
    EXPECT_EQ(p.on_ground, row.on_ground);
    if (!row.on_ground) {
        EXPECT_NEAR(p.load_factor, 1.0 / std::cos(geo::radians(row.bank_deg)), 0.01);
    }
}

// Brussels, one row every 5 s. Heading from the positions either side (the
// recorded track column disagrees with them); indicated airspeed from the
// ground speed and the air's density; a bank of 26 degrees in the climbing
// right turn at 235 s: 202 kt turning 3.5 degrees a second. The field's
// pressure altitude, 189.3 ft, is the lift-off's (212 ft reported climbing
// 544 ft/min, 2.5 s after it); the landing's last altitudes (375, 250, 125,
// then 0 while slowing from 89 to 33 kt) are the feed's straight line to 0,
// which says nothing of the field.
TEST(ReplayBrussels, DerivedValuesAtChosenSamples) {
    const SampleRow rows[] = {
        // what                        t       alt     height  heading  ias    gs     vs     bank  tol_kt tol_deg ground
        {"take-off roll",              0,      189.3,  0,      245.5,   98,    98,    0,     0,    0.5,   1,      true},
        {"climbing out",               100,    2337,   2147.7,   332.6,   157.5, 163,   1248,  -0.2, 0.6,   1,      false},
        {"between two rows",           102.5,  2393.5, 2204.2, NAN,     156.4, 162,   1328,  0,    0.5,   2,      false},
        {"turning right",              235,    2250,   2060.7,   52.6,    195.3, 202,   416,   25.9, 0.6,   1,      false},
        {"final approach, runway 19",  9150,   416,    226.7,    194.1,   89.5,  90,    -384,  0,    0.6,   1,      false},
        {"after landing",              9300,   189.3,  0,      NAN,     10,    10,    0,     0,    0.05,  1,      true},
    };
    for (const SampleRow& row : rows) expect_sample(brussels(), row);
    EXPECT_EQ(brussels().format(), Replay::Format::adsb_rows);
    EXPECT_EQ(brussels().sample_count(), 1905u);
    EXPECT_DOUBLE_EQ(brussels().end_time(), 9520.0);
    EXPECT_DOUBLE_EQ(brussels().epoch(), 1544274475.0);
}

// The full trace: the aircraft's own reports where present (indicated
// airspeed, roll, selections, altimeter setting), estimates elsewhere.
TEST(ReplayTrace, DerivedValuesAtChosenSamples) {
    const SampleRow rows[] = {
        // what                          t       alt    height  heading ias    gs     vs    bank  tol_kt tol_deg ground
        {"cruise, reported speed",       0,      32000, 31725,  NAN,    280,   478.6, 0,    0,    0.01,  0.01,   false},
        {"reported roll",                16.72,  32000, 31725,  NAN,    279,   482.8, 0,    7.9,  0.01,  0.01,   false},
        {"estimated speed, level",       500,    32000, 31725,  340.0,  282.5, 480.0, 0,    0,    2,     1,      false},
        {"parked between legs",          20000,  275,   0,      NAN,    0.032, 0.032, 0,    0,    0.01,  0.01,   true},
    };
    for (const SampleRow& row : rows) {
        if (row.t == 500) {
            // ground speed between two rows: check only what the row says
            Replay::Frame f = trace().at(row.t);
            EXPECT_FALSE(f.speed_reported);
            EXPECT_NEAR(f.pose.indicated_kt, row.indicated_kt, row.tolerance_kt);
            EXPECT_NEAR(f.pose.bank_deg, 0, 1);
            continue;
        }
        expect_sample(trace(), row);
    }
    Replay::Frame f = trace().at(26.89);
    EXPECT_TRUE(f.bank_reported && f.speed_reported);
    EXPECT_EQ(f.selected_altitude_ft, 32000.0);
    EXPECT_NEAR(*f.selected_heading_deg, 340.31, 1e-9);
    EXPECT_NEAR(*f.altimeter_inhg, 1013.6 / 33.86389, 1e-4);
    EXPECT_EQ(trace().format(), Replay::Format::adsb_trace);
    EXPECT_GT(*trace().speed_limit_kt(), 290.0) << "an airliner's cruise is no overspeed";
}

// A gap in the recording is bridged between its two sides; derived turns do
// not reach across it; before the start and after the end the ends hold.
TEST(ReplayTrace, GapsAreBridgedAndEndsHeld) {
    Replay::Frame in_gap = trace().at(3600); // rows at 2156 s (32000 ft) and 5043 s (34000 ft)
    EXPECT_GT(in_gap.pose.altitude_ft, 32000.0);
    EXPECT_LT(in_gap.pose.altitude_ft, 34000.0);
    EXPECT_NEAR(in_gap.pose.bank_deg, 0.0, 0.5);
    for (double t : {-100.0, 1e9, double(NAN)}) {
        SCOPED_TRACE(t);
        Replay::Frame f = trace().at(t);
        Replay::Frame end = trace().at(std::isnan(t) || t < 0 ? 0.0 : trace().end_time());
        EXPECT_EQ(f.pose.altitude_ft, end.pose.altitude_ft);
        EXPECT_EQ(f.pose.position.latitude, end.pose.position.latitude);
    }
}

// The Brussels approaches line up on runway 19: the localizer found in them
// lies on that course, the landing's touchdown at its threshold, and the
// approaches fly near its centre line.
TEST(ReplayBrussels, PlacesTheLocalizerWhereTheApproachesLineUp) {
    const Runway* runway_19 = nullptr;
    for (const Runway& r : brussels().runways())
        if (std::fabs(geo::angle_difference(r.localizer.course_deg, 194.6)) < 2) runway_19 = &r;
    ASSERT_TRUE(runway_19);
    const NavAid& loc = runway_19->localizer;
    EXPECT_EQ(loc.kind, NavAid::Kind::localizer);
    EXPECT_NEAR(loc.course_deg, 194.6, 1.0);
    EXPECT_LT(geo::distance_m(loc.touchdown, {50.9050, 4.4985}), 400.0) << "where the flight touched down";
    EXPECT_DOUBLE_EQ(loc.glide_path_deg, 3.0);

    State state;
    Model model(state);
    int on_course = 0, samples = 0, on_path = 0, marker = 0;
    for (double t = 8975; t <= 9100; t += 5) { // the last approach, to the landing
        model.step(5);
        brussels().apply(t, state, model);
        ++samples;
        on_course += std::fabs(state.variable(token::nav1_deviation)) < 20.0;
        on_path += state.variable(token::glideslope_usable) == 1.0 &&
                   std::fabs(state.variable(token::glideslope_deviation)) < 64.0;
        marker = std::max(marker, int(state.variable(token::marker)));
        EXPECT_EQ(state.variable(token::nav1_usable), 1.0);
    }
    EXPECT_EQ(on_course, samples);
    EXPECT_GE(on_path, samples * 3 / 4);
    EXPECT_EQ(marker, 1) << "the outer marker on the way";
    for (const Runway& r : trace().runways()) EXPECT_NE(r.localizer.course_deg, loc.course_deg);
}

// Applying a frame drives the panel: the flight instruments, the selections,
// and levers by the phase of flight that the engines follow.
TEST(ReplayTrace, ApplyDrivesTheInstrumentsAndTheEngines) {
    State state;
    Model model(state);
    trace().apply(26.89, state, model);
    EXPECT_NEAR(state.variable(token::altitude), 32000.0 + (1013.6 / geo::HPA_PER_INHG - 29.92) * 27.3 * geo::HPA_PER_INHG, 1e-6)
        << "the altimeter on the reported setting";
    EXPECT_NEAR(state.variable(token::indicated_airspeed), 279, 1e-9);
    EXPECT_NEAR(state.variable(token::bank), 0.9, 1e-6) << "left wing down counts positive";
    EXPECT_EQ(state.variable(token::altitude_target), 32000.0);
    EXPECT_NEAR(state.variable(token::gps_ground_speed), 483.3 * geo::MPS_PER_KNOT, 1e-6);
    EXPECT_EQ(state.variable(token::parking_brake), 0.0);
    EXPECT_EQ(state.variable(token::overspeed_warning), 0.0);
    struct Row {
        double t, power;
    } phases[] = {{500, 0.65}, {14290, 0.45}, {20000, 0.12}};
    for (const Row& row : phases) {
        SCOPED_TRACE(row.t);
        trace().apply(row.t, state, model);
        model.step(60);
        trace().apply(row.t, state, model);
        EXPECT_DOUBLE_EQ(state.variable(token::power_lever_1), row.power);
        EXPECT_DOUBLE_EQ(state.variable(token::power_lever_2), row.power);
    }
    EXPECT_NEAR(state.variable(token::engine_rpm_1), 1100, 60) << "taxi power, parked";
    EXPECT_EQ(state.variable(token::parking_brake), 32767.0);
}

// Both recordings to their ends: every tank above the low-fuel mark (15 %)
// all the way, the engines and generators running at the end, and no stall
// warning where the aircraft taxis in.
TEST(ReplayFlights, FuelLastsAndEnginesRunToTheEnd) {
    for (const Replay* replay : {&brussels(), &trace()}) {
        SCOPED_TRACE(replay->sample_count());
        State state;
        Model model(state, Model::Start::cruise);
        for (double t = 0; t <= replay->end_time(); t += 60) {
            replay->apply(t, state, model);
            for (uint32_t tank : {token::fuel_left, token::fuel_right, token::fuel_centre})
                ASSERT_GE(state.variable(tank), 15.0) << "at " << t << " s, tank " << tank;
        }
        replay->seek(replay->end_time(), state, model);
        for (uint32_t on : {token::engine_running_1, token::engine_running_2, token::generator_1, token::generator_2})
            EXPECT_EQ(state.variable(on), 1.0) << on;
        EXPECT_EQ(state.variable(token::stall_warning), 0.0);
        EXPECT_TRUE(model.pose().on_ground);
    }
}

// ---------------------------------------------------------------- CSV

TEST(ReplayCsv, ASessionRecordedPlaysBackTheSame) {
    std::ostringstream csv;
    State state;
    Model model(state, Model::Start::cruise);
    state.set_key_event_listener([&model](const KeyEvent& event) { model.handle(event); });
    model.set_nav_aid(1, localizer_at({50.7, 4.4}, 194, 100, 3));
    Recorder recorder(csv);
    std::vector<std::vector<double>> recorded;
    state.trigger_key_event(key::autopilot, 0);
    state.trigger_key_event(key::heading_hold, 0);
    state.set_variable(token::heading_target, 90);
    for (int s = 0; s <= 20; ++s) {
        model.step(1.0);
        recorder.record(s, state, model);
        std::vector<double> row;
        for (const TokenInfo& t : tokens()) row.push_back(state.variable(t.id));
        recorded.push_back(row);
    }
    Replay replay = Replay::parse(csv.str(), "session.csv");
    EXPECT_EQ(replay.format(), Replay::Format::csv);
    EXPECT_EQ(replay.sample_count(), 21u);
    State again;
    Model player(again);
    for (int s : {0, 7, 20}) {
        SCOPED_TRACE(s);
        replay.apply(s, again, player);
        for (std::size_t k = 0; k < tokens().size(); ++k)
            EXPECT_EQ(again.variable(tokens()[k].id), recorded[std::size_t(s)][k]) << tokens()[k].name;
    }
    Pose where = player.pose();
    EXPECT_NEAR(where.position.latitude, model.pose().position.latitude, 1e-12);
}

TEST(ReplayCsv, BlendsByTheTokensKind) {
    Replay r = Replay::parse("# comment\n"
                             "time, latitude, longitude, 84, 106, 0x3D\n"
                             "10, 50, 4, 350, 0, 100\n"
                             "\n"
                             "20, 51, 5, 10, 1, \n"
                             "30, 52, 6, 20, 1, 140\n",
                             "blend.csv");
    Replay::Frame f = r.at(15);
    std::map<uint32_t, double> v(f.tokens.begin(), f.tokens.end());
    EXPECT_NEAR(v[84], 0.0, 1e-9) << "a heading blends across north";
    EXPECT_EQ(v[106], 0.0) << "a mode holds until it changes";
    EXPECT_NEAR(v[61], 110.0, 1e-9) << "a missing cell is bridged";
    EXPECT_NEAR(f.pose.position.latitude, 50.5, 1e-12);
    EXPECT_DOUBLE_EQ(r.start_time(), 10.0);
    EXPECT_DOUBLE_EQ(r.end_time(), 30.0);
}

// A CSV recording flies the model from the tokens that show its pose, back
// through the pose's one mapping, its track the GPS's where recorded (else
// where it points); every token it gives is held to the table's range.
TEST(ReplayCsv, FliesThePoseItsTokensShow) {
    using namespace token;
    auto recording = [](bool with_track) {
        std::string header = "time";
        std::string row = "0";
        auto cell = [&](uint32_t id, const char* value) {
            header += "," + std::to_string(id);
            row += std::string(",") + value;
        };
        cell(heading, "90");
        cell(bank, "20");
        cell(g_load, "936");
        cell(vertical_speed, "10");
        cell(height_above_ground, "304.8");
        cell(gps_ground_speed, "100");
        if (with_track) cell(gps_track, "3.141592653589793");
        cell(altitude_target, "60000");
        return Replay::parse(header + "\n" + row + "\n", "pose.csv");
    };
    for (bool with_track : {true, false}) {
        SCOPED_TRACE(with_track ? "with the GPS's track" : "without");
        State state;
        Model model(state, Model::Start::cruise);
        recording(with_track).apply(0, state, model);
        const Pose p = model.pose();
        EXPECT_EQ(p.heading_deg, 90);
        EXPECT_NEAR(p.track_deg, with_track ? 180 : 90, 1e-9);
        EXPECT_EQ(p.bank_deg, -20) << "the gauges' left wing down";
        EXPECT_NEAR(p.load_factor, 1.5, 1e-12);
        EXPECT_NEAR(p.vertical_speed_fpm, 600, 1e-9);
        EXPECT_NEAR(p.height_ft, 1000, 1e-9);
        EXPECT_NEAR(p.ground_speed_kt, 100 / geo::MPS_PER_KNOT, 1e-9);
        EXPECT_EQ(state.variable(bank), 20) << "shown as recorded";
        EXPECT_EQ(state.variable(altitude_target), find_token(altitude_target)->max) << "held to the preselect's top";
    }
}

// ---------------------------------------------------------------- bad input

TEST(ReplayInput, DamagedRecordingsGiveClearErrors) {
    const std::string rows = R"([{"timestamp": 0, "latitude": 50, "longitude": 4, "altitude": 1000},
                                 {"timestamp": 5000, "latitude": 50.01, "longitude": 4, "altitude": 1100}])";
    std::string packed = gzip(rows);
    std::string damaged = packed;
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    struct Row {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "empty"},
        {"truncated JSON", rows.substr(0, 60), "JSON: unexpected end of text"},
        {"bad JSON", "[{\"timestamp\": 0,}]",
         "JSON: syntax error while parsing object key - unexpected '}'; expected string literal at byte 17"},
        {"nesting", std::string(100, '[') + std::string(100, ']'), "nesting deeper than 64"},
        {"number out of range", "[{\"timestamp\": 1e999}]", "JSON: number overflow parsing '1e999' at byte 19"},
        {"object without a trace", "{\"timestamp\": 1}", "without a \"trace\" array"},
        {"one position", "[{\"timestamp\": 0, \"latitude\": 50, \"longitude\": 4}]", "fewer than two positions"},
        {"rows without times", "[{\"latitude\": 50}, 3]", "no rows with a time"},
        {"truncated gzip", packed.substr(0, packed.size() - 12), "gzip data ends early"},
        {"damaged gzip", damaged, "damaged gzip data"},
        {"CSV without a header", "# only a comment\n", "no header line"},
        {"CSV header", "t,74\n1,2\n", "x.rec:1: the header must begin with 'time'"},
        {"CSV column", "time,74,speed\n", "x.rec:1: unknown column 'speed'"},
        {"CSV column twice", "time,74,0x4A\n", "x.rec:1: column '0x4A' twice"},
        {"CSV number", "time,74\n1,2\n2,abc\n", "x.rec:3: bad number 'abc' in column 2"},
        {"CSV infinite", "time,74\n1,inf\n", "x.rec:2: bad number 'inf'"},
        {"CSV cells", "time,74\n# c\n1,2,3\n", "x.rec:3: 3 cells where the header has 2"},
        {"CSV time", "time,74\n1,2\n1,3\n", "x.rec:3: time 1 is not after the row before"},
        {"CSV position", "time,latitude\n1,91\n", "x.rec:2: position out of range"},
        {"CSV rows", "time,74\n", "x.rec: no rows"},
    };
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "sim_replay_test";
    std::filesystem::create_directories(dir);
    for (const Row& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = (dir / "x.rec").string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        try {
            Replay::load(path);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << "names the file: " << e.what();
        }
    }
    EXPECT_THROW(Replay::load((dir / "missing.json").string()), LoadError);
    std::filesystem::remove_all(dir);
}

// The streamed array's elements and the members beside it arrive built
// whole, escapes read; damaged text names what is wrong and the byte.
TEST(Json, StreamsElementsAndMembers) {
    std::vector<json::Value> elements;
    std::vector<std::pair<std::string, json::Value>> members;
    json::StreamHandler handler;
    handler.element = [&](json::Value&& v) { elements.push_back(std::move(v)); };
    handler.member = [&](std::string_view name, json::Value&& v) { members.emplace_back(name, std::move(v)); };
    auto streamed = [&](std::string_view text) {
        WholeText whole(text);
        TextStream stream(whole);
        return json::stream(stream, "trace", handler);
    };
    EXPECT_TRUE(streamed(R"( {"a": [1, -2.5e2, true, false, null], "trace": [[1, {"b": "c"}], 2],)"
                         R"( "s": "x\"\u00e9\ud83d\ude00\n"} )"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].first, "a");
    EXPECT_EQ(members[0].second, json::Value::parse("[1, -250.0, true, false, null]"));
    EXPECT_EQ(members[1].first, "s");
    EXPECT_EQ(members[1].second, "x\"\xc3\xa9\xf0\x9f\x98\x80\n");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], json::Value::parse(R"([1, {"b": "c"}])"));
    EXPECT_EQ(elements[1], 2);
    EXPECT_FALSE(streamed(R"({"trace": {"a": 1}})")) << "a trace that is no array";
    EXPECT_TRUE(streamed("[]"));

    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"01x", "at byte 1"},
        {"1.", "at byte 2"},
        {"-", "at byte 1"},
        {"\"\\ud800\"", "surrogate"},
        {"\"a", "unexpected end of text at byte 2"},
        {"[1 2]", "at byte 3"},
        {"{\"a\" 1}", "at byte 5"},
        {"tru", "unexpected end of text at byte 3"},
        {"1 2", "expected end of input"},
        {"\"\x01\"", "control character"},
        {"[1, 2", "unexpected end of text at byte 5"},
        {"[1e999]", "number overflow"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            streamed(b.text);
            ADD_FAILURE() << "read";
        } catch (const json::ParseError& e) {
            EXPECT_NE(std::string(e.what()).find(b.error), std::string::npos) << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with("JSON: ")) << e.what();
        }
    }
}

} // namespace
