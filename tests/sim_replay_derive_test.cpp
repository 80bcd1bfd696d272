// What the replay derives from recordings it was not tuned on: small
// synthetic flights, each showing one case (a field known from touchdowns or
// only from its approaches, a receiver's interpolated tail, low passes that
// report altitude 0, both directions of a runway, a flight longer than the
// tanks' range), and the values each must give on the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>

#include <nlohmann/json.hpp>

#include "sim/replay.h"
#include "sim/replay_summary.h"
#include "sim/tokens.h"
#include "tests/support/synthetic_flights.h"

namespace {

using namespace sim;
using synthetic::Script;

constexpr double FIELD_FT = 400.0;
const synthetic::Runway R07 = synthetic::runway_07(FIELD_FT), R25 = synthetic::runway_25(FIELD_FT);
constexpr double PATTERN_FT = FIELD_FT + 1800.0; // a little above the glide path's start

// Taxi out, take off on 07, low approaches to 25, 07 and 25, land on 07, taxi in.
Script calibration_flight() {
    Script s(R07.threshold, 70.0, FIELD_FT);
    s.roll(120, 15, 15).roll(30, 20, 90).fly(60, 110, FIELD_FT + 800);
    s.low_approach(R25, 120, PATTERN_FT).low_approach(R07, 120, PATTERN_FT).low_approach(R25, 120, PATTERN_FT);
    s.landing(R07, 100).roll(120, 15, 15);
    return s;
}

// Recorded from the air to the air: no row on the ground; each direction
// flown twice (one approach alone is no evidence of a runway).
Script airborne_calibration() {
    Script s(R07.before(25000), 70.0, PATTERN_FT);
    s.low_approach(R25, 120, PATTERN_FT).low_approach(R07, 120, PATTERN_FT).low_approach(R25, 120, PATTERN_FT);
    s.low_approach(R07, 120, PATTERN_FT);
    return s;
}

// From the air; the last final's reports stop at 400 ft above the field, and
// the receiver fills the gap to the taxiing aircraft's ground reports with a
// tail of slow rows at that altitude.
Script flight_with_a_tail() {
    Script s(R07.before(25000), 70.0, PATTERN_FT);
    s.low_approach(R25, 120, PATTERN_FT).low_approach(R07, 120, PATTERN_FT).low_approach(R07, 120, PATTERN_FT);
    s.fly_to(R25.before(10000), 110, R25.path_ft(10000)).fly_to(R25.before(2323), 110, FIELD_FT + 400);
    s.tail(4, 20).roll(150, 15, 15);
    return s;
}

// Low approaches at 150 kt whose rows below 100 ft above the field say
// altitude 0 (the receiver's lowest level).
Script low_passes_reported_as_ground() {
    Script s(R07.threshold, 70.0, FIELD_FT);
    s.roll(120, 15, 15).roll(30, 20, 90).fly(60, 110, FIELD_FT + 800);
    s.report_ground_below(FIELD_FT + 100);
    s.low_approach(R25, 150, PATTERN_FT).low_approach(R07, 150, PATTERN_FT).low_approach(R25, 150, PATTERN_FT);
    s.report_ground_below(-10000);
    s.landing(R07, 100).roll(120, 15, 15);
    return s;
}

struct Recording {
    const char* name;
    std::function<Script()> script;
    bool trace_format;
    ElevationSource elevation_from;
};

const Recording RECORDINGS[] = {
    {"calibration flight, rows",      calibration_flight,            false, ElevationSource::touchdowns},
    {"calibration flight, trace",     calibration_flight,            true,  ElevationSource::touchdowns},
    {"from the air to the air",       airborne_calibration,          false, ElevationSource::approaches},
    {"an interpolated tail",          flight_with_a_tail,            false, ElevationSource::approaches},
    {"low passes reported as ground", low_passes_reported_as_ground, false, ElevationSource::touchdowns},
};

Replay load(const Recording& recording, const Script& script) {
    return Replay::parse(recording.trace_format ? script.trace_json() : script.rows_json(), recording.name);
}

// Each recording with its script and its replay (loaded once); a failure
// names the recording and says what was derived from it.
void for_each_recording(const std::function<void(const Recording&, const Script&, const Replay&)>& check) {
    struct Loaded {
        Script script;
        Replay replay;
    };
    static const std::vector<Loaded> loaded = [] {
        std::vector<Loaded> all;
        for (const Recording& recording : RECORDINGS) {
            Script script = recording.script();
            all.push_back({script, load(recording, script)});
        }
        return all;
    }();
    for (std::size_t k = 0; k < std::size(RECORDINGS); ++k) {
        SCOPED_TRACE(RECORDINGS[k].name);
        SCOPED_TRACE(describe(loaded[k].replay));
        check(RECORDINGS[k], loaded[k].script, loaded[k].replay);
    }
}

const Runway* runway_on(const Replay& replay, double course) {
    for (const Runway& r : replay.runways())
        if (std::fabs(geo::angle_difference(r.localizer.course_deg, course)) < 1.0) return &r;
    return nullptr;
}

// The field's elevation from the evidence that holds, and one localizer for
// each direction flown, on the runway's centre line, touching down where the
// glide path meets the runway.
TEST(ReplaySynthetic, FindsTheFieldAndALocalizerForEachDirectionFlown) {
    for_each_recording([](const Recording& recording, const Script&, const Replay& replay) {
        const Airfield* field = replay.flight().airfields.nearest_known(R07.touchdown());
        ASSERT_TRUE(field);
        EXPECT_NEAR(*field->elevation_ft, FIELD_FT, 25.0);
        EXPECT_EQ(field->source, recording.elevation_from);
        EXPECT_EQ(replay.runways().size(), 2u);
        for (const synthetic::Runway& truth : {R07, R25}) {
            SCOPED_TRACE(truth.course_deg);
            const Runway* found = runway_on(replay, truth.course_deg);
            ASSERT_TRUE(found);
            EXPECT_NEAR(geo::angle_difference(found->localizer.course_deg, truth.course_deg), 0.0, 0.1);
            EXPECT_LT(std::fabs(geo::cross_track_m(truth.touchdown(), truth.course_deg, found->localizer.touchdown)), 10.0);
            EXPECT_LT(geo::distance_m(found->localizer.touchdown, truth.touchdown()), 150.0);
            EXPECT_NEAR(found->localizer.elevation_ft, FIELD_FT, 25.0);
        }
    });
}

// Recorded from the air, go-arounds from 200 ft over each runway (climbing
// away at their lowest, not passing along it at 50 ft): the field and the
// touchdowns where those heights put them, and the summary says it guessed.
TEST(ReplaySynthetic, AGoAroundIsNoLowPass) {
    Script s(R07.before(25000), 70.0, PATTERN_FT);
    for (int k = 0; k < 2; ++k) s.missed_approach(R25, 120, 200, PATTERN_FT).missed_approach(R07, 120, 200, PATTERN_FT);
    Replay replay = Replay::parse(s.rows_json(), "go-arounds");
    std::string summary = describe(replay);
    SCOPED_TRACE(summary);
    const Airfield* field = replay.flight().airfields.nearest_known(R07.touchdown());
    ASSERT_TRUE(field);
    EXPECT_NEAR(*field->elevation_ft, FIELD_FT, 25.0);
    EXPECT_EQ(field->source, ElevationSource::approaches);
    
    EXPECT_NE(summary.find("4 climbed away: the lowest taken as 200 ft above it"), std::string::npos);
    ASSERT_EQ(replay.runways().size(), 2u);
    for (const synthetic::Runway& truth : {R07, R25}) {
        SCOPED_TRACE(truth.course_deg);
        const Runway* found = runway_on(replay, truth.course_deg);
        ASSERT_TRUE(found);
        EXPECT_LT(geo::distance_m(found->localizer.touchdown, truth.touchdown()), 150.0);
    }
}

// A descent that lines up once, without a landing, is no runway: no
// localizer is made up for it, and NAV1 stays on the runways flown.
TEST(ReplaySynthetic, OneApproachAloneIsNoRunway) {
    Script s(R25.before(25000), 250.0, PATTERN_FT);
    s.low_approach(R25, 120, PATTERN_FT).low_approach(R07, 120, PATTERN_FT).low_approach(R25, 120, PATTERN_FT);
    Replay replay = Replay::parse(s.rows_json(), "one approach to 07");
    SCOPED_TRACE(describe(replay));
    ASSERT_EQ(replay.runways().size(), 1u);
    EXPECT_NEAR(replay.runways()[0].localizer.course_deg, R25.course_deg, 1.0);
    EXPECT_EQ(replay.runways()[0].approaches, 3u) << "two finals and the level run in to the first";
}

// An airfield 80 km from the first, 800 ft higher, landed on: its own
// elevation there, the first's at the first, each only near itself.
TEST(ReplaySynthetic, AFarAirfieldHasItsOwnElevation) {
    const synthetic::Runway far{geo::destination(R07.threshold, 90.0, 80000.0), 70.0, FIELD_FT + 800.0};
    Script s(R07.threshold, 70.0, FIELD_FT);
    s.roll(120, 15, 15).roll(30, 20, 90).fly(60, 110, FIELD_FT + 800);
    s.low_approach(far, 120, far.field_ft + 1800).landing(far, 100).roll(120, 15, 15);
    Replay replay = Replay::parse(s.rows_json(), "to a far airfield");
    SCOPED_TRACE(describe(replay));
    // (The first known from its lift-off alone: the first airborne row 5 s
    // after the roll's last, carried back half way at its climb, 33 ft high.)
    struct Row {
        geo::LatLon place;
        double elevation, tolerance;
    } fields[] = {{R07.touchdown(), FIELD_FT, 40.0}, {far.touchdown(), far.field_ft, 25.0}};
    for (const Row& row : fields) {
        const Airfield* field = replay.flight().airfields.nearest_known(row.place);
        ASSERT_TRUE(field);
        EXPECT_LT(geo::distance_m(field->position, row.place), AIRFIELD_RADIUS_M);
        EXPECT_NEAR(*field->elevation_ft, row.elevation, row.tolerance);
    }
    Replay::Frame end = replay.at(replay.end_time());
    EXPECT_NEAR(end.pose.altitude_ft, far.field_ft, 25.0);
}

// A level run down the line of a runway, 1500 ft above the field, is an
// approach: NAV1 is on that runway's localizer all along it, centred (not on
// the other runway's, whose final comes next).
TEST(ReplaySynthetic, ALevelRunIsAnApproach) {
    Script s(R07.threshold, 70.0, FIELD_FT);
    s.roll(120, 15, 15).roll(30, 20, 90).fly(60, 110, FIELD_FT + 800);
    s.low_approach(R07, 120, PATTERN_FT).low_approach(R07, 120, PATTERN_FT).low_approach(R25, 120, PATTERN_FT);
    s.fly_to(R07.before(20000), 140, FIELD_FT + 1500);
    double from = s.time();
    s.fly_to(R07.before(3000), 140, FIELD_FT + 1500);
    double to = s.time();
    s.fly_to(R25.before(12000), 140, PATTERN_FT).landing(R25, 100).roll(120, 15, 15);
    Replay replay = Replay::parse(s.rows_json(), "a level run on 07");
    SCOPED_TRACE(describe(replay));
    State state;
    Model model(state);
    for (double t = from + 60; t < to - 10; t += 20) {
        SCOPED_TRACE(t);
        replay.apply(t, state, model);
        ASSERT_TRUE(model.nav_aid(1));
        EXPECT_NEAR(model.nav_aid(1)->course_deg, R07.course_deg, 1.0);
        EXPECT_NEAR(state.variable(token::nav1_deviation), 0.0, 10.0);
    }
}

// Every final, as a pilot watching the panel sees it: NAV1 on the runway
// flown, centred on its localizer and glide path; the height above the
// field; the levers up and the vertical speed as recorded.
TEST(ReplaySynthetic, EachFinalShowsTheRunwayFlown) {
    for_each_recording([](const Recording&, const Script& script, const Replay& replay) {
        State state;
        Model model(state);
        for (const synthetic::Final& final : script.finals()) {
            SCOPED_TRACE(final.runway.course_deg);
            for (double t = final.from + 10; t < final.to - 10; t += 15) {
                SCOPED_TRACE(t);
                replay.apply(t, state, model);
                ASSERT_TRUE(model.nav_aid(1));
                EXPECT_NEAR(model.nav_aid(1)->course_deg, final.runway.course_deg, 1.0);
                EXPECT_EQ(state.variable(token::course), model.nav_aid(1)->course_deg);
                EXPECT_EQ(state.variable(token::nav1_usable), 1.0);
                EXPECT_NEAR(state.variable(token::nav1_deviation), 0.0, 10.0);
                EXPECT_EQ(state.variable(token::glideslope_usable), 1.0);
                EXPECT_NEAR(state.variable(token::glideslope_deviation), 0.0, 10.0);
                Pose pose = model.pose();
                EXPECT_FALSE(pose.on_ground);
                EXPECT_NEAR(pose.height_ft, pose.altitude_ft - FIELD_FT, 25.0);
                EXPECT_LT(pose.vertical_speed_fpm, -300.0);
                EXPECT_GE(state.variable(token::power_lever_1), 0.4);
            }
        }
    });
}

// Over the runway, low passes are flown, not landed: in the air at their
// speed, levers up, climbing away; the one landing is the last.
TEST(ReplaySynthetic, LowPassesAreFlownNotLanded) {
    for_each_recording([](const Recording&, const Script& script, const Replay& replay) {
        std::size_t landings = 0;
        for (const Runway& r : replay.runways()) landings += r.landings;
        std::size_t flown_landings = 0;
        for (const synthetic::Final& final : script.finals()) {
            flown_landings += final.landing;
            if (final.landing) continue;
            double over_runway = final.to + 10; // 50 ft over the runway
            Replay::Frame f = replay.at(over_runway);
            EXPECT_FALSE(f.pose.on_ground) << over_runway;
            EXPECT_GE(f.power, 0.4);
            Replay::Frame climbing = replay.at(over_runway + 40);
            EXPECT_FALSE(climbing.pose.on_ground);
            EXPECT_GT(climbing.pose.vertical_speed_fpm, 300.0);
            EXPECT_GE(climbing.power, 0.85);
        }
        EXPECT_EQ(landings, flown_landings);
    });
}

// Where the recording ends, the aircraft taxis: on the ground, no stall
// warning, the engines running on taxi power.
TEST(ReplaySynthetic, TheEndOfARecordingIsOnTheGroundWhereItTaxis) {
    for_each_recording([](const Recording&, const Script& script, const Replay& replay) {
        if (script.rows().back().altitude_ft) return; // ends in the air
        State state;
        Model model(state);
        replay.seek(replay.end_time(), state, model);
        EXPECT_TRUE(model.pose().on_ground);
        EXPECT_EQ(state.variable(token::stall_warning), 0.0);
        EXPECT_EQ(state.variable(token::vertical_speed), 0.0);
        EXPECT_EQ(state.variable(token::engine_running_1), 1.0);
        EXPECT_EQ(state.variable(token::engine_running_2), 1.0);
    });
}

// Six hours at cruise power: longer than the tanks last at the model's fuel
// flow. The fuel is what the flight must have had: every tank above the
// low-fuel mark to the end, the centre tank feeding first, and the engines
// running at the end.
TEST(ReplaySynthetic, ALongFlightHasTheFuelItFlewWith) {
    Script script(R07.threshold, 70.0, FIELD_FT, 10.0);
    script.roll(120, 15, 15).roll(30, 20, 90).fly(900, 140, 8000).fly(6 * 3600, 160, 8000);
    const synthetic::Runway far = synthetic::runway_07(300.0);
    script.fly(1200, 140, 1500).fly(300, 110, 300).roll(40, 90, 20).roll(120, 15, 15);
    (void)far;
    Replay replay = Replay::parse(script.rows_json(), "long flight");
    SCOPED_TRACE(describe(replay));
    const FuelPlan& fuel = replay.flight().fuel;
    EXPECT_GT(fuel.burned_lb, 2 * Model::MAIN_TANK_LB + Model::CENTRE_TANK_LB) << "longer than the tanks last";
    EXPECT_LT(fuel.burn_scale, 1.0);
    State state;
    Model model(state, Model::Start::cruise);
    Replay::Frame start = replay.at(0);
    for (double t = 0; t <= replay.end_time(); t += 60) {
        replay.apply(t, state, model);
        for (uint32_t tank : {token::fuel_left, token::fuel_right, token::fuel_centre})
            ASSERT_GE(state.variable(tank), 100 * FUEL_RESERVE - 1e-9) << t << " tank " << tank;
    }
    Replay::Frame end = replay.at(replay.end_time());
    EXPECT_NEAR(end.fuel_left, 100 * FUEL_RESERVE, 0.5);
    EXPECT_NEAR(end.fuel_centre, 100 * FUEL_RESERVE, 0.5);
    EXPECT_GT(start.fuel_centre, 90.0) << "a long flight fills the centre tank";
    Replay::Frame climbed = replay.at(1800);
    EXPECT_LT(climbed.fuel_centre, start.fuel_centre) << "which feeds first";
    EXPECT_GT(climbed.fuel_centre, 100 * FUEL_RESERVE);
    EXPECT_EQ(climbed.fuel_left, start.fuel_left);
    replay.seek(replay.end_time() - 300, state, model);
    for (uint32_t running : {token::engine_running_1, token::engine_running_2, token::generator_1, token::generator_2})
        EXPECT_EQ(state.variable(running), 1.0) << running;
    EXPECT_GT(state.variable(token::engine_rpm_1), 1000.0);
}

// Starting a replay late, or seeking on from an earlier moment, shows what
// playing it from the start shows, in every token the gauges read.
TEST(ReplaySynthetic, StartingLateShowsWhatPlayingFromTheStartShows) {
    Replay replay = Replay::parse(calibration_flight().rows_json(), "calibration");
    State played_state, sought_on_state;
    Model played(played_state, Model::Start::cruise), sought_on(sought_on_state, Model::Start::cruise);
    replay.seek(0, played_state, played);
    replay.seek(0, sought_on_state, sought_on);
    double t = 0;
    for (double until : {1000.0, 1300.0, 1700.0}) {
        SCOPED_TRACE(until);
        replay.play_on(t, until, sought_on_state, sought_on);
        for (; t < until - 1e-9; t += 0.1) {
            played.step(0.1);
            replay.apply(t + 0.1, played_state, played);
        }
        State state;
        Model model(state, Model::Start::cruise);
        replay.seek(until, state, model);
        for (const State* sought : {&state, &sought_on_state}) {
            SCOPED_TRACE(sought == &state ? "started late" : "sought on");
            for (const TokenInfo& token : tokens()) {
                double tolerance = token.id == token::fuel_left || token.id == token::fuel_right || token.id == token::fuel_centre
                                       ? 0.01 * played_state.variable(token.id)
                                       : 0.005 * (token.max - token.min);
                EXPECT_NEAR(sought->variable(token.id), played_state.variable(token.id), tolerance) << token.name;
            }
        }
    }
}

// Take off, climb to 3000 ft on 070, level; turn to 160 and descend to 2000 ft, level.
Script climb_and_descent() {
    Script s(R07.threshold, 70.0, FIELD_FT);
    s.roll(120, 15, 15).roll(30, 20, 90).fly(260, 120, 3000).fly(300, 140, 3000);
    s.fly_to(geo::destination(s.rows().back().position, 160, 8000), 140, 3000).fly(200, 140, 2000).fly(300, 140, 2000);
    return s;
}

// What the crew selected, in the trace's reports from 600 s on.
nlohmann::json selections(const synthetic::Row& row, std::size_t) {
    if (row.t < 600) return nullptr;
    return {{"nav_altitude_mcp", 2000}, {"nav_heading", 158}, {"nav_qnh", 1020.0}};
}

// The autopilot's readouts and the altimeter's setting: what the crew
// selected where the recording says, else what the aircraft does (the
// heading flown, the level it levels off at, the climb or descent).
TEST(ReplaySynthetic, AutopilotTargetsFollowTheRecording) {
    Script script = climb_and_descent();
    Replay rows = Replay::parse(script.rows_json(), "rows"), trace = Replay::parse(script.trace_json(1.7e9, selections), "trace");
    struct Row {
        const char* what;
        const Replay& replay;
        double t;
        double altitude, heading, vertical_speed, altimeter_inhg;
    } cases[] = {
        // what                           replay  t     altitude  heading  VS     altimeter
        {"on the ground, before take-off", rows,  60,   3000,     70,      0,     29.92},
        {"climbing",                       rows,  250,  3000,     70,      600,   29.92},
        {"level at 3000",                  rows,  600,  3000,     70,      0,     29.92},
        {"descending",                     rows,  920,  2000,     160,     -300,  29.92},
        {"level at 2000",                  rows,  1200, 2000,     160,     0,     29.92},
        {"climbing, nothing selected",     trace, 250,  3000,     70,      600,   29.92},
        {"level, selections reported",     trace, 700,  2000,     158,     0,     1020.0 / 33.86389},
        {"descending, selections",         trace, 920,  2000,     158,     -300,  1020.0 / 33.86389},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.what);
        State state;
        Model model(state);
        row.replay.apply(row.t, state, model);
        EXPECT_EQ(state.variable(token::altitude_target), row.altitude);
        EXPECT_EQ(state.variable(token::heading_target), row.heading);
        EXPECT_NEAR(state.variable(token::vertical_speed_target), row.vertical_speed, 100.0);
        EXPECT_NEAR(state.variable(token::barometric_setting), row.altimeter_inhg, 1e-3);
    }
}

// The summary says what was derived and from what, as text and as JSON (the
// courses of 070 and 250 at the runway are 069.9 and 250.1 at the middle of
// the finals, ten kilometres away, where the meridians lean by 0.1 degree).
TEST(ReplaySynthetic, TheSummarySaysWhatWasDerived) {
    struct Row {
        const Recording& recording;
        const char* elevation_from;
    } cases[] = {{RECORDINGS[0], "touchdowns and lift-offs"}, {RECORDINGS[2], "approaches"}};
    for (const Row& row : cases) {
        SCOPED_TRACE(row.recording.name);
        Replay replay = load(row.recording, row.recording.script());
        std::string text = describe(replay);
        EXPECT_NE(text.find(std::string(" ") + row.elevation_from), std::string::npos) << text;
        EXPECT_NE(text.find("localizer on course 69.9"), std::string::npos) << text;
        EXPECT_NE(text.find("localizer on course 250.1"), std::string::npos) << text;
        EXPECT_NE(text.find("fuel at the start"), std::string::npos) << text;
        nlohmann::json summary = nlohmann::json::parse(summary_json(replay));
        EXPECT_EQ(summary.at("localizers").size(), 2u);
        EXPECT_EQ(summary.at("airfields").at(0).at("from"), row.elevation_from);
        EXPECT_EQ(summary.at("text"), text);
        EXPECT_GT(summary.at("phases").size(), 4u);
    }
}

// The lines of a text, and how many characters each has (UTF-8 counted
// by characters).
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::size_t characters(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool joins_a_neighbour(const PhaseSpan& s) {
    return s.phase == Phase::taxi || s.phase == Phase::climb || s.phase == Phase::cruise || s.phase == Phase::descent;
}

// The flight's timeline and the summary a pilot reads: one stretch after
// another from the first row to the last, an approach stretch for each
// approach found, in order, a landing for each touchdown, no taxi, climb,
// cruise or descent under a minute; the summary in short lines, its
// approaches a list of as many as it counts, each at the time its final
// began, to the localizer flown, as low as the final came.
TEST(ReplaySynthetic, TheTimelineAndTheSummaryTellTheFlightOnce) {
    const std::map<std::string, std::size_t> touchdowns = {
        {"calibration flight, rows", 1}, {"calibration flight, trace", 1}, {"from the air to the air", 0},
        {"an interpolated tail", 1},     {"low passes reported as ground", 1}};
    for_each_recording([&](const Recording& recording, const Script& script, const Replay& replay) {
        const Flight& f = replay.flight();
        const std::vector<PhaseSpan>& spans = f.timeline;
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.front().from, 0.0);
        EXPECT_EQ(spans.back().to, f.end);
        std::vector<std::size_t> approach_spans;
        std::size_t landing_spans = 0;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            const PhaseSpan& s = spans[k];
            SCOPED_TRACE(testing::Message() << "stretch " << k << " from " << s.from << " to " << s.to);
            if (k > 0) {
                EXPECT_EQ(s.from, spans[k - 1].to);
            }
            EXPECT_TRUE(s.phase) << "a gap where the recording has none";
            EXPECT_EQ(s.approach.has_value(), s.phase == Phase::approach);
            if (s.approach) approach_spans.push_back(*s.approach);
            landing_spans += s.phase == Phase::landing;
            if (joins_a_neighbour(s)) {
                EXPECT_GE(s.to - s.from, SHORTEST_PHASE_S) << name_of(*s.phase);
            }
        }
        std::vector<std::size_t> every(f.approaches.size());
        std::iota(every.begin(), every.end(), std::size_t{0});
        EXPECT_EQ(approach_spans, every);
        EXPECT_EQ(landing_spans, touchdowns.at(recording.name));

        const std::string text = describe(replay);
        std::size_t listed = 0, counted = 0, in_phases = 0;
        for (const std::string& line : lines_of(text)) {
            EXPECT_LE(characters(line), 80u) << line;
            std::size_t number = 0;
            int course = 0, h = 0, m = 0, sec = 0, lowest = 0;
            if (line.ends_with(" approaches:") || line.ends_with(" approach:")) {
                counted = std::stoul(line);
                continue;
            }
            if (std::sscanf(line.c_str(), "  approach %zu to the %d\u00b0 localizer at %d:%d:%d, ", &number, &course, &h,
                            &m, &sec) != 5)
                continue;
            SCOPED_TRACE(line);
            ASSERT_EQ(number, ++listed);
            const double at = h * 3600 + m * 60 + sec;
            EXPECT_NEAR(at, f.approaches[number - 1].from, 0.5);
            auto final = std::find_if(script.finals().begin(), script.finals().end(),
                                      [&](const synthetic::Final& fl) { return std::fabs(fl.from - at) <= 10.0; });
            if (final == script.finals().end()) continue; // flown by hand, not a scripted final
            EXPECT_NEAR(geo::angle_difference(course, final->runway.course_deg), 0.0, 1.0);
            if (final->landing) {
                EXPECT_TRUE(line.ends_with(", landed"));
                continue;
            }
            const std::size_t low = line.find(", lowest ");
            ASSERT_NE(low, std::string::npos);
            EXPECT_EQ(std::sscanf(line.c_str() + low, ", lowest %d ft", &lowest), 1);
            // As low as the recording says the final came (50 ft over the
            // runway, unless its lowest rows say "ground").
            double reported = INFINITY;
            for (const synthetic::Row& row : script.rows())
                if (row.t >= final->from && row.t <= final->to + 60 && row.altitude_ft)
                    reported = std::min(reported, *row.altitude_ft - FIELD_FT);
            EXPECT_NEAR(lowest, reported, 20);
        }
        for (std::size_t at = text.find("approach ", text.find("phases:")); at != std::string::npos;
             at = text.find("approach ", at + 1))
            ++in_phases;
        EXPECT_EQ(listed, f.approaches.size());
        EXPECT_EQ(counted, f.approaches.size());
        EXPECT_EQ(in_phases, f.approaches.size());
        EXPECT_GE(f.approaches.size(), script.finals().size());

        nlohmann::json summary = nlohmann::json::parse(summary_json(replay));
        EXPECT_EQ(summary.at("approaches").size(), f.approaches.size());
        EXPECT_EQ(summary.at("landings").size(), landing_spans);
        EXPECT_EQ(summary.at("phases").size(), spans.size());
    });
}

// A gap in the recording is a gap in the timeline, from the last row before
// it to the first after, named so in the summary; rows a little further apart
// than usual are none.
TEST(ReplaySynthetic, AGapInTheRecordingIsAGapInTheTimeline) {
    struct Case {
        double from, to;
        bool gap;
    } cases[] = {{0, 0, false}, {400, 400 + DATA_GAP_S - 20, false}, {400, 1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unheard from " << c.from << " to " << c.to);
        Script script = calibration_flight();
        script.unheard(c.from, c.to);
        Replay replay = Replay::parse(script.rows_json(), "with a gap");
        const std::string text = describe(replay);
        SCOPED_TRACE(text);
        std::vector<PhaseSpan> gaps;
        for (const PhaseSpan& s : replay.flight().timeline)
            if (!s.phase) gaps.push_back(s);
        ASSERT_EQ(gaps.size(), c.gap ? 1u : 0u);
        EXPECT_EQ(text.find("no data") != std::string::npos, c.gap);
        if (!c.gap) continue;
        auto before = std::find_if(script.rows().rbegin(), script.rows().rend(), [&](const auto& r) { return r.t <= c.from; });
        auto after = std::find_if(script.rows().begin(), script.rows().end(), [&](const auto& r) { return r.t >= c.to; });
        EXPECT_EQ(gaps[0].from, before->t);
        EXPECT_EQ(gaps[0].to, after->t);
    }
}

// The seek bar's marks: every approach at its start, named with its number
// and localizer, and every touchdown, in time order.
TEST(ReplaySynthetic, TheSeekBarMarksEveryApproachAndLanding) {
    for_each_recording([](const Recording&, const Script&, const Replay& replay) {
        const Flight& f = replay.flight();
        std::vector<std::pair<double, std::string>> expected;
        for (std::size_t k = 0; k < f.approaches.size(); ++k) {
            char label[64];
            long course = std::lround(f.runways[f.approaches[k].runway].localizer.course_deg);
            std::snprintf(label, sizeof label, "approach %zu to the %03ld\u00b0 localizer", k + 1, course);
            expected.emplace_back(f.approaches[k].from, label);
        }
        for (const PhaseSpan& s : f.timeline)
            if (s.phase == Phase::landing) expected.emplace_back(s.from, "landing");
        std::sort(expected.begin(), expected.end());
        std::vector<std::pair<double, std::string>> marked;
        for (const ReplayMark& mark : replay_marks(replay)) {
            marked.emplace_back(mark.t, mark.label);
            EXPECT_EQ(mark.kind == ReplayMark::Kind::landing, mark.label == "landing");
        }
        EXPECT_EQ(marked, expected);
    });
}

} // namespace
