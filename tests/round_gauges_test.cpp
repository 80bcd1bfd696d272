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

#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;

using Tokens = std::vector<std::pair<uint32_t, double>>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct Row {
    const char* name;
    Tokens tokens;
    std::vector<double> needles; // chain order
};

struct RoundGauge {
    const char* module;
    const char* tooltip;
    std::vector<uint32_t> refresh_order;
    std::vector<Row> rows;
};

std::ostream& operator<<(std::ostream& out, const RoundGauge& gauge) { return out << gauge.module; }

const RoundGauge GAUGES[] = {
    {"Tarvek_EngRPM", "Engine RPM", {769, 390, 429}, {
        {"in scale", {{769, 1}, {390, 2400}, {429, 1800}}, {2400, 1800}},
        {"held", {{769, 1}, {390, 4500}, {429, -50}}, {4000, 0}},
        {"just inside", {{769, 1}, {390, 3999.99}, {429, 0.01}}, {3999.99, 0.01}},
        {"held at 0 exactly", {{769, 1}, {390, 4000}, {429, 0}}, {4000, 0}},
        {"unpowered", {{769, 0.5}, {390, 2400}, {429, 1800}}, {0, 0}},
        {"power 1.7", {{769, 1.7}, {390, 3000}, {429, 2000}}, {3000, 2000}},
        {"power -1 is not 0", {{769, -1}, {390, 3000}, {429, 2000}}, {3000, 2000}},
        {"unpowered beyond the scale", {{769, 0}, {390, 9000}, {429, -9000}}, {0, 0}},
        {"infinite speeds held", {{769, 1}, {390, INF}, {429, -INF}}, {4000, 0}},
        {"not a number passes through powered", {{769, 1}, {390, NaN}, {429, 1000}}, {NaN, 1000}},
        {"and drops to 0 unpowered", {{769, 0}, {390, NaN}, {429, 1000}}, {0, 0}},
    }},
    {"Tarvek_PropRPM", "Prop RPM", {769, 700, 708}, {
        {"engine 1 negated", {{769, 1}, {700, -1800}, {708, 1500}}, {1800, 1500}},
        {"a positive engine-1 value shows 0", {{769, 1}, {700, 1800}, {708, 0}}, {0, 0}},
        {"whole RPM through the slot", {{769, 1}, {700, -1500.4}, {708, 1234.5}}, {1500, 1234.5}},
        {"slot 4500 held at 2000", {{769, 1}, {700, -2500}, {708, 2100}}, {2000, 2000}},
        {"slot 4000, the top", {{769, 1}, {700, -2000}, {708, 2000}}, {2000, 2000}},
        {"-1999.9 truncates to 1999", {{769, 1}, {700, -1999.9}, {708, -10}}, {1999, 0}},
        {"-0.5 leaves the slot at 2000", {{769, 1}, {700, -0.5}, {708, 0}}, {0, 0}},
        {"not a number: slot 0", {{769, 1}, {700, NaN}, {708, 0}}, {0, 0}},
        {"unpowered", {{769, 0}, {700, -1800}, {708, 1500}}, {0, 0}},
    }},
    {"Tarvek_Torque", "Prop Torque", {769, 404, 443}, {
        {"in scale", {{769, 1}, {404, 1750.5}, {443, 3500}}, {1750.5, 3500}},
        {"held", {{769, 1}, {404, 3600}, {443, -20}}, {3500, 0}},
        {"unpowered", {{769, 0}, {404, 1000}, {443, 1000}}, {0, 0}},
    }},
    // Coolant (417, 456) then cylinder heads (415, 454), degrees Rankine.
    {"Tarvek_CHTWT", "CHT + Coolant Temp", {769, 417, 415, 456, 454}, {
        {"212 F coolant", {{769, 1}, {417, 671.67}, {415, 600}, {456, 491.7}, {454, 400}},
         {99.991332, 0, 60.17148, 0}},
        {"cylinder head held", {{769, 1}, {417, 800}, {415, 1100}, {456, 671.67}, {454, 1100}},
         {120, 99.991332, 300, 300}},
        {"unpowered", {{769, 0}, {417, 671.67}, {415, 1100}, {456, 671.67}, {454, 1100}}, {0, 0, 0, 0}},
    }},
    // Temperatures (561, 571) then pressures (562, 572); the power token comes second.
    {"Tarvek_oil", "Oil temp + pressure", {561, 769, 562, 571, 572}, {
        {"60 PSI, 100 C", {{769, 1}, {561, 671.67}, {562, 8640}, {571, 400}, {572, 0}},
         {99.991332, 0, 59.9616, 0}},
        {"held", {{769, 1}, {561, 1000}, {562, 12000}, {571, 671.67}, {572, -100}},
         {120, 99.991332, 80, 0}},
        {"unpowered", {{769, 0}, {561, 671.67}, {562, 8640}, {571, 671.67}, {572, 8640}}, {0, 0, 0, 0}},
    }},
    // Exhaust (567, 577) then manifold pressure (391, 430).
    {"Tarvek_EGTSUC", "EGT + Manifold Pressure", {769, 567, 391, 577, 430}, {
        {"30 inches", {{769, 1}, {567, 600}, {391, 2121.79}, {577, 0}, {430, 0}},
         {60.17148, 0, 30.000060797845887, 0}},
        {"held", {{769, 1}, {567, 1700}, {391, 7100}, {577, 1700}, {430, -5}}, {650, 650, 100, 0}},
        {"unpowered", {{769, 0}, {567, 1700}, {391, 2121.79}, {577, 1700}, {430, 2121.79}}, {0, 0, 0, 0}},
    }},
    {"Tarvek_Boost", "Boost", {769, 410, 449}, {
        {"fractions times 100", {{769, 1}, {410, 0.35}, {449, 1.0}}, {35, 100}},
        {"held", {{769, 1}, {410, 1.2}, {449, -0.1}}, {100, 0}},
        {"unpowered", {{769, 0}, {410, 0.35}, {449, 0.5}}, {0, 0}},
    }},
    {"Tarvek_Gmeter", "G Meter", {769, 351}, {
        {"1 g", {{769, 1}, {351, 624}}, {1}},
        {"-2 g", {{769, 1}, {351, -1248}}, {-2}},
        {"held at 10", {{769, 1}, {351, 7000}}, {10}},
        {"held at -6", {{769, 1}, {351, -4500}}, {-6}},
        {"unpowered shows 0 g, not -6", {{769, 0}, {351, -4500}}, {0}},
    }},
    // Loads (762, 764) then the bus voltage (759).
    {"Tarvek_AmpsVolts", "Alternator Load + Bus Volts", {769, 762, 764, 759}, {
        {"in scale", {{769, 1}, {762, 30}, {764, 12.5}, {759, 28.5}}, {30, 12.5, 28.5}},
        {"held", {{769, 1}, {762, 75}, {764, -5}, {759, 31}}, {60, 0, 30}},
        {"unpowered", {{769, 0}, {762, 30}, {764, 30}, {759, 28.5}}, {0, 0, 0}},
    }},
};

class RoundGauges : public ::testing::TestWithParam<RoundGauge> {
protected:
    std::vector<double> needles() {
        std::vector<double> values;
        for (size_t i = 1; i < gauge.elements().size(); ++i) values.push_back(gauge.elements()[i].values[0]);
        return values;
    }
    void set(const Tokens& tokens) {
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
    }

    sim::State simulation;
    Module gauge{module_path(GetParam().module), simulation};
};

TEST_P(RoundGauges, Needles) {
    for (const Row& row : GetParam().rows) {
        SCOPED_TRACE(row.name);
        set(row.tokens);
        gauge.run_frame();
        std::vector<double> got = needles();
        ASSERT_EQ(got.size(), row.needles.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(row.needles[i]))
                EXPECT_TRUE(std::isnan(got[i])) << "needle " << i << ": " << got[i];
            else
                EXPECT_NEAR(got[i], row.needles[i], 1e-9) << "needle " << i;
        }
        for (const standin::ElementView& element : gauge.elements())
            EXPECT_EQ(element.flags(), IMAGE_FLAGS_AT_LOAD) << "always drawn, unlit";
    }
}

// Every token but the power infinite, either way: each needle stays on its
// scale (the values its table spans), whatever its conversion.
TEST_P(RoundGauges, InfiniteTokensStayOnTheScale) {
    for (double infinity : {INF, -INF}) {
        SCOPED_TRACE(infinity);
        for (uint32_t token : GetParam().refresh_order) simulation.set_variable(token, token == 769 ? 1.0 : infinity);
        gauge.run_frame();
        for (size_t i = 1; i < gauge.elements().size(); ++i) {
            const auto& needle = *reinterpret_cast<const NeedleElement*>(gauge.elements()[i].record);
            double low = INF, high = -INF;
            for (uint32_t k = 0; k < needle.table_entries; ++k) {
                low = std::min(low, needle.table[k].value);
                high = std::max(high, needle.table[k].value);
            }
            double value = gauge.elements()[i].values[0];
            EXPECT_TRUE(value >= low && value <= high) << "needle " << i << ": " << value;
        }
    }
}

TEST_P(RoundGauges, RefreshesItsTokensInOrder) {
    simulation.clear_logs();
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(simulation.lookups(), GetParam().refresh_order);
}

// Callbacks run before the first update see an unpowered gauge, and nothing
// was looked up yet.
TEST_P(RoundGauges, ShowNothingBeforeTheFirstUpdate) {
    set(GetParam().rows[0].tokens);
    gauge.update_elements();
    for (double value : needles()) EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(simulation.lookups().empty());
}

// The first draw sets the first-draw flag and clears the power flag even
// though token 769 is 1; the next update computes it again; later draws leave
// it alone.
TEST_P(RoundGauges, FirstDrawClearsTheComputedSlotsOnce) {
    set(GetParam().rows[0].tokens);
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    gauge.update_elements();
    std::vector<double> powered = needles();
    EXPECT_EQ(gauge.first_draw_flag(), 0);

    gauge.service(PANEL_SERVICE_PRE_DRAW);
    EXPECT_EQ(gauge.first_draw_flag(), 1);
    gauge.update_elements();
    for (double value : needles()) EXPECT_EQ(value, 0.0);

    gauge.run_frame();
    EXPECT_EQ(needles(), powered);
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_EQ(needles(), powered) << "later draws leave the slots alone";
    EXPECT_EQ(gauge.first_draw_flag(), 1);
}

TEST_P(RoundGauges, ShowTheirTooltipAndAnswerNoClick) {
    EXPECT_EQ(gauge.name(), GetParam().module);
    EXPECT_STREQ(gauge.tooltip(), GetParam().tooltip);
    EXPECT_TRUE(gauge.child_areas().empty());
    EXPECT_EQ(gauge.click(171, 169), 0);
    EXPECT_TRUE(simulation.key_events().empty());
}

INSTANTIATE_TEST_SUITE_P(Engine, RoundGauges, ::testing::ValuesIn(GAUGES),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
