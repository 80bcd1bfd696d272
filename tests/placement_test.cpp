// Where the host puts moving pictures for their values: the geometry the
// stand-in host draws with and the artwork places its marks with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drawing/placement.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A tape 1000 pixels taller than its window, over the range 0 (top edge at
// the window's top) to 500 (bottom edge at the window's bottom).
TEST(Placement, MovingImageFollowsItsRangeAndStopsAtItsEnds) {
    struct Row {
        double value, first, second, travel;
        double offset;
    } rows[] = {
        {0.0, 0.0, 500.0, -1000.0, 0.0},       {500.0, 0.0, 500.0, -1000.0, -1000.0},
        {125.0, 0.0, 500.0, -1000.0, -250.0},  {-50.0, 0.0, 500.0, -1000.0, 0.0},
        {900.0, 0.0, 500.0, -1000.0, -1000.0}, {10.0, 10.0, -10.0, 40.0, 0.0}, // a falling range
        {-10.0, 10.0, -10.0, 40.0, 40.0},      {7.0, 3.0, 3.0, 40.0, 0.0},     // an empty range stays
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_DOUBLE_EQ(placement::range_offset(row.value, row.first, row.second, row.travel), row.offset);
    }
}

// The value a tape shows at a window row, for a picture row, undoes the move.
TEST(Placement, ValueAtAWindowRowIsTheInverseOfTheMove) {
    for (double value : {0.0, 1.0, 123.25, 499.0}) {
        SCOPED_TRACE(value);
        double offset = placement::range_offset(value, 0.0, 500.0, -1000.0);
        double picture_row = 60.0 - offset; // the picture row that lands on window row 60
        EXPECT_DOUBLE_EQ(placement::range_value_at(picture_row, 60.0, 0.0, 500.0, -1000.0), value);
    }
}

// A sprite turns counter-clockwise for positive degrees and shifts along its
// own turned axes; its texture scale stretches before the turn.
TEST(Placement, SpritePointsTurnAndShiftWithTheTexture) {
    struct Row {
        const char* name;
        placement::SpritePlacement sprite;
        double texture_x, texture_y;
        double x, y;
    } rows[] = {
        {"centre", {100, 50, 0, 0, 0, 1, 1}, 0, 0, 100, 50},
        {"unturned", {100, 50, 0, 0, 0, 1, 1}, 10, 0, 110, 50},
        {"quarter turn: +x points up", {100, 50, 90, 0, 0, 1, 1}, 10, 0, 100, 40},
        {"quarter turn: +y points right", {100, 50, 90, 0, 0, 1, 1}, 0, 10, 110, 50},
        {"shift down its own axis, turned", {100, 50, 90, 0, 20, 1, 1}, 0, 0, 120, 50},
        {"half turn", {100, 50, 180, 0, 0, 1, 1}, 10, 5, 90, 45},
        {"texture scale", {100, 50, 0, 0, 0, 2, 0.5}, 10, 10, 120, 55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        placement::Offset p = placement::sprite_point(row.sprite, row.texture_x, row.texture_y);
        EXPECT_NEAR(p.x, row.x, 1e-9);
        EXPECT_NEAR(p.y, row.y, 1e-9);
    }
}

TEST(Placement, NothingIsDrawnForValuesOutOfReach) {
    EXPECT_TRUE(placement::drawable(1e6));
    EXPECT_FALSE(placement::drawable(1e6 + 1));
    EXPECT_FALSE(placement::drawable(NaN));
    EXPECT_FALSE(placement::drawable(placement::SpritePlacement{0, 0, NaN, 0, 0, 1, 1}));
    EXPECT_FALSE(placement::drawable(placement::SpritePlacement{0, 0, 0, 2e6, 0, 1, 1}));
    EXPECT_TRUE(placement::drawable(placement::SpritePlacement{0, 0, 720, 5, 5, 1, 1}));
}

} // namespace
