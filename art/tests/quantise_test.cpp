// From drawn pixels to bitmap pixels: coverage decides what shows, nothing
// shown is pure black, and a mask's window colour survives exactly.
#include <gtest/gtest.h>

#include "art/quantise.h"

namespace art {
namespace {

// The two finishes differ only in the mask flag, so where SHOWN gives 0xFF010101 two results, that
// flag alone decides.
constexpr Finish PLAIN{FACE, false};
constexpr Finish MASK{FACE, true};

struct Shown {
    const char* name;
    // No channel exceeds alpha in this form: 0x7F7F7F7F is white at alpha 127, not grey.
    uint32_t argb; // premultiplied
    Finish finish;
    // Empty means the pixel stays transparent.
    std::optional<Rgb> expected;
};

// The first rows fix the threshold between alpha 127 and 128. Lifting looks at the whole colour,
// not at single channels: 5, 7, 6 becomes 8, 8, 8, but 0, 0, 24 keeps its zeros because its blue
// is clear of black.
const Shown SHOWN[] = {
    {"untouched", 0x00000000, PLAIN, std::nullopt},
    {"less than half covered", 0x7F7F7F7F, PLAIN, std::nullopt},
    {"half covered black, over the matte", 0x80000000, PLAIN, Rgb{13, 13, 14}},
    {"opaque black, lifted", 0xFF000000, PLAIN, Rgb{8, 8, 8}},
    {"opaque near black, lifted", 0xFF050706, PLAIN, Rgb{8, 8, 8}},
    {"dark but clear of black", 0xFF000018, PLAIN, Rgb{0, 0, 24}},
    {"red", 0xFFDE201C, PLAIN, Rgb{222, 32, 28}},
    {"window colour in a mask", 0xFF010101, MASK, Rgb{1, 1, 1}},
    {"window colour elsewhere, lifted", 0xFF010101, PLAIN, Rgb{8, 8, 8}},
    {"black in a mask, lifted", 0xFF000000, MASK, Rgb{8, 8, 8}},
};

TEST(ShownColour, FollowsCoverageAndNeverIsBlack) {
    for (const Shown& c : SHOWN) {
        SCOPED_TRACE(c.name);
        std::optional<Rgb> shown = shown_colour(c.argb, c.finish);
        // Must be an ASSERT: it returns before an empty expected value could be dereferenced
        // below.
        ASSERT_EQ(shown.has_value(), c.expected.has_value());
        if (shown) {
            EXPECT_EQ(*shown, *c.expected);
        }
    }
}

// A picture of far more than 256 colours around a mask window, some opaque
// black and some barely covered pixels; odd sizes.
void draw_busy_picture(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* rainbow = cairo_pattern_create_linear(0, 0, canvas.width(), canvas.height());
    cairo_pattern_add_color_stop_rgb(rainbow, 0.0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(rainbow, 0.3, 0, 1, 0.2);
    cairo_pattern_add_color_stop_rgb(rainbow, 0.6, 0.1, 0.1, 1);
    cairo_pattern_add_color_stop_rgb(rainbow, 1.0, 0.02, 0.01, 0);
    // 6.3 is just over a full turn (about 6.283), so the disc closes. Its antialiased rim supplies
    // the barely covered pixels.
    cairo_arc(cr, 40.5, 30.5, 28, 0, 6.3);
    cairo_set_source(cr, rainbow);
    cairo_fill(cr);
    cairo_pattern_destroy(rainbow);
    draw_window(canvas, 30, 20, 21, 13);
    // Switched off only after the disc, whose rim needs partial alpha; the black square, lying
    // across that rim, gets hard edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 60, 45, 9, 9);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

TEST(Quantise, KeepsTransparencyWindowsAndShownPixelsApart) {
    for (const Finish& finish : {PLAIN, MASK}) {
        SCOPED_TRACE(finish.is_mask ? "mask" : "plain");
        Canvas canvas(83, 61);
        draw_busy_picture(canvas);
        IndexedImage indexed = to_indexed(canvas, finish);
        RgbImage full = to_rgb(canvas, finish);
        // 83 x 61 = 5063 entries: rows carry no padding, which the y * 83 + x indexing relies on.
        ASSERT_EQ(indexed.pixels.size(), 83u * 61u);
        EXPECT_EQ(indexed.palette[0], TRANSPARENT);
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < 83; ++x) {
                uint32_t argb = canvas.argb(x, y);
                Rgb quantised = indexed.palette[indexed.pixels[y * 83 + x]];
                Rgb exact = full.pixels[y * 83 + x];
                bool shown = argb >> 24 >= VISIBLE_ALPHA;
                bool window = finish.is_mask && argb == 0xFF010101u;
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                // Comparing two booleans checks both directions: no drawn pixel is lost and no
                // undrawn one shows.
                ASSERT_EQ(quantised == TRANSPARENT, !shown);
                ASSERT_EQ(exact == TRANSPARENT, !shown);
                // With the plain finish window is false everywhere, so not even the drawn window
                // may come out as WINDOW.
                ASSERT_EQ(quantised == WINDOW, window);
                ASSERT_EQ(exact == WINDOW, window);
                // Half-open bounds of the window drawn above: 30 + 21 = 51 and 20 + 13 = 33.
                bool in_window = x >= 30 && x < 51 && y >= 20 && y < 33;
                // Ties window to the drawn rectangle; otherwise a canvas without any window pixels
                // would pass the checks above.
                ASSERT_EQ(window, finish.is_mask && in_window);
            }
    }
}

} // namespace
} // namespace art
