// The annunciator panel: every light's condition at and around its threshold
// (exact equalities, strict thresholds, the derived oil temperature and
// pressure, nothing lit by a value that is not a number), the lamp test over
// several clicks between updates, the AMPS delay in each regime, the first
// draw clearing both counters, the power mask and the click area's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gauges/annunciator/Tarvek_annunciator.h"
#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/box_edges.h"
#include "tests/support/test_paths.h"

namespace {

using annunciator::Legend;
using standin::Module;
using Tokens = std::vector<std::pair<uint32_t, double>>;

// Each ordered comparison with this value, and == too, is false, so a condition written as a plain
// comparison cannot light anything from it, while a negated one could.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The tokens the gauge looks up in one PRE_UPDATE service, in this order; the refresh test
// compares the whole sequence, so moving an entry here fails it. The list also serves to reset or
// spoil the inputs. It leaves out electrical_power, which the mask looks up itself, so whoever
// loops over this list has to set the power separately.
const std::vector<uint32_t> REFRESH_ORDER = {
    token::engine_fire_1, token::brakes, token::engine_fire_2, token::engine_failed_1, token::engine_failed_2,
    token::oil_temperature_1, token::oil_temperature_2, token::stall_warning, token::parking_brake,
    token::bus_on_battery, token::generator_1, token::generator_2, token::oil_pressure_1, token::oil_pressure_2,
    token::overspeed_warning, token::battery_load, token::bus_volts_warning, token::fuel_left, token::fuel_right,
    token::fuel_centre, token::starter_1, token::starter_2, token::hydraulics, token::door_open,
    token::engine_running_1, token::engine_running_2, token::beacon_light, token::strobe_lights, token::prop_deice,
    token::vacuum_low, token::navigation_lights, token::taxi_light, token::landing_light, token::pitot_heat};

// Nothing lit: power on, generators and engines running, oil at 60 degrees C
// and 60 PSI, tanks at 50, hydraulics, a charged bus, brakes off.
const Tokens QUIET = {
    {token::electrical_power, 1},    {token::generator_1, 1},        {token::generator_2, 1},
    {token::engine_running_1, 1},    {token::engine_running_2, 1},   {token::oil_temperature_1, 600},
    {token::oil_temperature_2, 600}, {token::oil_pressure_1, 8640},  {token::oil_pressure_2, 8640},
    {token::fuel_centre, 50},        {token::fuel_left, 50},         {token::fuel_right, 50},
    {token::hydraulics, 1},          {token::bus_volts_warning, 28}, {token::battery_load, 0},
};

// Gives each test its own simulation and its own freshly loaded gauge. A test writes tokens and
// clicks, runs a frame, then reads the drawing values of the elements. State that outlasts a
// frame, the lamp test and the AMPS count, carries over between the rows of one test but not
// between tests.
class Annunciator : public ::testing::Test {
protected:
    // Writes just the tokens listed; the others keep what an earlier call gave them, so a case can
    // be laid over the quiet state.
    void set(const Tokens& tokens) {
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
    }
    // Every token 0, then the quiet state.
    void quiet() {
        // Zeroing comes first because QUIET names few tokens: an engine_fire_1 left at 1 by the
        // row before would otherwise stay lit. Zero alone is not quiet either, since stopped
        // generators and empty tanks light their legends, so QUIET has to follow.
        for (uint32_t token : REFRESH_ORDER) simulation.set_variable(token, 0.0);
        set(QUIET);
    }
    // The quiet state after a frame (the first one's draw clears the counters).
    void start() {
        // The tokens must be quiet before the frame runs: its update then sees a load of 0, above
        // -1.0, which puts AMPS out and takes its count back to 0.
        quiet();
        gauge.run_frame();
    }
    void clicks(int n) {
        // The point lies well inside the click area, and a result of 1 means the click was taken.
        // A failed ASSERT leaves only this helper, not the test that called it. With n at 0
        // nothing is clicked.
        for (int i = 0; i < n; ++i) ASSERT_EQ(gauge.click(120, 70), 1);
    }
    // The lights (chain elements 2 to 39) showing frame 1, by bitmap; every
    // light shows frame 0 or 1, bright, never hidden.
    std::vector<int32_t> lit() const {
        // Reads the values left by the last update and changes nothing, so it can be called
        // repeatedly between frames. Its checks do not stop the loop: a light at 0.5 is reported
        // as a failure and then left out of the result.
        std::vector<int32_t> bitmaps;
        for (std::size_t i = 0; i < annunciator::LEGEND_COUNT; ++i) {
            // Element 0 lies before the lights, hence the 1 + i; the mask is the last element of
            // the chain.
            const standin::ElementView& light = gauge.elements()[1 + i];
            // Ties the order of LEGENDS to the order of the chain. Without it a swapped pair would
            // go unnoticed here, as the result is sorted.
            EXPECT_EQ(light.record->bitmap, annunciator::LEGENDS[i]->bitmap);
            EXPECT_TRUE(light.values[0] == 0.0 || light.values[0] == 1.0) << light.values[0];
            EXPECT_EQ(light.flags(), IMAGE_FLAGS_AT_LOAD | IMAGE_BRIGHT);
            if (light.values[0] == 1.0) bitmaps.push_back(light.record->bitmap);
        }
        // Sorted like the result of bitmaps(), so that the two vectors compare equal whatever
        // order a case names its legends in.
        std::sort(bitmaps.begin(), bitmaps.end());
        return bitmaps;
    }
    // Goes through lit(), so the frame, flags and bitmap of the other lights are checked on each
    // call as well.
    bool amps_lit() const {
        const std::vector<int32_t> on = lit();
        return std::find(on.begin(), on.end(), annunciator::AMPS.bitmap) != on.end();
    }
    const standin::ElementView& mask() const { return gauge.elements().back(); }

    // Has to stay declared before the gauge: members are constructed in this order, and the
    // gauge's constructor is handed the simulation. They are destroyed in reverse, the gauge
    // first.
    sim::State simulation;
    Module gauge{module_path("Tarvek_annunciator"), simulation};
};

// Turns the legends a case expects into the sorted bitmap numbers that lit() returns; an empty
// list gives an empty vector, meaning nothing lit.
std::vector<int32_t> bitmaps(std::vector<const Legend*> legends) {
    std::vector<int32_t> out;
    for (const Legend* legend : legends) out.push_back(legend->bitmap);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int32_t> every_light() {
    return bitmaps({std::begin(annunciator::LEGENDS), std::end(annunciator::LEGENDS)});
}

struct LightCase {
    const char* name;
    Tokens tokens; // over the quiet state
    // The complete set expected, group legends included: a fire in engine 1 names both FIRE and
    // FIRE_1. A light missing here but lit fails the row.
    std::vector<const Legend*> lit;
};

using namespace annunciator;

// Most thresholds have a row on each side, or one exactly on the limit: fuel at 14.99 lights
// FUEL_LOW, at 15 it does not. The oil rows give raw token values, with the derived figure in the
// name: 2881.84 for 19.99997 PSI is about 144.09 raw units to one PSI. The -0.0 rows hold because
// -0.0 equals 0, and 0.999 and 1.001 show that flags are not rounded to 1.
const LightCase LIGHT_CASES[] = {
    {"quiet", {}, {}},
    {"engine 1 on fire", {{token::engine_fire_1, 1}}, {&FIRE, &FIRE_1}},
    {"engine 2 on fire", {{token::engine_fire_2, 1}}, {&FIRE, &FIRE_2}},
    {"both on fire", {{token::engine_fire_1, 1}, {token::engine_fire_2, 1}}, {&FIRE, &FIRE_1, &FIRE_2}},
    {"0.999 is not 1", {{token::engine_fire_1, 0.999}, {token::engine_failed_1, 0.999}, {token::stall_warning, 0.999}, {token::landing_light, 0.999}}, {}},
    {"1.001 is not 1", {{token::engine_fire_2, 1.001}, {token::engine_failed_2, 1.001}, {token::overspeed_warning, 1.001}}, {}},
    {"engine 1 failed", {{token::engine_failed_1, 1}}, {&FAILURE, &FAILURE_1}},
    {"engine 2 failed", {{token::engine_failed_2, 1}}, {&FAILURE, &FAILURE_2}},
    {"oil at 109.998 C", {{token::oil_temperature_1, 689.68}, {token::oil_temperature_2, 689.68}}, {}},
    {"engine 1 oil at 110.003 C", {{token::oil_temperature_1, 689.69}}, {&OIL_TEMP, &OIL_TEMP_1}},
    {"engine 2 oil at 110.003 C", {{token::oil_temperature_2, 689.69}}, {&OIL_TEMP, &OIL_TEMP_2}},
    {"engine 1 oil at 19.99997 PSI", {{token::oil_pressure_1, 2881.84}}, {&OIL_PRESS, &OIL_PRESS_1}},
    {"engine 2 oil at 19.99997 PSI", {{token::oil_pressure_2, 2881.84}}, {&OIL_PRESS, &OIL_PRESS_2}},
    {"oil at 20.00004 PSI", {{token::oil_pressure_1, 2881.85}, {token::oil_pressure_2, 2881.85}}, {}},
    {"engine 1 generator off", {{token::generator_1, 0}}, {&GEN, &GEN_1}},
    {"engine 2 generator at -0.0", {{token::generator_2, -0.0}}, {&GEN, &GEN_2}},
    {"generators at 0.001", {{token::generator_1, 0.001}, {token::generator_2, -0.001}}, {}},
    {"engine 1 stopped", {{token::engine_running_1, 0}}, {&ENG_OFF, &ENG_OFF_1}},
    {"engine 2 at -0.0", {{token::engine_running_2, -0.0}}, {&ENG_OFF, &ENG_OFF_2}},
    {"tank 303 at 14.99", {{token::fuel_centre, 14.99}}, {&FUEL_LOW}},
    {"tank 304 below 15", {{token::fuel_left, 14.99}}, {&FUEL_LOW}},
    {"tank 305 empty", {{token::fuel_right, 0}}, {&FUEL_LOW}},
    {"every tank at 15 exactly", {{token::fuel_centre, 15}, {token::fuel_left, 15}, {token::fuel_right, 15}}, {}},
    {"engine 1 starter", {{token::starter_1, 1}}, {&START, &START_1}},
    {"engine 2 starter", {{token::starter_2, 1}}, {&START, &START_2}},
    {"hydraulics at 0.49", {{token::hydraulics, 0.49}}, {&HYDRAULICS}},
    {"hydraulics at 0.5 exactly", {{token::hydraulics, 0.5}}, {}},
    {"stall", {{token::stall_warning, 1}}, {&STALL}},
    {"beacon", {{token::beacon_light, 1}}, {&BEACON}},
    {"overspeed", {{token::overspeed_warning, 1}}, {&OVERSPEED}},
    {"bus at 21.99 V", {{token::bus_volts_warning, 21.99}}, {&VOLTS}},
    {"bus at 22 V exactly", {{token::bus_volts_warning, 22}}, {}},
    {"volts warning at any voltage", {{token::bus_on_battery, 1}, {token::bus_volts_warning, 30}}, {&VOLTS}},
    {"strobes", {{token::strobe_lights, 1}}, {&STROBE}},
    {"parking brake at 30000 exactly", {{token::parking_brake, 30000}}, {}},
    {"parking brake at 30000.5", {{token::parking_brake, 30000.5}}, {&PARK_BRAKE}},
    {"vacuum", {{token::vacuum_low, 1}}, {&VACUUM}},
    {"navigation lights", {{token::navigation_lights, 1}}, {&NAVIGATION}},
    {"brakes at 20 exactly", {{token::brakes, 20}}, {}},
    {"brakes at 20.01", {{token::brakes, 20.01}}, {&BRAKES}},
    {"propeller de-ice", {{token::prop_deice, 1}}, {&PROP_DEICE}},
    {"taxi light", {{token::taxi_light, 1}}, {&TAXI}},
    {"door open", {{token::door_open, 1}}, {&DOOR_OPEN}},
    {"pitot heat", {{token::pitot_heat, 1}}, {&PITOT}},
    {"landing light", {{token::landing_light, 1}}, {&LANDING}},
    {"infinite oil temperature, no oil pressure", {{token::oil_temperature_1, INF}, {token::oil_pressure_2, -INF}}, {&OIL_TEMP, &OIL_TEMP_1, &OIL_PRESS, &OIL_PRESS_2}},
    {"a discharge lights AMPS only later", {{token::battery_load, -5}}, {}},
    {"lights are independent of the power", {{token::electrical_power, 0}, {token::engine_fire_1, 1}}, {&FIRE, &FIRE_1}},
};

TEST_F(Annunciator, EveryLightAtAndAroundItsThreshold) {
    start();
    for (const LightCase& row : LIGHT_CASES) {
        SCOPED_TRACE(row.name);
        // The same gauge serves all rows, so each starts again from the quiet inputs. This also
        // restarts the AMPS count: the discharge row adds one update to it, far from the 20
        // needed, and the load of 0 in the next row clears it.
        quiet();
        set(row.tokens);
        gauge.run_frame();
        EXPECT_EQ(lit(), bitmaps(row.lit));
    }
}

TEST_F(Annunciator, NotANumberLightsNothing) {
    start();
    // The electrical power is not in this list and stays at 1 from the quiet state.
    for (uint32_t token : REFRESH_ORDER) simulation.set_variable(token, NaN);
    // More than the 20 updates AMPS takes to light, so a count that advanced on such a load would
    // show.
    for (int frame = 0; frame < 25; ++frame) gauge.run_frame();
    EXPECT_EQ(lit(), std::vector<int32_t>{});
}

// Clicks before an update, then whether the test is on after it: from 0 one
// click turns it on and two or more leave it off; from 1 any number turns it
// off; it stays on without a time limit.
struct LampTestStep {
    int clicks;
    bool on;
};

TEST_F(Annunciator, EachClickSwitchesTheLampTest) {
    // Each step starts from the state the one before it left. Together they try 0, 1, 2 and 3
    // clicks both from off and from on: the ninth step, for instance, gives two clicks to a lit
    // test and expects it off, where plain toggling would leave it on.
    const LampTestStep steps[] = {{1, true}, {0, true}, {0, true}, {1, false}, {0, false}, {2, false},
                                  {3, false}, {1, true}, {2, false}, {1, true}, {3, false}, {1, true},
                                  {1, false}};
    start();
    int number = 0;
    for (const LampTestStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++number << ": " << step.clicks << " click(s)");
        clicks(step.clicks);
        gauge.run_frame();
        EXPECT_EQ(lit(), step.on ? every_light() : std::vector<int32_t>{});
        EXPECT_EQ(mask().values[0], 1.0) << "the mask is not the lamp test's";
    }
}

TEST_F(Annunciator, TheLampTestGoesOffAtTheSecondClickBeforeAnyUpdate) {
    start();
    clicks(1);
    gauge.run_frame();
    ASSERT_EQ(lit(), every_light());
    clicks(1);
    // Only the elements are updated, without the PRE_UPDATE service that looks the tokens up, so
    // the lights must go out on what the click itself left behind.
    gauge.update_elements();
    EXPECT_EQ(lit(), std::vector<int32_t>{});
}

TEST_F(Annunciator, TheClickWorksUnpoweredAndShowsWhenThePowerReturns) {
    start();
    set({{token::electrical_power, 0}});
    // A frame with the power at 0 runs before the click, so the click is made on a gauge that has
    // already seen the power go.
    gauge.run_frame();
    clicks(1);
    gauge.run_frame();
    EXPECT_EQ(mask().values[0], 0.0) << "the mask covers the field";
    // The lights take frame 1 even though the mask hides them; neither the click nor the lamp test
    // waits for power.
    EXPECT_EQ(lit(), every_light());
    set({{token::electrical_power, 1}});
    gauge.run_frame();
    EXPECT_EQ(mask().values[0], 1.0);
    EXPECT_EQ(lit(), every_light());
}

// A run of updates, each with the electrical load and the clicks before the
// first of them, and whether AMPS is lit after each.
struct AmpsStep {
    // Set once after the clicks and kept for all updates of the step.
    double load;
    int clicks;
    int updates;
    bool lit;
};

struct AmpsRegime {
    const char* name;
    std::vector<AmpsStep> steps;
};

// A click that turns the lamp test on also sets the AMPS count to 20, which is why the legend
// stays lit after the test while the load is at or below -1.0. In the freezing regime 10 updates
// at -2, 5 at -1.0 and 9 at -2 count as 19, still unlit; one more makes 20. The regimes that click
// do so twice, so the lamp test is off again when the next regime starts.
const AmpsRegime AMPS_REGIMES[] = {
    {"discharging: unlit for 19 updates, lit from the 20th",
     {{-1.5, 0, 19, false}, {-1.5, 0, 6, true}}},
    {"one update above -1.0 puts it out and starts the count again",
     {{-2, 0, 19, false}, {-2, 0, 1, true}, {-0.5, 0, 1, false}, {-2, 0, 19, false}, {-2, 0, 1, true}}},
    {"exactly -1.0 freezes the count and the legend",
     {{-2, 0, 10, false}, {-1.0, 0, 5, false}, {-2, 0, 9, false}, {-2, 0, 1, true}, {-1.0, 0, 5, true},
      {-0.99, 0, 1, false}}},
    {"a load that is not a number freezes it as well",
     {{-2, 0, 19, false}, {NaN, 0, 3, false}, {-2, 0, 1, true}, {NaN, 0, 2, true}}},
    {"charging never lights it", {{5, 0, 25, false}}},
    {"the lamp test lights it; out at the first update after, the load above -1.0",
     {{0.5, 1, 3, true}, {0.5, 1, 1, false}, {0.5, 0, 21, false}}},
    {"the lamp test during a discharge leaves it lit after",
     {{-2, 0, 5, false}, {-2, 1, 2, true}, {-2, 1, 5, true}}},
    {"the lamp test at exactly -1.0 leaves it lit after",
     {{-1.0, 1, 2, true}, {-1.0, 1, 3, true}, {-0.9, 0, 1, false}}},
};

TEST_F(Annunciator, AmpsLightsAfterTwentyUpdatesOfDischarge) {
    for (const AmpsRegime& regime : AMPS_REGIMES) {
        SCOPED_TRACE(regime.name);
        start(); // the load above -1.0: the count back to 0
        int update = 0;
        for (const AmpsStep& step : regime.steps) {
            clicks(step.clicks);
            simulation.set_variable(token::battery_load, step.load);
            for (int i = 0; i < step.updates; ++i) {
                gauge.run_frame();
                EXPECT_EQ(amps_lit(), step.lit) << "update " << ++update;
            }
        }
    }
}

// Before the first draw a click turns the lamp test on and sets the AMPS
// count to 20; the first draw clears both, so the next update shows neither.
TEST_F(Annunciator, TheFirstDrawClearsBothCounters) {
    // Not start(), whose frame would already include the first draw this test is about. The steps
    // of a frame are called one by one instead, to look at the lights between the update and the
    // draw.
    quiet();
    set({{token::battery_load, -2}});
    clicks(1);
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    gauge.update_elements();
    // Shows that the click took effect; without it the empty result after the draw would prove
    // nothing.
    ASSERT_EQ(lit(), every_light());
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    EXPECT_EQ(gauge.first_draw_flag(), 1);
    // This update is the first to count after the clearing, so the 18 that follow bring the count
    // to 19, and the one after them to 20, where AMPS lights.
    gauge.run_frame();
    EXPECT_EQ(lit(), std::vector<int32_t>{});
    for (int i = 0; i < 18; ++i) gauge.run_frame();
    EXPECT_FALSE(amps_lit()) << "the count started again from 0";
    gauge.run_frame();
    EXPECT_TRUE(amps_lit());
}

// The mask shows token 769 as it comes, as its own source value, and never
// touches its flags.
TEST_F(Annunciator, PowerMaskShowsItsOwnSourceValue) {
    start();
    // Values other than 0 and 1 show that the mask's value is neither clamped nor reduced to on
    // and off.
    for (double power : {0.0, 1.0, 0.5, 2.0, -1.0}) {
        SCOPED_TRACE(power);
        set({{token::electrical_power, power}});
        gauge.run_frame();
        EXPECT_EQ(mask().values[0], power);
        EXPECT_EQ(mask().flags(), IMAGE_FLAGS_AT_LOAD);
    }
}

TEST_F(Annunciator, RefreshesItsTokensInOrderAndTheMasksOwnSource) {
    // Drops whatever was logged while the gauge loaded, so the comparison covers this one service
    // call. As whole vectors are compared, an extra, repeated or missing lookup fails too.
    simulation.clear_logs();
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(simulation.lookups(), REFRESH_ORDER);
    simulation.clear_logs();
    gauge.update_elements();
    EXPECT_EQ(simulation.lookups(), std::vector<uint32_t>{token::electrical_power});
}

// The whole field switches the lamp test, just inside each edge; just outside
// nothing is called; no click sends a key event.
TEST_F(Annunciator, TheLampTestAreaAtItsEdges) {
    start();
    EXPECT_STREQ(gauge.tooltip(), "Annunciator");
    // Fatal on purpose: the next lines index the first area.
    ASSERT_EQ(gauge.child_areas().size(), 1u);
    EXPECT_EQ(gauge.child_areas()[0]->cursor, CURSOR_HAND);
    EXPECT_EQ(gauge.child_areas()[0]->flags, MOUSE_LEFT_SINGLE);
    for (const box_edges::Probe& probe : box_edges::edges({6, 4, 238, 134})) {
        SCOPED_TRACE(testing::Message() << "(" << probe.x << ", " << probe.y << ")");
        EXPECT_EQ(gauge.click(probe.x, probe.y), probe.inside ? 1 : 0);
        gauge.run_frame();
        EXPECT_EQ(lit(), probe.inside ? every_light() : std::vector<int32_t>{});
        // Switches the lamp test off again, since a probe outside the area expects no lights and
        // would otherwise find those of the probe before it.
        if (probe.inside) {
            clicks(1);
            gauge.run_frame();
        }
    }
    EXPECT_TRUE(simulation.key_events().empty());
    EXPECT_EQ(gauge.press_and_hold(120, 70, 3), 1) << "a single click, not repeated";
}

} // namespace
