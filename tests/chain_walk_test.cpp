// The host's chain walk over the test gauge: each element's own source
// variable refreshed before its callbacks, every callback's value taken, and
// the flags and text as the callbacks leave them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;

enum { DIAL, NEEDLE, TEXT, SLIDER, ICON, TAPE, SPRITE };

class ChainWalk : public ::testing::Test {
protected:
    sim::State simulation;
    Module fixture{fixture_path(), simulation};
};

TEST_F(ChainWalk, VisitsEveryElementInChainOrder) {
    const ElementKind kinds[] = {ELEMENT_STATIC_IMAGE, ELEMENT_NEEDLE,       ELEMENT_STRING,
                                 ELEMENT_SLIDER,       ELEMENT_ICON,         ELEMENT_MOVING_IMAGE,
                                 ELEMENT_SPRITE};
    ASSERT_EQ(fixture.elements().size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(fixture.elements()[i].kind(), kinds[i]);
}

TEST_F(ChainWalk, TakesEveryCallbacksValue) {
    simulation.set_variable(token::electrical_power, 1.0);
    simulation.set_variable(1001, 12.5);
    simulation.set_variable(1002, -3.0);
    simulation.set_variable(1004, 7.0); // the slider's own source variable
    fixture.run_frame();
    const auto& e = fixture.elements();
    EXPECT_EQ(e[NEEDLE].values[0], 1.0);
    EXPECT_EQ(e[SLIDER].values, (std::array<double, 3>{7.0, -3.0, 0.0}));
    EXPECT_EQ(e[TAPE].values, (std::array<double, 3>{0.0, 12.5, 0.0}));
    EXPECT_EQ(e[SPRITE].values, (std::array<double, 3>{0.0, -3.0, 12.5}));
}

TEST_F(ChainWalk, RefreshesAnOwnSourceVariableBeforeTheCallback) {
    simulation.set_variable(1004, 7.0);
    fixture.update_elements(); // no service call at all
    EXPECT_EQ(simulation.lookups(), (std::vector<uint32_t>{1004}));
    EXPECT_EQ(fixture.elements()[SLIDER].values[0], 7.0);
    simulation.set_variable(1004, 8.0);
    fixture.update_elements();
    EXPECT_EQ(fixture.elements()[SLIDER].values[0], 8.0);
}

// Flags follow the last call: hidden while the condition fails, shown again
// when it holds; the bright flag once set stays.
TEST_F(ChainWalk, FlagsAndTextFollowTheLastCall) {
    struct Row {
        double power;
        double text_value;
        bool text_shown, tape_shown;
        const char* text;
    } rows[] = {
        {1.0, 42.0, true, true, "00042"},
        {2.0, 43.0, false, true, "00043"}, // the text needs exactly 1; written all the same
        {0.0, -7.0, false, false, "-0007"},
        {1.0, 16777217.0, true, true, "16777216"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.power);
        simulation.set_variable(token::electrical_power, row.power);
        simulation.set_variable(1003, row.text_value);
        fixture.run_frame();
        const auto& e = fixture.elements();
        EXPECT_EQ(!e[TEXT].hidden(), row.text_shown);
        EXPECT_TRUE(e[TEXT].bright());
        EXPECT_EQ(e[TEXT].text, row.text);
        EXPECT_EQ(!e[TAPE].hidden(), row.tape_shown);
        EXPECT_FALSE(e[TAPE].bright());
        EXPECT_EQ(e[NEEDLE].flags(), IMAGE_FLAGS_AT_LOAD) << "untouched";
    }
}

// Two Modules of one file in one process, by the same path, by a second path
// (a link) or by a copy: either one may go first, and the other keeps
// walking its chain against its own simulation, text included.
TEST(TwoLoadsOfOneFile, EachRunsOnWhicheverGoesFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("two-loads-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::create_symlink(fixture_path(), dir / "link.so");
    fs::copy_file(fixture_path(), dir / "copy.so");
    const std::string second_paths[] = {fixture_path(), (dir / "link.so").string(), (dir / "copy.so").string()};
    for (const std::string& second : second_paths) {
        for (bool first_goes_first : {true, false}) {
            SCOPED_TRACE(testing::Message() << second << (first_goes_first ? ", first" : ", second")
                                            << " destroyed first");
            sim::State one, two;
            for (sim::State* s : {&one, &two}) s->set_variable(token::electrical_power, 1.0);
            one.set_variable(1003, 11.0);
            two.set_variable(1003, 22.0);
            auto a = std::make_unique<Module>(fixture_path(), one);
            auto b = std::make_unique<Module>(second, two);
            a->run_frame();
            b->run_frame();
            EXPECT_EQ(a->elements()[TEXT].text, "00011");
            EXPECT_EQ(b->elements()[TEXT].text, "00022");
            (first_goes_first ? a : b).reset();
            Module& left = first_goes_first ? *b : *a;
            sim::State& its_state = first_goes_first ? two : one;
            its_state.set_variable(1003, 33.0);
            left.run_frame();
            left.run_frame();
            EXPECT_EQ(left.elements()[TEXT].text, "00033");
            EXPECT_EQ(left.click(10, 20), 1);
        }
    }
    fs::remove_all(dir);
}

} // namespace
