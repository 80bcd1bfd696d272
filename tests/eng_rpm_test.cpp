// The engine RPM gauge: both needles from tokens 390 and 429, held to 0 to
// 4000, at 0 while unpowered; flags never touched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class EngRpm : public ::testing::Test {
protected:
    sim::State simulation;
    Module gauge{module_path("Tarvek_EngRPM"), simulation};
};

TEST_F(EngRpm, Needles) {
    struct Row {
        const char* name;
        double power, engine1, engine2;
        double needle1, needle2;
    } rows[] = {
        {"in scale", 1.0, 2400.0, 1800.0, 2400.0, 1800.0},
        {"held at the top", 1.0, 4500.0, 4000.0, 4000.0, 4000.0},
        {"held at 0", 1.0, -50.0, 0.0, 0.0, 0.0},
        {"just inside", 1.0, 3999.99, 0.01, 3999.99, 0.01},
        {"unpowered", 0.0, 3000.0, 2000.0, 0.0, 0.0},
        {"0.5 truncates to 0", 0.5, 3000.0, 2000.0, 0.0, 0.0},
        {"power 1.7", 1.7, 3000.0, 2000.0, 3000.0, 2000.0},
        {"power -1 is not 0", -1.0, 3000.0, 2000.0, 3000.0, 2000.0},
        {"unpowered beyond the scale", 0.0, 9000.0, -9000.0, 0.0, 0.0},
        {"infinite speeds held", 1.0, INF, -INF, 4000.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        simulation.set_variable(769, row.power);
        simulation.set_variable(390, row.engine1);
        simulation.set_variable(429, row.engine2);
        gauge.run_frame();
        // Compared exactly: a speed inside the scale must arrive unchanged, and one outside must
        // become the end itself.
        EXPECT_EQ(gauge.elements()[1].values[0], row.needle1);
        EXPECT_EQ(gauge.elements()[2].values[0], row.needle2);
        for (const standin::ElementView& element : gauge.elements())
            EXPECT_EQ(element.flags(), IMAGE_FLAGS_AT_LOAD) << "both needles always drawn, unlit";
    }
}

// NaN compares false with both ends of the scale, so the hold lets it through. Without power the
// needle must get a real 0; multiplying by 0 would leave it NaN.
TEST_F(EngRpm, NotANumberPassesThroughPoweredAndDropsUnpowered) {
    simulation.set_variable(390, NaN);
    simulation.set_variable(769, 1.0);
    gauge.run_frame();
    EXPECT_TRUE(std::isnan(gauge.elements()[1].values[0]));
    simulation.set_variable(769, 0.0);
    gauge.run_frame();
    EXPECT_EQ(gauge.elements()[1].values[0], 0.0);
}

TEST_F(EngRpm, WhiteEngine2NeedleIsDrawnOverTheYellowOne) {
    // Fatal, because the lines below index three elements. Later elements are drawn over earlier
    // ones, so the order of the two bitmaps decides which needle is on top.
    ASSERT_EQ(gauge.elements().size(), 3u);
    EXPECT_EQ(gauge.elements()[0].kind(), ELEMENT_STATIC_IMAGE);
    EXPECT_EQ(gauge.elements()[1].record->bitmap, 6400);
    EXPECT_EQ(gauge.elements()[2].record->bitmap, 8192);
}

TEST_F(EngRpm, TooltipOnlyNoMouseAreas) {
    EXPECT_EQ(gauge.name(), "Tarvek_EngRPM");
    EXPECT_STREQ(gauge.tooltip(), "Engine RPM");
    EXPECT_TRUE(gauge.child_areas().empty());
    // With no mouse area under it, the click must return 0 and leave no key event behind.
    EXPECT_EQ(gauge.click(176, 169), 0);
    EXPECT_TRUE(simulation.key_events().empty());
}

} // namespace
