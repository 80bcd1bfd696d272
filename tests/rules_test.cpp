// The limits a value is held to (framework/rules.h): each kind at and past
// its bounds, -0, values that are not numbers, and an upper limit replaced by
// its single-precision value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/rules.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The same double, bit for bit (so -0 is not 0); any NaN for a NaN.
bool same(double a, double b) {
    return std::isnan(b) ? std::isnan(a) : std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct Case {
    const char* name;
    HeldTo to;
    double value;
    double expected;
};

const Case CASES[] = {
    {"within: inside",                          within(0.0, 10.0),  5.0,   5.0},
    {"within: above",                           within(0.0, 10.0),  11.0,  10.0},
    {"within: below",                           within(0.0, 10.0),  -1.0,  0.0},
    {"within: -0 at a bound of 0 stays -0",     within(0.0, 10.0),  -0.0,  -0.0},
    {"within: infinities",                      within(-3.0, 3.0),  -INF,  -3.0},
    {"within: not a number passes",             within(0.0, 10.0),  NaN,   NaN},
    {"held_to: -0 at a bound of 0 becomes 0",   held_to(0.0, 10.0), -0.0,  0.0},
    {"held_to: above",                          held_to(0.0, 10.0), INF,   10.0},
    {"held_to: not a number passes",            held_to(0.0, 10.0), NaN,   NaN},
    {"at_least: no upper bound",                at_least(0.0),      1e308, 1e308},
    {"at_most: no lower bound",                 at_most(5.0),       -INF,  -INF},
    {"unheld: -0 stays -0",                     UNHELD,             -0.0,  -0.0},
    {"unheld: infinity stays",                  UNHELD,             INF,   INF},
    {"single-precision replacement above",      {0.0, 99.9, 99.9f, AtLowBound::replaced}, 150.0, double{99.9f}},
    {"single-precision replacement: at limit",  {0.0, 99.9, 99.9f, AtLowBound::replaced}, 99.9,  99.9},
};

TEST(HeldTo, EachKindAtAndPastItsBounds) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(same(held(c.value, c.to), c.expected)) << held(c.value, c.to);
    }
}

} // namespace
