// The night lighting as a pilot sees it: the panel's painted colours (taken
// from its artwork) in each light, and the curve's shape over every grey: no
// colour brighter at night than by day, and no lighter colour darker than a
// darker one (an anti-aliased mark's edge never darker than its face).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "standin/night_light.h"

namespace {

using standin::Light;
using standin::lit;

double luminance(Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

std::string text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Each channel of the colour at night between low and high; low == high ==
// painted: kept as it is.
struct NightRow {
    const char* what;
    Rgb painted;
    Light light;
    Rgb low, high;
};

constexpr NightRow NIGHT_ROWS[] = {
    //  what                              painted            light                low              high
    {"a dial's black face",             {22, 22, 24},    Light::night,        {0, 0, 0},       {6, 6, 12}},
    {"the autopilot's plate",           {18, 17, 15},    Light::night,        {0, 0, 0},       {5, 5, 11}},
    {"a bezel's grey highlight",        {153, 153, 158}, Light::night,        {0, 0, 0},       {45, 45, 50}},
    {"an unlit lamp's dull glass",      {40, 52, 42},    Light::night,        {0, 0, 0},       {13, 14, 16}},
    {"a white marking, backlit",        {242, 242, 238}, Light::night,        {195, 195, 195}, {215, 215, 215}},
    {"a button's legend, backlit",      {214, 214, 208}, Light::night,        {170, 170, 165}, {190, 190, 190}},
    {"a lit lamp's green",              {104, 240, 120}, Light::night,        {104, 240, 120}, {104, 240, 120}},
    {"a dial's red arc",                {222, 32, 28},   Light::night,        {222, 32, 28},   {222, 32, 28}},
    {"a dial's yellow arc",             {250, 206, 20},  Light::night,        {250, 206, 20},  {250, 206, 20}},
    {"a readout's amber",               {223, 106, 0},   Light::night_bright, {223, 106, 0},   {223, 106, 0}},
    {"a white legend",                  {242, 242, 238}, Light::night_bright, {242, 242, 238}, {242, 242, 238}},
    {"a lit cell's blue field",         {30, 47, 70},    Light::night_bright, {30, 47, 70},    {30, 47, 70}},
    {"a lit cell's white field",        {65, 65, 66},    Light::night_bright, {65, 65, 66},    {65, 65, 66}},
    {"an unlit cell's glass, bright",   {16, 16, 18},    Light::night_bright, {0, 0, 0},       {4, 4, 10}},
};

TEST(NightLight, EachOfThePanelsColoursAsAPanelAtNight) {
    for (const NightRow& row : NIGHT_ROWS) {
        SCOPED_TRACE(row.what);
        const Rgb night = lit(row.painted, row.light);
        EXPECT_EQ(lit(row.painted, Light::day), row.painted) << "by day as painted";
        EXPECT_TRUE(night.r >= row.low.r && night.g >= row.low.g && night.b >= row.low.b && night.r <= row.high.r &&
                    night.g <= row.high.g && night.b <= row.high.b)
            << "shows " << text(night) << ", not between " << text(row.low) << " and " << text(row.high);
    }
}

// The unlit glass of a bright element (an annunciator's cell) shows as the
// plate it sits on would, for every dull dark colour.
TEST(NightLight, ABrightElementsUnlitGlassIsAsDarkAsThePlate) {
    for (int v = 1; v <= 17; ++v) {
        const Rgb glass{uint8_t(v), uint8_t(v), uint8_t(v + 2)};
        SCOPED_TRACE(text(glass));
        EXPECT_EQ(lit(glass, Light::night_bright), lit(glass, Light::night));
    }
}

TEST(NightLight, OverEveryGreyNeverBrighterThanDayAndInOrder) {
    for (Light light : {Light::night, Light::night_bright}) {
        double previous = -1;
        for (int v = 0; v <= 255; ++v) {
            const Rgb grey{uint8_t(v), uint8_t(v), uint8_t(v)};
            const Rgb night = lit(grey, light);
            SCOPED_TRACE(testing::Message() << "light " << int(light) << ", grey " << v << " shows " << text(night));
            EXPECT_LE(night.r, v);
            EXPECT_LE(night.g, v);
            EXPECT_LE(night.b, std::max(v, 6)) << "only the dark's faint blue is added";
            EXPECT_GE(luminance(night), previous);
            previous = luminance(night);
        }
    }
}

} // namespace
