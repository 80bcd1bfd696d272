// The round engine gauges: each needle from its token, converted, held to its
// scale and at 0 while unpowered (the power flag is token 769 truncated, so
// 1.7 and -1 power a gauge and 0.5 does not); flags never touched; tokens
// refreshed in list order; the first draw clearing the computed slots once;
// the tooltip and no mouse areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;

using Tokens = std::vector<std::pair<uint32_t, double>>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct Row {
    const char* name;
    // Each row gives every token its gauge reads, because the rows of a gauge run one after
    // another on the same module and an omitted token would keep its value from the row before.
    Tokens tokens;
    // Not always the order of the tokens. The coolant and cylinder head gauge reads coolant 1,
    // head 1, coolant 2, head 2, but its needles are both coolants and then both heads: 671.67,
    // 600, 491.7 and 400 give 99.99, 0, 60.17 and 0.
    std::vector<double> needles; // chain order
};

struct RoundGauge {
    const char* module;
    const char* tooltip;
    // Compared with the whole lookup log, so a missing, repeated or extra lookup fails as well as
    // a swapped one.
    std::vector<uint32_t> refresh_order;
    // The first row is also used by the tests around the first update and first draw, so it has to
    // have the power on and at least one needle away from 0.
    std::vector<Row> rows;
};

std::ostream& operator<<(std::ostream& out, const RoundGauge& gauge) { return out << gauge.module; }

// Expected values carry the gauges' rounded factors: (671.67 - 491.7) * 0.5556 = 99.991332 and
// 8640 * 0.00694 = 59.9616. The first propeller goes through a whole-number slot, 2000 minus the
// token cut to an integer, and the needle shows the slot less 2000: -1999.9 gives 3999 and so
// 1999, while 1800 gives 200, which is below the scale and held at 0. NaN leaves the slot at 0,
// which also ends at 0. The G meter's scale starts at -6, so its unpowered row tells a needle at 0
// from one at the bottom.
const RoundGauge GAUGES[] = {
    {"Tarvek_EngRPM", "Engine RPM", {token::electrical_power, token::engine_rpm_1, token::engine_rpm_2}, {
        {"in scale", {{token::electrical_power, 1}, {token::engine_rpm_1, 2400}, {token::engine_rpm_2, 1800}}, {2400, 1800}},
        {"held", {{token::electrical_power, 1}, {token::engine_rpm_1, 4500}, {token::engine_rpm_2, -50}}, {4000, 0}},
        {"just inside", {{token::electrical_power, 1}, {token::engine_rpm_1, 3999.99}, {token::engine_rpm_2, 0.01}}, {3999.99, 0.01}},
        {"held at 0 exactly", {{token::electrical_power, 1}, {token::engine_rpm_1, 4000}, {token::engine_rpm_2, 0}}, {4000, 0}},
        {"unpowered", {{token::electrical_power, 0.5}, {token::engine_rpm_1, 2400}, {token::engine_rpm_2, 1800}}, {0, 0}},
        {"power 1.7", {{token::electrical_power, 1.7}, {token::engine_rpm_1, 3000}, {token::engine_rpm_2, 2000}}, {3000, 2000}},
        {"power -1 is not 0", {{token::electrical_power, -1}, {token::engine_rpm_1, 3000}, {token::engine_rpm_2, 2000}}, {3000, 2000}},
        {"unpowered beyond the scale", {{token::electrical_power, 0}, {token::engine_rpm_1, 9000}, {token::engine_rpm_2, -9000}}, {0, 0}},
        {"infinite speeds held", {{token::electrical_power, 1}, {token::engine_rpm_1, INF}, {token::engine_rpm_2, -INF}}, {4000, 0}},
        {"not a number passes through powered", {{token::electrical_power, 1}, {token::engine_rpm_1, NaN}, {token::engine_rpm_2, 1000}}, {NaN, 1000}},
        {"and drops to 0 unpowered", {{token::electrical_power, 0}, {token::engine_rpm_1, NaN}, {token::engine_rpm_2, 1000}}, {0, 0}},
    }},
    {"Tarvek_PropRPM", "Prop RPM", {token::electrical_power, token::prop_rpm_1, token::prop_rpm_2}, {
        {"engine 1 negated", {{token::electrical_power, 1}, {token::prop_rpm_1, -1800}, {token::prop_rpm_2, 1500}}, {1800, 1500}},
        {"a positive engine-1 value shows 0", {{token::electrical_power, 1}, {token::prop_rpm_1, 1800}, {token::prop_rpm_2, 0}}, {0, 0}},
        {"whole RPM through the slot", {{token::electrical_power, 1}, {token::prop_rpm_1, -1500.4}, {token::prop_rpm_2, 1234.5}}, {1500, 1234.5}},
        {"slot 4500 held at 2000", {{token::electrical_power, 1}, {token::prop_rpm_1, -2500}, {token::prop_rpm_2, 2100}}, {2000, 2000}},
        {"slot 4000, the top", {{token::electrical_power, 1}, {token::prop_rpm_1, -2000}, {token::prop_rpm_2, 2000}}, {2000, 2000}},
        {"-1999.9 truncates to 1999", {{token::electrical_power, 1}, {token::prop_rpm_1, -1999.9}, {token::prop_rpm_2, -10}}, {1999, 0}},
        {"-0.5 leaves the slot at 2000", {{token::electrical_power, 1}, {token::prop_rpm_1, -0.5}, {token::prop_rpm_2, 0}}, {0, 0}},
        {"not a number: slot 0", {{token::electrical_power, 1}, {token::prop_rpm_1, NaN}, {token::prop_rpm_2, 0}}, {0, 0}},
        {"unpowered", {{token::electrical_power, 0}, {token::prop_rpm_1, -1800}, {token::prop_rpm_2, 1500}}, {0, 0}},
    }},
    {"Tarvek_Torque", "Prop Torque", {token::electrical_power, token::torque_1, token::torque_2}, {
        {"in scale", {{token::electrical_power, 1}, {token::torque_1, 1750.5}, {token::torque_2, 3500}}, {1750.5, 3500}},
        {"held", {{token::electrical_power, 1}, {token::torque_1, 3600}, {token::torque_2, -20}}, {3500, 0}},
        {"unpowered", {{token::electrical_power, 0}, {token::torque_1, 1000}, {token::torque_2, 1000}}, {0, 0}},
    }},
    // Coolant (417, 456) then cylinder heads (415, 454), degrees Rankine.
    {"Tarvek_CHTWT", "CHT + Coolant Temp", {
        token::electrical_power, token::coolant_1, token::cht_1, token::coolant_2, token::cht_2}, {
        {"212 F coolant", {{token::electrical_power, 1}, {token::coolant_1, 671.67}, {token::cht_1, 600}, {token::coolant_2, 491.7}, {token::cht_2, 400}},
         {99.991332, 0, 60.17148, 0}},
        {"cylinder head held", {{token::electrical_power, 1}, {token::coolant_1, 800}, {token::cht_1, 1100}, {token::coolant_2, 671.67}, {token::cht_2, 1100}},
         {120, 99.991332, 300, 300}},
        {"unpowered", {{token::electrical_power, 0}, {token::coolant_1, 671.67}, {token::cht_1, 1100}, {token::coolant_2, 671.67}, {token::cht_2, 1100}}, {0, 0, 0, 0}},
    }},
    // Temperatures (561, 571) then pressures (562, 572); the power token comes second.
    {"Tarvek_oil", "Oil temp + pressure", {
        token::oil_temperature_1, token::electrical_power, token::oil_pressure_1, token::oil_temperature_2,
        token::oil_pressure_2}, {
        {"60 PSI, 100 C", {{token::electrical_power, 1}, {token::oil_temperature_1, 671.67}, {token::oil_pressure_1, 8640}, {token::oil_temperature_2, 400}, {token::oil_pressure_2, 0}},
         {99.991332, 0, 59.9616, 0}},
        {"held", {{token::electrical_power, 1}, {token::oil_temperature_1, 1000}, {token::oil_pressure_1, 12000}, {token::oil_temperature_2, 671.67}, {token::oil_pressure_2, -100}},
         {120, 99.991332, 80, 0}},
        {"unpowered", {{token::electrical_power, 0}, {token::oil_temperature_1, 671.67}, {token::oil_pressure_1, 8640}, {token::oil_temperature_2, 671.67}, {token::oil_pressure_2, 8640}}, {0, 0, 0, 0}},
    }},
    // Exhaust (567, 577) then manifold pressure (391, 430).
    {"Tarvek_EGTSUC", "EGT + Manifold Pressure", {
        token::electrical_power, token::egt_1, token::manifold_1, token::egt_2, token::manifold_2}, {
        {"30 inches", {{token::electrical_power, 1}, {token::egt_1, 600}, {token::manifold_1, 2121.79}, {token::egt_2, 0}, {token::manifold_2, 0}},
         {60.17148, 0, 30.000060797845887, 0}},
        {"held", {{token::electrical_power, 1}, {token::egt_1, 1700}, {token::manifold_1, 7100}, {token::egt_2, 1700}, {token::manifold_2, -5}}, {650, 650, 100, 0}},
        {"unpowered", {{token::electrical_power, 0}, {token::egt_1, 1700}, {token::manifold_1, 2121.79}, {token::egt_2, 1700}, {token::manifold_2, 2121.79}}, {0, 0, 0, 0}},
    }},
    {"Tarvek_Boost", "Boost", {token::electrical_power, token::boost_1, token::boost_2}, {
        {"fractions times 100", {{token::electrical_power, 1}, {token::boost_1, 0.35}, {token::boost_2, 1.0}}, {token::nav2_distance, 100}},
        {"held", {{token::electrical_power, 1}, {token::boost_1, 1.2}, {token::boost_2, -0.1}}, {100, 0}},
        {"unpowered", {{token::electrical_power, 0}, {token::boost_1, 0.35}, {token::boost_2, 0.5}}, {0, 0}},
    }},
    {"Tarvek_Gmeter", "G Meter", {token::electrical_power, token::g_load}, {
        {"1 g", {{token::electrical_power, 1}, {token::g_load, 624}}, {1}},
        {"-2 g", {{token::electrical_power, 1}, {token::g_load, -1248}}, {-2}},
        {"held at 10", {{token::electrical_power, 1}, {token::g_load, 7000}}, {10}},
        {"held at -6", {{token::electrical_power, 1}, {token::g_load, -4500}}, {-6}},
        {"unpowered shows 0 g, not -6", {{token::electrical_power, 0}, {token::g_load, -4500}}, {0}},
    }},
    // Loads (762, 764) then the bus voltage (759).
    {"Tarvek_AmpsVolts", "Alternator Load + Bus Volts", {
        token::electrical_power, token::alternator_load_1, token::alternator_load_2, token::bus_volts}, {
        {"in scale", {{token::electrical_power, 1}, {token::alternator_load_1, 30}, {token::alternator_load_2, 12.5}, {token::bus_volts, 28.5}}, {30, 12.5, 28.5}},
        {"held", {{token::electrical_power, 1}, {token::alternator_load_1, 75}, {token::alternator_load_2, -5}, {token::bus_volts, 31}}, {60, 0, 30}},
        {"unpowered", {{token::electrical_power, 0}, {token::alternator_load_1, 30}, {token::alternator_load_2, 30}, {token::bus_volts, 28.5}}, {0, 0, 0}},
    }},
};

class RoundGauges : public ::testing::TestWithParam<RoundGauge> {
protected:
    std::vector<double> needles() {
        std::vector<double> values;
        // Element 0 is the dial, so index 0 of the result is the first needle. A needle's reading
        // is the first of its element's values.
        for (size_t i = 1; i < gauge.elements().size(); ++i) values.push_back(gauge.elements()[i].values[0]);
        return values;
    }
    void set(const Tokens& tokens) {
        // Only stores the values in the simulation. The gauge sees them at its next update.
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
    }

    // Declared before the gauge, which is constructed with it, so it is also destroyed after it.
    sim::State simulation;
    Module gauge{module_path(GetParam().module), simulation};
};

TEST_P(RoundGauges, Needles) {
    for (const Row& row : GetParam().rows) {
        SCOPED_TRACE(row.name);
        set(row.tokens);
        // Runs the update that reads the tokens as well as the one that moves the needles, so the
        // row's values are in place before they are read back.
        gauge.run_frame();
        std::vector<double> got = needles();
        // Fatal, because the loop below indexes both vectors by the same number.
        ASSERT_EQ(got.size(), row.needles.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // NaN compares unequal to everything, itself included, so EXPECT_NEAR could not accept
            // an expected NaN.
            if (std::isnan(row.needles[i]))
                EXPECT_TRUE(std::isnan(got[i])) << "needle " << i << ": " << got[i];
            else
                EXPECT_NEAR(got[i], row.needles[i], 1e-9) << "needle " << i;
        }
        // Checked in each row, the unpowered ones too: losing power moves the needles to 0 but
        // neither hides nor lights an element.
        for (const standin::ElementView& element : gauge.elements())
            EXPECT_EQ(element.flags(), IMAGE_FLAGS_AT_LOAD) << "always drawn, unlit";
    }
}

// Every token but the power infinite, either way: each needle stays on its
// scale (the values its table spans), whatever its conversion.
TEST_P(RoundGauges, InfiniteTokensStayOnTheScale) {
    // Both signs are needed because one conversion reverses the sign: for the first propeller plus
    // infinity is the low side.
    for (double infinity : {INF, -INF}) {
        SCOPED_TRACE(infinity);
        // Power stays at 1. An infinite power value would blur whether a needle is held by its
        // scale or by the power flag.
        for (uint32_t token : GetParam().refresh_order) simulation.set_variable(token, token == 769 ? 1.0 : infinity);
        gauge.run_frame();
        for (size_t i = 1; i < gauge.elements().size(); ++i) {
            const auto& needle = *reinterpret_cast<const NeedleElement*>(gauge.elements()[i].record);
            // Starting the limits the wrong way round lets the first entry replace both. Every
            // entry is looked at because a table may list its values in falling order.
            double low = INF, high = -INF;
            for (uint32_t k = 0; k < needle.table_entries; ++k) {
                low = std::min(low, needle.table[k].value);
                high = std::max(high, needle.table[k].value);
            }
            double value = gauge.elements()[i].values[0];
            // Both comparisons are false for NaN, so this also catches a conversion that turns
            // infinity into NaN.
            EXPECT_TRUE(value >= low && value <= high) << "needle " << i << ": " << value;
        }
    }
}

TEST_P(RoundGauges, RefreshesItsTokensInOrder) {
    // Drops anything logged earlier, so the log holds just the lookups of the single update below.
    simulation.clear_logs();
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(simulation.lookups(), GetParam().refresh_order);
}

// Callbacks run before the first update see an unpowered gauge, and nothing
// was looked up yet.
TEST_P(RoundGauges, ShowNothingBeforeTheFirstUpdate) {
    set(GetParam().rows[0].tokens);
    // Moves the needles without a pre-update before it. The tokens already say powered, so a
    // needle away from 0 would mean that a callback read them directly.
    gauge.update_elements();
    for (double value : needles()) EXPECT_EQ(value, 0.0);
    // The update of the elements must work from stored values alone, without looking tokens up
    // itself.
    EXPECT_TRUE(simulation.lookups().empty());
}

// The first draw sets the first-draw flag and clears the power flag even
// though token 769 is 1; the next update computes it again; later draws leave
// it alone.
TEST_P(RoundGauges, FirstDrawClearsTheComputedSlotsOnce) {
    set(GetParam().rows[0].tokens);
    // The two halves are called separately here, with no draw, so that the first draw comes at a
    // chosen point.
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    gauge.update_elements();
    // Kept as the reference for the comparisons after the first and the later draws.
    std::vector<double> powered = needles();
    EXPECT_EQ(gauge.first_draw_flag(), 0);

    gauge.service(PANEL_SERVICE_PRE_DRAW);
    EXPECT_EQ(gauge.first_draw_flag(), 1);
    // Without this the needles would keep their old values: the draw service clears the slots, and
    // the elements follow only when updated. No pre-update comes between, so the power flag is
    // still clear.
    gauge.update_elements();
    for (double value : needles()) EXPECT_EQ(value, 0.0);

    gauge.run_frame();
    // Exact equality is fair because the same tokens pass through the same arithmetic, and the
    // first rows contain no NaN, which would never compare equal.
    EXPECT_EQ(needles(), powered);
    // No pre-update follows this draw, so if it cleared the slots again the needles would drop to
    // 0 in the next comparison.
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_EQ(needles(), powered) << "later draws leave the slots alone";
    EXPECT_EQ(gauge.first_draw_flag(), 1);
}

TEST_P(RoundGauges, ShowTheirTooltipAndAnswerNoClick) {
    EXPECT_EQ(gauge.name(), GetParam().module);
    EXPECT_STREQ(gauge.tooltip(), GetParam().tooltip);
    EXPECT_TRUE(gauge.child_areas().empty());
    // The return value and the event log are checked separately, so a click that returned 0 but
    // still sent a key event would fail.
    EXPECT_EQ(gauge.click(171, 169), 0);
    EXPECT_TRUE(simulation.key_events().empty());
}

// Every test above runs once for each gauge, in a new fixture each time, so the first-update and
// first-draw checks start from a module that has not run yet.
INSTANTIATE_TEST_SUITE_P(Engine, RoundGauges, ::testing::ValuesIn(GAUGES),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
