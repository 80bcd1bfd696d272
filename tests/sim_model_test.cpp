// The simulation model: its table of tokens and key events against the built
// modules, every key event's effect, the engines' steady states and direction
// of change, the warnings, the autopilot and the flight, determinism and a
// memory that stays flat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <map>
#include <set>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The inner #if stands on a line of its own because a
// compiler without that macro could not parse the call in one combined condition.
#define SIM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro instead. A compiler that sets both still builds, as defining a macro
// twice with the same text is allowed.
#define SIM_TEST_ASAN 1
#endif
#ifdef SIM_TEST_ASAN
// Under the address sanitizer malloc belongs to the sanitizer, so the C library's own counters
// would not see the model's allocations. Declared by hand here, which keeps the sanitizer's header
// out of the build.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's allocator
#else
#include <malloc.h>
#endif

#include "gauges/annunciator/Tarvek_annunciator.h"
#include "manifest/module_manifest.h"
#include "sim/model.h"
#include "sim/tokens.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using namespace sim;

// The temperature tokens are in degrees Rankine, 1.8 of them to a kelvin: 671.67 / 1.8 = 373.15 K,
// less 273.15 gives 100 °C.
double celsius(double rankine) { return rankine / 1.8 - 273.15; }

// The state's key events to the model, as the Simulation passes them on (the
// model does not listen by itself).
void answer(State& state, Model& model) {
    // The listener holds the model by reference, so no key event may be triggered on the state
    // once the model is gone. Tests that write tokens directly and trigger no key event do without
    // this call.
    state.set_key_event_listener([&model](const KeyEvent& event) { model.handle(event); });
}

// Goes through both tables once, using a set to spot a repeated id, then asks for ids that neither
// table has.
TEST(TokenTable, EveryEntryIsUniqueAndStartsInsideItsRange) {
    std::set<uint32_t> ids;
    for (const TokenInfo& t : tokens()) {
        SCOPED_TRACE(t.id);
        // insert() returns false in its second member when the id is already in the set.
        EXPECT_TRUE(ids.insert(t.id).second) << "twice in the table";
        EXPECT_LE(t.min, t.max);
        EXPECT_GE(t.initial, t.min);
        EXPECT_LE(t.initial, t.max);
        // Compares addresses, not contents: the lookup must return the table's own entry. The loop
        // therefore takes its entries by reference, as a copy would have another address.
        EXPECT_EQ(find_token(t.id), &t);
    }
    std::set<uint32_t> keys;
    for (const KeyEventInfo& k : key_events()) EXPECT_TRUE(keys.insert(k.id).second) << std::hex << k.id;
    // An unknown id gives a null pointer, so a caller that dereferences the result must know that
    // the id is in the table.
    EXPECT_EQ(find_token(12345), nullptr);
    EXPECT_EQ(find_key_event(0x12345), nullptr);
}

// Every write is held to the table's range, an angle wrapped around its
// circle; an input that is no number reads as the table's initial value.
TEST(TokenTable, WritesAreHeldToItsRangesAndReadsFallBackToItsInitialValues) {
    // A new State for each token keeps a value written for one from reaching the checks of the
    // next.
    for (const TokenInfo& t : tokens()) {
        SCOPED_TRACE(t.name);
        State state;
        const double span = t.max - t.min;
        // Kept and read differ in the two infinite cases alone: a write stops an infinity at the
        // end of the range, while a read takes it for no number and gives the initial value.
        struct Case {
            double written, kept, read; // kept by a write; read back as an input
        };
        // A circle wraps where other tokens stop. On a range of 0 to 360, 450 is kept as 90 and
        // -90 as 270; a plain range would keep 360 and 0.
        const bool circle = t.limit == Limit::circle;
        // The fourth case goes a million turns and a half past the start of a circle, so wrapping
        // has to work in one go for far values too. Other tokens get 1e300 there and must stop at
        // their maximum.
        const Case cases[] = {
            {t.min + 0.25 * span, t.min + 0.25 * span, t.min + 0.25 * span},
            {t.max + 0.25 * span, circle ? t.min + 0.25 * span : t.max, circle ? t.min + 0.25 * span : t.max},
            {t.min - 0.25 * span, circle ? t.min + 0.75 * span : t.min, circle ? t.min + 0.75 * span : t.min},
            {circle ? t.min + 1e6 * span + 0.5 * span : 1e300, circle ? t.min + 0.5 * span : t.max,
             circle ? t.min + 0.5 * span : t.max},
            {INFINITY, t.max, t.initial},
            {-INFINITY, t.min, t.initial},
        };
        for (const Case& c : cases) {
            write_token(state, t.id, c.written);
            // The tolerance grows with the span because the million turns cost digits: near 3.6e8
            // neighbouring doubles lie about 6e-8 apart, well inside the 3.6e-7 allowed on a span
            // of 360.
            EXPECT_NEAR(state.variable(t.id), c.kept, 1e-9 * std::max(1.0, span)) << c.written;
            // Stores the raw number past the table, so that what comes back is the work of
            // read_token alone and not of the write before it.
            state.set_variable(t.id, c.written);
            EXPECT_NEAR(read_token(state, t.id), c.read, 1e-9 * std::max(1.0, span)) << c.written;
        }
        // NaN stands apart from the cases because it is checked on the read side only. The result
        // must equal the initial value exactly, as no arithmetic is involved.
        state.set_variable(t.id, std::nan(""));
        EXPECT_EQ(read_token(state, t.id), t.initial);
    }
    State state;
    state.set_variable(12345, 1e300);
    EXPECT_EQ(read_token(state, 12345), 1e300) << "a number the table does not know is read as it is";
}

// The unit factors live in sim/geo.h and the tokens' scales in sim/tokens.*;
// every token is written through the table (write_token), which holds it to
// its range: nowhere else in sim/ are they written again.
TEST(TokenTable, ItsNumbersAndTheUnitFactorsAreWrittenOnce) {
    // Each number is paired with the start of the file name that may hold it: "geo.h" admits that
    // header, "tokens." both the header and the source file. The patterns also accept the longer
    // spellings, such as 1852.0 or 0.3048 with more digits.
    struct Number {
        const char* literal; // as a regular expression
        const char* home;
    } numbers[] = {
        {"0\\.3048\\d*", "geo.h"},  {"1852(\\.0)?", "geo.h"},    {"3386\\.\\d*", "geo.h"},    {"33\\.86\\d*", "geo.h"},
        {"70\\.72\\d*", "geo.h"},   {"459\\.67\\d*", "geo.h"},  {"144(\\.0)?", "geo.h"},      {"29\\.92", "geo.h"},
        {"624(\\.0)?", "tokens."},  {"127(\\.0)?", "tokens."},  {"32767(\\.0)?", "tokens."}, {"16383(\\.0)?", "tokens."},
    };
    // The iterator does not go down into subfolders, so the rule covers the files directly in
    // sim/.
    const std::filesystem::path sim_dir = std::filesystem::path(GAUGE_SOURCE_DIR) / "sim";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sim_dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".cpp") && !name.ends_with(".h")) continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (const Number& n : numbers) {
            // A number is allowed in its home, but the same file is still searched for the numbers
            // that live elsewhere.
            if (name.starts_with(n.home)) continue;
            // The character on either side may be neither a word character nor a dot, so 1852 is
            // not found inside 18520 or 1852.5. The search runs over the raw text, comments
            // included: a number quoted in a comment of another file counts as well.
            const std::regex literal(std::string("(^|[^\\w.])") + n.literal + "($|[^\\w.])");
            EXPECT_FALSE(std::regex_search(source, literal)) << name << " writes " << n.literal << " again";
        }
        // The three files left out are the state itself and the table's source. Anywhere else in
        // the folder a direct call would skip the range check, so even the text of one fails the
        // test.
        if (name != "state.cpp" && name != "state.h" && name != "tokens.cpp")
            EXPECT_EQ(source.find("set_variable("), std::string::npos) << name << " writes a token past the table";
    }
    // Without a minimum the test would pass on a folder with nothing to scan.
    EXPECT_GT(files, 20);
}

// Every built module, run against the model: each token it looks up and each
// key event its mouse areas send is one the model owns.
TEST(TokenTable, CoversEveryTokenAndKeyEventOfTheBuiltModules) {
    // Modules that were not built are skipped, so they are counted: with none built the loop would
    // check nothing and still pass.
    int built = 0;
    for (const ModuleInfo& info : module_manifest) {
        if (!std::filesystem::exists(module_path(info.name))) continue;
        SCOPED_TRACE(info.name);
        ++built;
        State state;
        Model model(state);
        // Connected before the gauge runs, because the clicks below must reach the model for it to
        // note an event it does not know.
        answer(state, model);
        standin::Module gauge(module_path(info.name), state);
        gauge.run_frame();
        // The state logs the ids asked for, and the frame just run has filled that log. It is read
        // before the mouse is used.
        for (uint32_t id : state.lookups()) EXPECT_NE(find_token(id), nullptr) << "token " << id;
        for (const MouseArea* area : gauge.child_areas()) {
            // The centre of the area, rounded down by the integer division, so the click does not
            // fall on an edge shared with a neighbour.
            int32_t x = area->x + area->width / 2, y = area->y + area->height / 2;
            // A drag of one pixel down follows the click, for areas that answer to a movement
            // rather than to a press.
            MousePosition step{x, y + 1};
            gauge.click(x, y);
            gauge.drag({x, y}, std::span(&step, 1));
        }
        // The model remembers the ids it could not handle, so an empty list covers the clicks and
        // drags of the whole gauge at once.
        EXPECT_TRUE(model.unknown_key_events().empty());
    }
    EXPECT_GE(built, 9);
}

// One key event, the token it changes, the value before and after.
struct KeyRow {
    const char* what;
    uint32_t event;
    // The event's parameter is unsigned, so a lever position below zero travels as its two's
    // complement: uint32_t(-4096) is 4294963200, which the model must read as -4096 again.
    uint32_t value;
    uint32_t token;
    // The token's value set just before the event, and the one expected right after it.
    double before, after;
};

// No step runs between the event and the check, so the change must come from handling the event
// itself. A second loop then makes sure that the rows cover the table.
TEST(KeyEvents, EachChangesItsToken) {
    // Lever events count 16383 as full travel: 8192 gives 8192 / 16383, a hair over one half.
    // Feather, -4096, would give about -0.250015 and is held to -0.25; 20000 is held to 1 and -5
    // to 0. A switch standing at 0.5 counts as off and goes to 1. A heading that is no number
    // counts as its initial value before the step is added, which gives 1.
    const KeyRow rows[] = {
        {"HSI source to GPS", key::navigation_source, 0, token::navigation_source, 0, 1},
        {"HSI source back to radio", key::navigation_source, 0, token::navigation_source, 1, 0},
        {"HSI source from an odd value", key::navigation_source, 0, token::navigation_source, 0.5, 1},
        {"flight director on", key::flight_director, 0, token::flight_director, 0, 1},
        {"autopilot on", key::autopilot, 0, token::autopilot, 0, 1},
        {"autopilot off", key::autopilot, 0, token::autopilot, 1, 0},
        {"airspeed hold", key::airspeed_hold, 0, token::airspeed_hold, 0, 1},
        {"heading hold", key::heading_hold, 0, token::heading_hold, 0, 1},
        {"nav hold", key::nav_hold, 0, token::nav_hold, 0, 1},
        {"approach", key::approach_hold, 0, token::approach_hold, 0, 1},
        {"back course", key::back_course_hold, 0, token::back_course_hold, 0, 1},
        {"altitude hold", key::altitude_hold, 0, token::altitude_hold, 0, 1},
        {"wing leveler", key::wing_leveler, 0, token::wing_leveler, 0, 1},
        {"yaw damper off", key::yaw_damper, 0, token::yaw_damper, 1, 0},
        {"airspeed down", key::airspeed_down, 0, token::airspeed_target, 140, 139},
        {"airspeed up", key::airspeed_up, 0, token::airspeed_target, 140, 141},
        {"airspeed not below 0", key::airspeed_down, 0, token::airspeed_target, 0, 0},
        {"heading down", key::heading_down, 0, token::heading_target, 90, 89},
        {"heading up", key::heading_up, 0, token::heading_target, 90, 91},
        {"heading up wraps", key::heading_up, 0, token::heading_target, 359, 0},
        {"heading down wraps", key::heading_down, 0, token::heading_target, 0, 359},
        {"course down", key::course_down, 0, token::course, 194, 193},
        {"course up wraps", key::course_up, 0, token::course, 359, 0},
        {"course down wraps", key::course_down, 0, token::course, 0, 359},
        {"vertical speed down", key::vertical_speed_down, 0, token::vertical_speed_target, 0, -100},
        {"vertical speed up", key::vertical_speed_up, 0, token::vertical_speed_target, 700, 800},
        {"vertical speed held", key::vertical_speed_up, 0, token::vertical_speed_target, 5000, 5000},
        {"altitude down", key::altitude_down, 0, token::altitude_target, 3000, 2900},
        {"altitude up", key::altitude_up, 0, token::altitude_target, 3000, 3100},
        {"altitude not below 0", key::altitude_down, 0, token::altitude_target, 0, 0},
        {"altitude not above the preselect's top", key::altitude_up, 0, token::altitude_target, 50000, 50000},
        {"airspeed not above the table's top", key::airspeed_up, 0, token::airspeed_target, 400, 400},
        {"heading up from no number", key::heading_up, 0, token::heading_target, NAN, 1},
        {"power 1 full", key::power_1, 16383, token::power_lever_1, 0, 1},
        {"power 2 half", key::power_2, 8192, token::power_lever_2, 0, 8192 / 16383.0},
        {"prop 1 feather", key::prop_1, uint32_t(-4096), token::prop_lever_1, 1, -0.25},
        {"prop 2 low", key::prop_2, 4000, token::prop_lever_2, 1, 4000 / 16383.0},
        {"mixture 1 cut-off", key::mixture_1, 0, token::mixture_lever_1, 1, 0},
        {"mixture 2 rich", key::mixture_2, 16383, token::mixture_lever_2, 0, 1},
        {"power held to full", key::power_1, 20000, token::power_lever_1, 0, 1},
        {"mixture held to 0", key::mixture_2, uint32_t(-5), token::mixture_lever_2, 1, 0},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.what);
        // State and model are built anew for each row, so a mode switched on by one row cannot
        // change the outcome of another.
        State state;
        Model model(state);
        answer(state, model);
        // Set directly and not through write_token, so that the NaN row gets its NaN into the
        // state.
        state.set_variable(row.token, row.before);
        state.trigger_key_event(row.event, row.value);
        EXPECT_DOUBLE_EQ(state.variable(row.token), row.after);
    }
    // Turns the check around: a key event added to the table without a row above fails here, by
    // name.
    for (const KeyEventInfo& k : key_events()) {
        bool tested = false;
        for (const KeyRow& row : rows) tested = tested || row.event == k.id;
        EXPECT_TRUE(tested) << "no row for " << k.name;
    }
}

// Heading hold, nav hold and the wing leveler exclude one another: pressing one clears the one
// before it. The model is never stepped, so this happens while the event is handled, not at the
// next update.
TEST(KeyEvents, OneLateralModeAtATime) {
    State state;
    Model model(state);
    answer(state, model);
    state.trigger_key_event(key::heading_hold, 0);
    state.trigger_key_event(key::nav_hold, 0);
    EXPECT_EQ(state.variable(token::heading_hold), 0.0);
    EXPECT_EQ(state.variable(token::nav_hold), 1.0);
    state.trigger_key_event(key::wing_leveler, 0);
    EXPECT_EQ(state.variable(token::nav_hold), 0.0);
    state.trigger_key_event(key::altitude_hold, 0); // vertical: the lateral mode stays
    EXPECT_EQ(state.variable(token::wing_leveler), 1.0);
}

// Sends five events with two unknown ids among them, one sent three times and one once, and a
// known event in between.
TEST(KeyEvents, AnUnknownEventIsReportedOnce) {
    State state;
    Model model(state);
    answer(state, model);
    std::vector<uint32_t> reported;
    model.on_unknown_key_event([&](uint32_t id) { reported.push_back(id); });
    // 0x11 is reported on its first arrival and not on the next two, while navigation_source is
    // handled and not reported. That leaves 0x11 and 0x22, in order of first arrival, both in the
    // callback and in the model's own list.
    for (uint32_t id : {0x11u, key::navigation_source, 0x11u, 0x22u, 0x11u}) state.trigger_key_event(id, 0);
    EXPECT_EQ(reported, (std::vector<uint32_t>{0x11, 0x22}));
    EXPECT_EQ(model.unknown_key_events(), (std::vector<uint32_t>{0x11, 0x22}));
    EXPECT_EQ(state.key_event_count(), 5u) << "every event is still logged";
}

// ---------------------------------------------------------------- engines

struct SteadyRow {
    const char* what;
    // Lever positions as the tokens hold them, 0 to 1; both engines get the same ones.
    double power, prop, mixture;
    // Lower and upper ends of the bands: RPM, inches of mercury, °C and psi, into which the checks
    // convert the tokens. Torque is compared as the token holds it.
    double rpm_lo, rpm_hi, map_lo, map_hi, egt_lo, egt_hi, oil_psi_lo, oil_psi_hi, torque_lo, torque_hi;
};

// After a few minutes at fixed levers on the ground each engine rests in the
// band of a light twin's: idle at 900 RPM, full power governed at the
// propeller lever's speed, the temperatures inside the dials' green.
TEST(Engines, SettleInTheirSteadyStates) {
    // The second and third rows differ in the propeller lever alone. The RPM band drops from
    // around 3400 to around 2850 while the other bands stay the same, so the lever must change the
    // speed and leave manifold pressure and torque about where they were.
    const SteadyRow rows[] = {
        {"idle", 0.0, 1.0, 1.0, 850, 950, 10, 12, 250, 360, 25, 40, 100, 300},
        {"full power", 1.0, 1.0, 1.0, 3380, 3420, 39, 40.5, 480, 580, 55, 70, 800, 950},
        {"full power, propeller back", 1.0, 0.5, 1.0, 2820, 2880, 39, 40.5, 480, 580, 55, 70, 800, 950},
        {"cruise power, leaned", 0.65, 0.75, 0.7, 2400, 2600, 29, 31, 450, 560, 50, 65, 550, 800},
    };
    for (const SteadyRow& row : rows) {
        SCOPED_TRACE(row.what);
        State state;
        Model model(state);
        // The levers are written straight into the state, from which the model reads them as it
        // steps; no key event is needed, hence no listener.
        for (uint32_t id : {token::power_lever_1, token::power_lever_2}) state.set_variable(id, row.power);
        for (uint32_t id : {token::prop_lever_1, token::prop_lever_2}) state.set_variable(id, row.prop);
        for (uint32_t id : {token::mixture_lever_1, token::mixture_lever_2}) state.set_variable(id, row.mixture);
        // 900 steps of a second make a quarter of an hour, long enough for oil and coolant, the
        // slowest values, to come to rest.
        for (int s = 0; s < 900; ++s) model.step(1.0);
        // Each tuple names one engine's tokens, plus its propeller speed, read here after the last
        // step. The first propeller's token counts negative, so its sign is turned to compare both
        // with the same positive quotient.
        for (auto [rpm, map, egt, oil, torque, prop] :
             {std::tuple{token::engine_rpm_1, token::manifold_1, token::egt_1, token::oil_pressure_1, token::torque_1,
                         -state.variable(token::prop_rpm_1)},
              std::tuple{token::engine_rpm_2, token::manifold_2, token::egt_2, token::oil_pressure_2, token::torque_2,
                         state.variable(token::prop_rpm_2)}}) {
            EXPECT_GE(state.variable(rpm), row.rpm_lo);
            EXPECT_LE(state.variable(rpm), row.rpm_hi);
            EXPECT_NEAR(prop, state.variable(rpm) / Model::GEAR_RATIO, 1e-6) << "propeller geared down";
            // The pressure tokens are in pounds per square foot. An inch of mercury is 70.72619 of
            // them, so a manifold pressure of 40 inHg stands in the token as about 2829.
            EXPECT_GE(state.variable(map) / 70.72619, row.map_lo);
            EXPECT_LE(state.variable(map) / 70.72619, row.map_hi);
            EXPECT_GE(celsius(state.variable(egt)), row.egt_lo);
            EXPECT_LE(celsius(state.variable(egt)), row.egt_hi);
            // 144 square inches to the square foot: an oil pressure of 60 psi is 8640 in the
            // token.
            EXPECT_GE(state.variable(oil) / 144.0, row.oil_psi_lo);
            EXPECT_LE(state.variable(oil) / 144.0, row.oil_psi_hi);
            EXPECT_GE(state.variable(torque), row.torque_lo);
            EXPECT_LE(state.variable(torque), row.torque_hi);
        }
        // The slow temperatures are checked on engine 1 alone, with one wide band for the four
        // lever settings.
        EXPECT_GT(celsius(state.variable(token::cht_1)), 60.0);
        EXPECT_LT(celsius(state.variable(token::cht_1)), 240.0);
        // The coolant must rest between 82 and 94 °C at idle as well as at full power, which is
        // what a thermostat is for.
        EXPECT_NEAR(celsius(state.variable(token::coolant_1)), 88.0, 6.0) << "thermostat";
        EXPECT_GT(celsius(state.variable(token::oil_temperature_1)), 60.0);
        EXPECT_LT(celsius(state.variable(token::oil_temperature_1)), 95.0);
    }
}

// Which way each needle goes after a lever moves, second by second.
TEST(Engines, FollowTheLeversWithALag) {
    State state;
    Model model(state);
    answer(state, model);
    state.trigger_key_event(key::power_1, 16383);
    state.trigger_key_event(key::power_2, 16383);
    std::vector<double> rpm;
    // The speed is noted before each step, so rpm[0] belongs to the moment the levers moved and
    // rpm[s] to s seconds later. The last note is at 6 seconds, while the model ends the loop at
    // 7.
    for (int s = 0; s <= 6; ++s) {
        rpm.push_back(state.variable(token::engine_rpm_1));
        model.step(1.0);
    }
    for (std::size_t s = 1; s < rpm.size(); ++s) EXPECT_GT(rpm[s], rpm[s - 1]) << "second " << s;
    EXPECT_LT(rpm[1], 3000.0) << "spools up over seconds, not at once";
    EXPECT_GT(rpm.back(), 3200.0);
    // Compared exactly: both engines got the same inputs, so the same arithmetic must give the
    // same bits.
    EXPECT_EQ(state.variable(token::engine_rpm_1), state.variable(token::engine_rpm_2));
    // Read after 7 seconds at full power, as the starting point for the comparison after another
    // 30.
    double cht = state.variable(token::cht_1), boost = state.variable(token::boost_1);
    model.step(30.0);
    EXPECT_GT(state.variable(token::cht_1), cht) << "the heads warm up slowly";
    EXPECT_GT(boost, 0.3) << "the turbo boosts above the air's pressure";
    EXPECT_GE(state.variable(token::boost_1), boost);

    // The propeller lever back: the governor slows the engine at full power;
    // power and fuel flow fall with the turns, the torque holds.
    state.trigger_key_event(key::prop_1, 0);
    // Ten seconds give the governor time to bring engine 1 down before its speed is read.
    model.step(10.0);
    // With its lever at 0 the governor holds the propeller at 1300 RPM, and the engine turns
    // GEAR_RATIO times as fast.
    EXPECT_NEAR(state.variable(token::engine_rpm_1), 1300.0 * Model::GEAR_RATIO, 30.0);
    EXPECT_GT(state.variable(token::engine_rpm_2), 3350.0);
    EXPECT_NEAR(state.variable(token::torque_1), state.variable(token::torque_2), 0.1 * state.variable(token::torque_2));
    // Power is torque times speed: at about the same torque the slower engine makes less and must
    // burn at least a fifth less fuel.
    EXPECT_LT(model.engine(1).fuel_flow_pph, model.engine(2).fuel_flow_pph * 0.8);
}

// Two ways to stop engine 1 in flight go through the same checks, then a longer run asks the
// feathered one to come to a stop.
TEST(Engines, ACutOffOrFeatheredEngineWindsDown) {
    struct Row {
        const char* what;
        uint32_t event;
        // Signed, so that -4096 can be written as it is; the cast at the trigger gives the event
        // its unsigned form.
        int32_t value;
    } rows[] = {{"mixture cut off", key::mixture_1, 0}, {"feathered", key::prop_1, -4096}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        State state;
        // The cruise start has both engines turning fast, so there is something to wind down from.
        Model model(state, Model::Start::cruise);
        answer(state, model);
        state.trigger_key_event(row.event, uint32_t(row.value));
        // After one second the engine already counts as not running, though it still turns at more
        // than 1000 RPM: the running flag and the speed are separate things.
        model.step(1.0);
        double one_second = state.variable(token::engine_rpm_1);
        EXPECT_EQ(state.variable(token::engine_running_1), 0.0);
        EXPECT_GT(one_second, 1000.0) << "not at once";
        model.step(20.0);
        // Just a fall is asked for here, as this check serves both rows and only the feathered
        // engine is required to stop.
        EXPECT_LT(state.variable(token::engine_rpm_1), one_second);
        EXPECT_GT(state.variable(token::engine_rpm_2), 3000.0) << "the other engine runs on";
        EXPECT_EQ(state.variable(token::torque_1), 0.0);
        EXPECT_GT(state.variable(token::ball), 0.0) << "the ball swings toward the live engine";
    }
    State state;
    Model model(state, Model::Start::cruise);
    answer(state, model);
    state.trigger_key_event(key::prop_1, uint32_t(-4096));
    // A minute, against the 21 seconds of the rows above, lets the engine run down to a standstill
    // and its oil pressure go with it.
    model.step(60.0);
    EXPECT_LT(state.variable(token::engine_rpm_1), 5.0) << "a feathered propeller stops";
    EXPECT_LT(state.variable(token::oil_pressure_1) / 144.0, 20.0) << "no oil pressure at a stopped engine";
}

// The steps build on one another: cut the mixture until the engine is off, give the mixture back
// without a result, then crank until it runs.
TEST(Engines, AStarterCranksAndStartsAnEngine) {
    State state;
    Model model(state);
    state.set_variable(token::mixture_lever_1, 0.0);
    model.step(30.0);
    // ASSERT ends the test here, since an engine still running would make the checks on the
    // starter meaningless.
    ASSERT_EQ(state.variable(token::engine_running_1), 0.0);
    state.set_variable(token::mixture_lever_1, 1.0);
    model.step(5.0);
    EXPECT_EQ(state.variable(token::engine_running_1), 0.0) << "a stopped engine needs its starter";
    state.set_variable(token::starter_1, 1.0);
    // Half a second is too short to start, so the starter must still be engaged; the next five
    // seconds must be enough.
    model.step(0.5);
    EXPECT_EQ(state.variable(token::starter_1), 1.0);
    model.step(5.0);
    EXPECT_EQ(state.variable(token::engine_running_1), 1.0);
    // The model writes this input itself: it sets the starter token back to 0 once the engine
    // runs.
    EXPECT_EQ(state.variable(token::starter_1), 0.0) << "released once running";
    model.step(10.0);
    EXPECT_NEAR(state.variable(token::engine_rpm_1), 900.0, 50.0);
}

// ---------------------------------------------------------------- warnings

struct WarningRow {
    const char* what;
    // Tokens written before the model steps. An empty list leaves the aircraft as it starts: on
    // the ground, engines idling, parking brake set.
    std::vector<std::pair<uint32_t, double>> set;
    double seconds;
    // Points to one of the constants in the annunciator's header and is dereferenced for every
    // row, so it may not be null.
    const annunciator::Legend* legend;
    bool lit;
};

// Whether the annunciator module, run over the state, lights the legend. A
// discharge lights AMPS only after 20 updates in a row, so it runs 25.
bool annunciated(State& state, const annunciator::Legend& legend) {
    // The module is loaded after the model has stepped, and the model stands still during the
    // frames: the gauge counts its updates over an unchanging state.
    standin::Module gauge(module_path("Tarvek_annunciator"), state);
    for (int update = 0; update < 25; ++update) gauge.run_frame();
    // A light is recognised by its bitmap, the one thing an element shares with its legend. The
    // first icon that has it gives the answer, lit when its value is 1.
    for (const standin::ElementView& e : gauge.elements())
        if (e.kind() == ELEMENT_ICON && e.record->bitmap == legend.bitmap) return e.values[0] == 1.0;
    // Records a failure on its own, because the false returned next would otherwise satisfy the
    // rows that expect a dark light.
    ADD_FAILURE() << "no light " << legend.words;
    return false;
}

// The annunciator's legends arise from the model, as the module reads them.
TEST(Warnings, ArisFromTheModel) {
    // Several legends have a row for each outcome, so that a light stuck on or off fails one of
    // them. The seconds fit the slowest part of each row: one for a switch or a flag, 20 to 30 for
    // an engine to run down, an hour for four consumers to drain the battery.
    const WarningRow rows[] = {
        {"generator off at idle", {}, 5, &annunciator::GEN_1, true},
        {"generator on at power", {{token::power_lever_1, 0.5}}, 10, &annunciator::GEN_1, false},
        {"battery discharging at idle", {}, 5, &annunciator::AMPS, true},
        {"no discharge with a generator", {{token::power_lever_2, 0.5}}, 10, &annunciator::AMPS, false},
        {"parking brake set", {}, 1, &annunciator::PARK_BRAKE, true},
        {"oil pressure fine at idle", {}, 5, &annunciator::OIL_PRESS_1, false},
        {"oil pressure low, engine stopped", {{token::mixture_lever_1, 0}}, 20, &annunciator::OIL_PRESS_1, true},
        {"engine off", {{token::mixture_lever_1, 0}}, 1, &annunciator::ENG_OFF_1, true},
        {"engine failed", {{token::engine_failed_1, 1}}, 1, &annunciator::ENG_OFF_1, true},
        {"fuel low", {{token::fuel_left, 10}}, 1, &annunciator::FUEL_LOW, true},
        {"fuel fine", {}, 1, &annunciator::FUEL_LOW, false},
        {"hydraulics with an engine turning", {}, 5, &annunciator::HYDRAULICS, false},
        {"no hydraulics, both stopped", {{token::mixture_lever_1, 0}, {token::mixture_lever_2, 0}}, 30,
         &annunciator::HYDRAULICS, true},
        {"no stall on the ground", {}, 1, &annunciator::STALL, false},
        {"oil not hot", {{token::power_lever_1, 1}}, 600, &annunciator::OIL_TEMP_1, false},
        {"volts low on a flat battery, both stopped",
         {{token::mixture_lever_1, 0}, {token::mixture_lever_2, 0}, {token::landing_light, 1}, {token::pitot_heat, 1},
          {token::prop_deice, 1}, {token::taxi_light, 1}},
         3600, &annunciator::VOLTS, true},
    };
    for (const WarningRow& row : rows) {
        SCOPED_TRACE(row.what);
        State state;
        Model model(state);
        for (auto [id, v] : row.set) state.set_variable(id, v);
        // The row's whole time goes into a single call, up to 3600 seconds, so step() has to cope
        // with a long interval as it does with a short one.
        model.step(row.seconds);
        EXPECT_EQ(annunciated(state, *row.legend), row.lit);
    }
}

// Two aircraft with a state each, as the first ends far too fast to serve for the stall.
TEST(Warnings, StallAndOverspeedInFlight) {
    State state;
    Model model(state, Model::Start::cruise);
    model.set_controls(-12, 0); // nose down at cruise power
    model.step(60);
    EXPECT_EQ(state.variable(token::overspeed_warning), 1.0);
    State slow_state;
    Model slow(slow_state, Model::Start::cruise);
    for (uint32_t id : {token::power_lever_1, token::power_lever_2}) slow_state.set_variable(id, 0.0);
    slow.set_controls(18, 0); // nose up at idle
    bool warned = false;
    // Stops at the first second with a warning, up to a minute. What the aircraft does after that
    // does not matter, and the lift reserve below belongs to the moment of the warning.
    for (int s = 0; s < 60 && !warned; ++s) {
        slow.step(1.0);
        warned = slow_state.variable(token::stall_warning) == 1.0;
    }
    EXPECT_TRUE(warned);
    // The token's full scale is 32767, so a fifth of it is about 6553.
    EXPECT_LT(slow_state.variable(token::lift_reserve), 32767 * 0.2);
}

// ---------------------------------------------------------------- flight

TEST(Flight, ACoordinatedTurnLoadsAndTurnsAsItsBankSays) {
    // Positive banks here are right wing down, while the bank token has the opposite sign. Both
    // directions are flown, so a sign lost on the way to the heading shows up.
    for (double bank : {-45.0, -30.0, 20.0, 30.0, 45.0}) {
        SCOPED_TRACE(bank);
        State state;
        Model model(state, Model::Start::cruise);
        // Keeps the present pitch and changes the bank alone, so that no climb or dive adds to the
        // load.
        model.set_controls(model.pose().pitch_deg, bank);
        // Ten seconds to roll in; the rate is measured once the bank is steady.
        model.step(10.0);
        EXPECT_NEAR(state.variable(token::bank), -bank, 0.01) << "left wing down counts positive";
        double heading = state.variable(token::heading);
        model.step(1.0);
        // Taken over exactly one second, the difference is the rate in degrees per second.
        // angle_difference keeps it small when the heading passes north in between.
        double rate = geo::angle_difference(state.variable(token::heading), heading);
        // A level turn's rate is g · tan(bank) / speed: at 30° and 150 knots, 9.81 · 0.577 / 77.2
        // = 0.073 rad/s, about 4.2° per second. The sign follows the bank.
        double expected = geo::degrees(geo::GRAVITY * std::tan(geo::radians(bank)) /
                                       (model.pose().ground_speed_kt * geo::MPS_PER_KNOT));
        // Five percent plus a fixed 0.05° per second: about 0.26 on a rate of 4.2.
        EXPECT_NEAR(rate, expected, std::fabs(expected) * 0.05 + 0.05);
        // The token counts 624 to one g. At 45° the load is 1 / cos(45°) = 1.41 g, so the token
        // stands near 882, the same for left and right.
        EXPECT_NEAR(state.variable(token::g_load) / 624.0, 1.0 / std::cos(geo::radians(bank)), 0.03);
    }
}

// Two aircraft start alike and only one gets full power. The other is the yardstick, so the check
// does not depend on what cruise power itself does to the climb.
TEST(Flight, PowerClimbsAndPitchTradesSpeed) {
    State same_state, state;
    Model same(same_state, Model::Start::cruise), model(state, Model::Start::cruise);
    for (uint32_t id : {token::power_lever_1, token::power_lever_2}) state.set_variable(id, 1.0);
    same.step(120.0);
    model.step(120.0);
    // The token is in feet per second; times 60 it is in feet per minute, and the climb must be
    // better by 200 of them.
    EXPECT_GT(state.variable(token::vertical_speed) * 60.0, same_state.variable(token::vertical_speed) * 60.0 + 200.0)
        << "more power, climbing";
    // Read at the end of the full-power climb, so the loss that follows comes from the raised nose
    // and not from the levers.
    double speed = state.variable(token::indicated_airspeed);
    model.set_controls(15.0, 0.0);
    model.step(20.0);
    EXPECT_LT(state.variable(token::indicated_airspeed), speed - 10.0) << "nose up, slower";
}

// Flown without set_controls or the autopilot: with full power and the brake released the model
// lifts off by itself.
TEST(Flight, TakesOffFromTheRunwayWithTheBrakeOff) {
    State state;
    Model model(state);
    answer(state, model);
    state.trigger_key_event(key::power_1, 16383);
    state.trigger_key_event(key::power_2, 16383);
    model.step(30.0);
    // Exactly 0, not nearly: held by the brake, the aircraft may not creep at full power.
    EXPECT_EQ(state.variable(token::indicated_airspeed), 0.0) << "the parking brake holds";
    state.set_variable(token::parking_brake, 0.0);
    model.step(60.0);
    EXPECT_GT(state.variable(token::height_above_ground), 30.0);
    // Five feet per second, or 300 feet per minute: a real climb and not a bounce.
    EXPECT_GT(state.variable(token::vertical_speed), 5.0);
    EXPECT_EQ(state.variable(token::brakes), 0.0);
}

struct AutopilotRow {
    const char* what;
    // Key events sent in this order, each with 0 as its value.
    std::vector<uint32_t> buttons;
    std::vector<std::pair<uint32_t, double>> targets;
    double seconds;
    // The token read at the end, with the value it should have and how far off it may be.
    uint32_t token;
    double expected, tolerance;
};

TEST(Autopilot, EngagedModesFlyTheAircraft) {
    // The cruise start heads 194, which the row without the autopilot expects to find unchanged.
    // From there 10 is 176° to the right and 184° to the left, so the shorter way leads across
    // north.
    const AutopilotRow rows[] = {
        {"heading hold turns to the bug", {key::autopilot, key::heading_hold}, {{token::heading_target, 280}}, 120,
         token::heading, 280, 1},
        {"heading hold across north", {key::autopilot, key::heading_hold}, {{token::heading_target, 10}}, 120,
         token::heading, 10, 1},
        {"altitude hold climbs to the target", {key::autopilot, key::altitude_hold},
         {{token::altitude_target, 7000}, {token::vertical_speed_target, 1000}}, 180, token::altitude, 7000, 30},
        {"altitude hold descends to the target", {key::autopilot, key::altitude_hold},
         {{token::altitude_target, 5000}, {token::vertical_speed_target, -500}}, 240, token::altitude, 5000, 30},
        {"airspeed hold by pitch", {key::autopilot, key::airspeed_hold}, {{token::airspeed_target, 130}}, 120,
         token::indicated_airspeed, 130, 5},
        {"modes without the autopilot fly nothing", {key::heading_hold}, {{token::heading_target, 280}}, 60,
         token::heading, 194, 1},
        {"the autopilot alone holds the wings level", {key::autopilot}, {}, 60, token::bank, 0, 0.5},
    };
    for (const AutopilotRow& row : rows) {
        SCOPED_TRACE(row.what);
        State state;
        Model model(state, Model::Start::cruise);
        answer(state, model);
        for (auto [id, v] : row.targets) state.set_variable(id, v);
        for (uint32_t b : row.buttons) state.trigger_key_event(b, 0);
        model.step(row.seconds);
        double v = state.variable(row.token);
        // Unrolls a heading around the expected one, since plain subtraction fails at north: 359.5
        // against 10 becomes 10 - 10.5 = -0.5, and the miss counts as 10.5° instead of 349.5°.
        if (row.token == token::heading) v = row.expected + geo::angle_difference(v, row.expected);
        EXPECT_NEAR(v, row.expected, row.tolerance);
    }
}

// The aircraft is put below the glide path and beside the localizer, so it has to intercept first
// the one and then the other. It is flown until 3.5 NM remain and judged there.
TEST(Autopilot, NavAndApproachFlyTheLocalizerAndGlidePath) {
    State state;
    Model model(state, Model::Start::cruise);
    answer(state, model);
    Pose start = model.pose();
    start.altitude_ft = 3000.0;
    // 184 feet is the elevation of the ground, the same number given to the localizer below.
    // Altitude and height must differ by it, or the glide path would not fit the terrain.
    start.height_ft = 3000.0 - 184.0;
    model.place(start);
    // A runway 14 NM ahead on the present course, its approach 1.5 NM to the left.
    geo::LatLon touchdown =
        geo::destination(geo::destination(start.position, 194.0, 14 * 1852.0), 194.0 - 90.0, 2800.0);
    // At 2816 feet above the runway a 3° path is met about 8.8 NM out. From 14 NM the aircraft
    // therefore starts below it and flies level until the path comes down to it.
    model.set_nav_aid(1, localizer_at(touchdown, 194.0, 184.0, 3.0));
    // A short step lets the model work out the deviations for the new aid; until then the tokens
    // know nothing of it.
    model.step(0.1);
    EXPECT_EQ(state.variable(token::course), 194.0) << "the course pointer on the localizer";
    EXPECT_LT(state.variable(token::nav1_deviation), -60.0) << "the course lies to the left";
    // Less power than cruise, as the approach goes down and the autopilot leaves the levers alone
    // in this test.
    for (uint32_t id : {token::power_lever_1, token::power_lever_2}) state.set_variable(id, 0.45);
    for (uint32_t b : {key::autopilot, key::approach_hold, key::altitude_hold}) state.trigger_key_event(b, 0);
    // Holds the present 3000 feet until the glide path takes over.
    state.set_variable(token::altitude_target, 3000.0);
    bool captured = false;
    // Ends at 3.5 NM, or after ten minutes if the aircraft never gets there, so a failed approach
    // cannot hang the test.
    for (int s = 0; s < 600 && state.variable(token::nav1_distance) > 3.5; ++s) {
        model.step(1.0);
        // Once set it stays set: a single second near a usable glide path is enough here. Whether
        // the aircraft stays on it is checked after the loop.
        captured = captured || (state.variable(token::glideslope_usable) == 1.0 &&
                                std::fabs(state.variable(token::glideslope_deviation)) < 20.0);
    }
    EXPECT_NEAR(state.variable(token::nav1_deviation), 0.0, 15.0) << "on the localizer";
    EXPECT_TRUE(captured);
    EXPECT_NEAR(state.variable(token::glideslope_deviation), 0.0, 25.0) << "on the glide path";
    // At 3.5 NM a 3° path lies about 1100 feet above the runway, near 1300 feet of altitude; 2000
    // leaves room and still rules out level flight at 3000.
    EXPECT_LT(state.variable(token::altitude), 2000.0) << "descending on it";
}

// ---------------------------------------------------------------- the whole

// Every token stays inside its table range through a flight with all sorts of
// events, and two models given the same calls end in the same state.
TEST(Model, DeterministicAndInsideItsRanges) {
    // Both models go through this one function, so their calls cannot differ.
    auto run = [](State& state, Model& model) {
        const std::pair<uint32_t, uint32_t> events[] = {
            {key::power_1, 16383}, {key::power_2, 12000}, {key::autopilot, 0},     {key::heading_hold, 0},
            {key::heading_up, 0},  {key::altitude_hold, 0}, {key::prop_2, uint32_t(-4096)}, {key::mixture_1, 3000},
        };
        // The eight events come at s = 0, 50, up to 350, so s / 50 runs from 0 to 7 and 400 steps
        // are the most the list allows.
        for (int s = 0; s < 400; ++s) {
            if (s % 50 == 0) state.trigger_key_event(events[s / 50].first, events[s / 50].second);
            // Step lengths rotate through 0.25, 0.2625 and 0.275 seconds, so the result does not
            // rest on one even interval.
            model.step(0.25 + (s % 3) * 0.0125);
        }
    };
    State a_state, b_state;
    Model a(a_state, Model::Start::cruise), b(b_state, Model::Start::cruise);
    answer(a_state, a);
    answer(b_state, b);
    run(a_state, a);
    run(b_state, b);
    // Read once, after the last step.
    for (const TokenInfo& t : tokens()) {
        SCOPED_TRACE(t.name);
        double v = a_state.variable(t.id);
        // No tolerance: the same calls must give the same number. A NaN would fail too, as it does
        // not equal itself.
        EXPECT_EQ(v, b_state.variable(t.id));
        EXPECT_GE(v, t.min);
        EXPECT_LE(v, t.max);
    }
}

// Four inputs that act on different parts of the model, the engine, the autopilot, the wind and
// the altimeter, are all made NaN at once.
TEST(Model, InputsThatAreNoNumbersCountAsTheirDefaults) {
    State state;
    Model model(state);
    for (uint32_t id : {token::power_lever_1, token::heading_target, token::wind_speed, token::barometric_setting})
        state.set_variable(id, std::nan(""));
    model.step(5.0);
    for (const TokenInfo& t : tokens())
        if (t.role == Role::output) {
            EXPECT_TRUE(std::isfinite(state.variable(t.id))) << t.name;
        }
}

// A pose from outside with a value no aircraft has (a replay's, a link's):
// the model holds it to what an aircraft can be, and keeps no NaN.
TEST(Model, APoseBeyondWhatAnAircraftCanBeKeepsTheModelSane) {
    struct Row {
        const char* field;
        // A pointer to a member lets one loop spoil any field of the pose.
        double Pose::*member;
        double value;
    } rows[] = {
        {"indicated_kt", &Pose::indicated_kt, -1e308},
        {"indicated_kt", &Pose::indicated_kt, -1e8},
        {"indicated_kt", &Pose::indicated_kt, 1e308},
        {"indicated_kt", &Pose::indicated_kt, std::nan("")},
        {"indicated_kt", &Pose::indicated_kt, INFINITY},
        {"altitude_ft", &Pose::altitude_ft, 1e308},
        {"altitude_ft", &Pose::altitude_ft, -INFINITY},
        {"height_ft", &Pose::height_ft, -1e308},
        {"vertical_speed_fpm", &Pose::vertical_speed_fpm, 1e308},
        {"pitch_deg", &Pose::pitch_deg, std::nan("")},
        {"bank_deg", &Pose::bank_deg, 1e300},
        {"heading_deg", &Pose::heading_deg, INFINITY},
        {"load_factor", &Pose::load_factor, -1e308},
        {"ground_speed_kt", &Pose::ground_speed_kt, 1e308},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " = " + std::to_string(row.value));
        State state;
        Model model(state, Model::Start::cruise);
        // A sound pose from the model itself, used to spoil one field at a time and later to lead
        // the model back.
        Pose good = model.pose();
        Pose bad = good;
        bad.*row.member = row.value;
        // The bad pose gets a full second to work its way into the speeds, temperatures and
        // engines.
        model.follow(bad);
        model.step(1.0);
        // Ten seconds of good poses follow. A value merely too large can settle in that time, but
        // a NaN taken into the model's memory would stay and show below.
        for (int s = 0; s < 100; ++s) {
            model.follow(good);
            model.step(0.1);
        }
        const Pose now = model.pose();
        for (double v : {now.position.latitude, now.position.longitude, now.altitude_ft, now.height_ft,
                         now.heading_deg, now.track_deg, now.indicated_kt, now.ground_speed_kt,
                         now.vertical_speed_fpm, now.pitch_deg, now.bank_deg, now.load_factor})
            EXPECT_TRUE(std::isfinite(v));
        for (int n : {1, 2}) {
            const Engine e = model.engine(n);
            // Engines are numbered from 1. A wrong pose may disturb their readings but must not
            // stop them.
            EXPECT_TRUE(e.running) << "engine " << n;
            for (double v : {e.rpm, e.manifold_inhg, e.power_hp, e.fuel_flow_pph, e.egt_c, e.cht_c, e.coolant_c,
                             e.oil_c, e.oil_psi})
                EXPECT_TRUE(std::isfinite(v)) << "engine " << n;
        }
        // Inputs are included here, unlike in the test before: nothing wrote a bad value into them
        // directly.
        for (const TokenInfo& t : tokens()) EXPECT_TRUE(std::isfinite(state.variable(t.id))) << t.name;
    }
}

// A pose beyond every gauge's scale shows at the ends of the table's ranges:
// the model's outputs are held where the table says, and nowhere else.
TEST(Model, ItsOutputsStopWhereTheTableSays) {
    struct Row {
        const char* field;
        double Pose::*member;
        // A million is finite and far outside the scales, so this is about stopping at a limit,
        // not about values that are no numbers.
        double value;
        uint32_t token;
        bool top; // else the bottom of the range
    } rows[] = {
        {"indicated_kt", &Pose::indicated_kt, 1e6, token::indicated_airspeed, true},
        {"altitude_ft", &Pose::altitude_ft, 1e6, token::altitude, true},
        {"altitude_ft", &Pose::altitude_ft, -1e6, token::altitude, false},
        {"vertical_speed_fpm", &Pose::vertical_speed_fpm, 1e6, token::vertical_speed, true},
        {"vertical_speed_fpm", &Pose::vertical_speed_fpm, -1e6, token::vertical_speed, false},
        {"height_ft", &Pose::height_ft, 1e6, token::height_above_ground, true},
        {"pitch_deg", &Pose::pitch_deg, -1e6, token::pitch, false},
        {"bank_deg", &Pose::bank_deg, 1e6, token::bank, false}, // right wing down: the gauges' negative
        {"load_factor", &Pose::load_factor, 1e6, token::g_load, true},
        {"load_factor", &Pose::load_factor, -1e6, token::g_load, false},
        {"ground_speed_kt", &Pose::ground_speed_kt, 1e6, token::gps_ground_speed, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " = " + std::to_string(row.value));
        State state;
        Model model(state, Model::Start::cruise);
        Pose pose = model.pose();
        pose.*row.member = row.value;
        // The outputs are read without a step in between, so follow() itself has to write them.
        model.follow(pose);
        // Dereferenced without a check: the rows name tokens that are in the table.
        const TokenInfo& t = *find_token(row.token);
        // Exact, because a value held to a limit is the limit itself.
        EXPECT_EQ(state.variable(row.token), row.top ? t.max : t.min);
    }
}

// The pose's one mapping both ways: every token written from a pose reads
// back into the field it came from; the altimeter shows the pose's altitude
// on its setting.
TEST(PoseTokens, EveryTokenReadsBackIntoItsField) {
    // The values all differ, so two fields swapped in the mapping cannot cancel out.
    Pose pose;
    pose.altitude_ft = 5400;
    pose.height_ft = 1200;
    pose.heading_deg = 271;
    pose.track_deg = 265;
    pose.indicated_kt = 142;
    pose.ground_speed_kt = 150;
    pose.vertical_speed_fpm = -700;
    pose.pitch_deg = -2.5;
    pose.bank_deg = 17; // right wing down
    pose.load_factor = 1.2;
    State state;
    // On the standard setting the altimeter shows the true altitude, so the altitude reads back
    // without a correction.
    write_pose(state, pose, geo::STANDARD_SETTING_INHG);
    // Starts from zeros: a field that is not read back stays 0 and is found by the comparison, as
    // none of the values above is 0.
    Pose back{};
    for (const PoseToken& row : pose_tokens()) {
        SCOPED_TRACE(find_token(row.token)->name);
        // Fills the one field that belongs to the token and returns whether there is one; a token
        // outside the pose gives false.
        EXPECT_TRUE(read_pose_token(back, row.token, state.variable(row.token)));
        EXPECT_NEAR(back.*row.field, pose.*row.field, 1e-9 * std::max(1.0, std::fabs(pose.*row.field)));
        EXPECT_EQ(find_pose_token(row.token), &row);
    }
    EXPECT_EQ(state.variable(token::bank), -17.0) << "left wing down counts positive on the gauges";
    // 1.2 g at 624 to the g is 748.8.
    EXPECT_NEAR(state.variable(token::g_load), 1.2 * 624, 1e-9);
    EXPECT_NEAR(state.variable(token::vertical_speed), -700 / 60.0, 1e-12) << "feet per second";
    EXPECT_FALSE(read_pose_token(back, token::engine_rpm_1, 1.0)) << "no field of the pose";
    write_pose(state, pose, 30.42);
    // 30.42 is 0.50 inHg above the standard setting, about 16.9 hPa, and a higher setting shows a
    // higher altitude. The pose is the same as before, so the difference comes from the setting
    // alone.
    EXPECT_NEAR(state.variable(token::altitude), 5400 + 0.5 * geo::FEET_PER_HPA * geo::HPA_PER_INHG, 1e-9);
}

std::size_t allocated_bytes() {
#ifdef SIM_TEST_ASAN
    // Both branches count the bytes in use at the moment, so a block freed again does not count.
    return __sanitizer_get_current_allocated_bytes();
#else
    // In glibc uordblks is the space in use in the heap. The older mallinfo has int fields that
    // overflow on large heaps.
    return mallinfo2().uordblks;
#endif
}

// Known and unknown events are mixed into the steps, since logs and lists of ids are what could
// grow without notice.
TEST(Model, MemoryStaysFlatOverAHundredThousandSteps) {
    State state(64);
    Model model(state, Model::Start::cruise);
    answer(state, model);
    state.trigger_key_event(key::autopilot, 0);
    state.trigger_key_event(key::heading_hold, 0);
    // A thousand steps first, so that buffers reach their working size before the measurement
    // begins.
    for (int s = 0; s < 1000; ++s) model.step(1.0 / 60.0);
    std::size_t before = allocated_bytes();
    for (int s = 0; s < 100000; ++s) {
        model.step(1.0 / 60.0);
        // One event every 1000 steps, a hundred in all, by turns the unknown 0x7777 and
        // heading_up: s = 0 and 2000 send the first, 1000 and 3000 the second. The unknown id must
        // not add an entry each time it comes.
        if (s % 1000 == 0) state.trigger_key_event(s % 2000 ? key::heading_up : 0x7777, 0);
    }
    // 4096 bytes of slack over 100000 steps: losing a single byte per step would go past it many
    // times over. The slack is added to the old count, as subtracting unsigned sizes would wrap if
    // memory had shrunk.
    EXPECT_LE(allocated_bytes(), before + 4096);
}

} // namespace
