// The host's drawing rules, checked by geometry on small synthetic records
// and asymmetric pictures: a wrong rotation, flip, mask or palette moves or
// recolours a known pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#include "drawing/needle_geometry.h"
#include "pe/pe_image.h"
#include "standin/render.h"
#include "tests/support/pixels.h"
#include "tools/tests/sample_gau.h"

namespace {

using standin::Bitmaps;
using standin::ElementView;
using standin::RenderOptions;
using standin::Surface;

// In these pictures black marks what is not drawn: a needle's surroundings, or the part of a mask
// that hides what lies behind it. The canvas starts black too, so a pixel nothing touched reads as
// BLACK.
constexpr Rgb BLACK{0, 0, 0};
// The near-black that opens a window in a mask. The picture behind shows through these pixels, so
// it must stay distinct from BLACK.
constexpr Rgb WINDOW{1, 1, 1};
constexpr Rgb RED{230, 30, 30};
constexpr Rgb GREEN{30, 220, 40};
constexpr Rgb BLUE{40, 60, 230};
constexpr Rgb WHITE{255, 255, 255};
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One factor is widened before the multiplication, so the pixel count is computed in size_t and
// not in 32 bits.
DecodedBitmap filled(int32_t width, int32_t height, Rgb colour) {
    return {width, height, 8, std::vector<Rgb>(static_cast<size_t>(width) * height, colour)};
}

// Both corners are included: 4, 3 to 59, 5 paints 56 columns and 3 rows. Nothing is clipped, so
// the rectangle must lie inside the bitmap.
void fill(DecodedBitmap& b, int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) b.pixels[static_cast<size_t>(y) * b.width + x] = colour;
}

// A canvas to draw single elements on, and its pixels.
struct Canvas {
    // Declared before cr because members are initialised in this order and the context is created
    // from the surface.
    Surface surface;
    cairo_t* cr;
    // Paints the whole square opaque black, so a check for BLACK means that nothing was drawn
    // there.
    explicit Canvas(int size = 360)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy),
          cr(cairo_create(surface.get())) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    // The context is destroyed here in the body, before the surface member releases its own hold
    // on the image.
    ~Canvas() { cairo_destroy(cr); }

    Rgb at(int x, int y) { return pixels::at(surface.get(), x, y); }
    // Whether a pixel within one of (x, y) has about that colour.
    bool near(double x, double y, Rgb colour) {
        // Looks at the 3 x 3 block around the point, which absorbs the rounding and soft edges of
        // a turned picture. A point should lie at least one pixel inside the canvas, as the
        // neighbours are read without a bounds check here.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixels::close(at(int(std::floor(x)) + dx, int(std::floor(y)) + dy), colour)) return true;
        return false;
    }
};

// Draws one record as the host would with these values already computed. The view points at the
// caller's record, which must outlive the call; values left out of the braces are zero, and the
// text is empty.
void draw(Canvas& canvas, ElementHeader& record, const Bitmaps& bitmaps, std::array<double, 3> values,
          RenderOptions options = {}) {
    ElementView view{&record, values, {}};
    standin::draw_element(canvas.cr, view, bitmaps, options);
}

// ---- needles ----------------------------------------------------------------

// Pointing right from its pivot (4, 4): a red shaft to the tip at x 59 and a
// green flag above the shaft near the tip, so a flip shows.
DecodedBitmap needle_picture() {
    // The shaft is rows 3 to 5, centred on the pivot's row 4, so it looks the same when flipped.
    // The flag in rows 0 and 1 is the part that tells the two sides apart.
    DecodedBitmap b = filled(60, 9, BLACK);
    fill(b, 4, 3, 59, 5, RED);
    fill(b, 50, 0, 55, 1, GREEN);
    return b;
}

struct NeedleCase {
    const char* name;
    // Each entry is a point on the dial, x then y, followed by the value at which the needle
    // points to it.
    NonlinearityEntry table[2];
    int32_t pivot_x, pivot_y;
    double value;
    double screen_degrees; // where the needle should point, clockwise from +x
};

class NeedleDrawing : public ::testing::TestWithParam<NeedleCase> {};

// Predicts where three spots of the needle picture land for the expected angle, then looks for
// their colours there. The tip checks direction and length, the flag checks that the picture is
// turned and not mirrored.
TEST_P(NeedleDrawing, PointsTheBitmapsXAxisAtTheValuesAngle) {
    const NeedleCase& c = GetParam();
    Bitmaps bitmaps;
    bitmaps.add(10, needle_picture());
    // The record holds a pointer to its table, so this local copy has to live until the draw is
    // done.
    NonlinearityEntry table[2] = {c.table[0], c.table[1]};
    NeedleElement n{};
    // The last two numbers are the pivot inside the picture, (4, 4). That pixel is laid on the
    // dial's pivot and the picture turns about it.
    n.head.header = {ELEMENT_NEEDLE, 10, c.pivot_x, c.pivot_y, 0, 0, 4, 4};
    n.table = table;
    n.table_entries = 2;
    Canvas canvas;
    draw(canvas, n.head.header, bitmaps, {c.value});

    double a = c.screen_degrees * std::numbers::pi / 180.0;
    // A rotation with y growing downwards, so positive angles run clockwise. The halves move from
    // a pixel's corner to its centre. At 90 degrees, 10 along lands 10 pixels below the pivot.
    auto screen = [&](double along, double across) { // bitmap axes from the pivot
        return std::pair{c.pivot_x + 0.5 + along * std::cos(a) - across * std::sin(a),
                         c.pivot_y + 0.5 + along * std::sin(a) + across * std::cos(a)};
    };
    // Distances run from the pivot's centre at 4.5 in the picture: 4.5 + 54.5 is 59.0, the left
    // edge of the shaft's last column.
    auto [tip_x, tip_y] = screen(54.5, 0.0);
    // This is picture position (53, 1.5), inside the green block of columns 50 to 55 and rows 0
    // and 1.
    auto [flag_x, flag_y] = screen(48.5, -3.0);
    // The opposite side of the shaft, at picture row 8, is background. A mirrored needle would
    // have its green here.
    auto [across_x, across_y] = screen(48.5, 3.5);
    EXPECT_TRUE(canvas.near(tip_x, tip_y, RED)) << "tip";
    EXPECT_TRUE(canvas.near(flag_x, flag_y, GREEN)) << "flag on the bitmap's upper side";
    EXPECT_FALSE(canvas.near(across_x, across_y, GREEN)) << "flipped";
}

// Seen from the pivot (176, 169), value 0 lies at about 149 degrees and value 4000 at about 30,
// reached clockwise over the top: a sweep of about 241 degrees.
constexpr NonlinearityEntry RISING[2] = {{78, 228, 0.0, 0.0}, {275, 226, 4000.0, 0.0}};
// Here the values go down while the needle goes clockwise, from about -60 degrees at 120 to about
// 59 at 0, which covers a table whose values are in descending order.
constexpr NonlinearityEntry FALLING[2] = {{232, 69, 120.0, 0.0}, {233, 268, 0.0, 0.0}};

// The direction from the pivot (px, py) to a dial point, in degrees from -180 to 180. As y grows
// downwards, a positive result is clockwise from +x.
double toward(double x, double y, double px, double py) {
    return std::atan2(y - py, x - px) * 180.0 / std::numbers::pi;
}

// The middle of the falling scale can be the mean of its end angles, about 0. The rising sweep
// crosses 180 degrees, where the mean of 149 and 30 would point down instead of up, so its middle
// is given as the start plus 120.3, about half the sweep.
INSTANTIATE_TEST_SUITE_P(
    Tables, NeedleDrawing,
    ::testing::Values(
        NeedleCase{"rising_0_down_left", {RISING[0], RISING[1]}, 176, 169, 0.0, toward(78, 228, 176, 169)},
        NeedleCase{"rising_2000_up", {RISING[0], RISING[1]}, 176, 169, 2000.0,
                   toward(78, 228, 176, 169) + 120.3},
        NeedleCase{"rising_4000_down_right", {RISING[0], RISING[1]}, 176, 169, 4000.0,
                   toward(275, 226, 176, 169)},
        NeedleCase{"falling_120_upper_right", {FALLING[0], FALLING[1]}, 174, 168, 120.0,
                   toward(232, 69, 174, 168)},
        NeedleCase{"falling_0_lower_right", {FALLING[0], FALLING[1]}, 174, 168, 0.0,
                   toward(233, 268, 174, 168)},
        NeedleCase{"falling_60_right", {FALLING[0], FALLING[1]}, 174, 168, 60.0,
                   (toward(232, 69, 174, 168) + toward(233, 268, 174, 168)) / 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Straight up is 270 degrees clockwise from +x. The angle is compared without wrapping, so
// angle_of must also count on past 180 here: -90 would fail although it is the same direction.
TEST(NeedleDrawingRule, TwoThousandIsNearlyStraightUp) {
    double up = needle_geometry::angle_of(RISING, 176, 169, 2000.0) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(up, 270.0, 1.5);
}

// ---- moving images ------------------------------------------------------------

// A 10 x 40 picture, red on top, blue at the bottom, behind a 10 x 20 window
// whose pixel (0, 10) is a white index drawn over it.
struct Tape {
    Bitmaps bitmaps;
    MovingImageElement m{};
    Tape() {
        DecodedBitmap picture = filled(10, 40, GREEN);
        fill(picture, 0, 0, 9, 4, RED);
        fill(picture, 0, 35, 9, 39, BLUE);
        DecodedBitmap mask = filled(10, 20, WINDOW);
        fill(mask, 0, 10, 0, 10, WHITE);
        // The record names 20 alone; its mask is the picture with the next number, 21.
        bitmaps.add(20, picture);
        bitmaps.add(21, mask);
        m.head.header = {ELEMENT_MOVING_IMAGE, 20, 100, 100};
        // The picture is 20 rows taller than its window, so the 200 units of this range move it 20
        // pixels, one pixel for 10 units. The range falls, from 100 to -100.
        m.y_range[0] = 100.0;
        m.y_range[1] = -100.0;
    }
};

// At 100 the window shows picture rows 0 to 19, at 0 rows 10 to 29, and at -100 rows 20 to 39. The
// red and blue ends are five rows deep, so half way neither is seen at the window's edges.
TEST(MovingImageDrawing, RangeEndsPutThePictureEdgesAtTheWindowEdges) {
    struct Row {
        double value;
        Rgb window_top, window_bottom;
    } rows[] = {
        {100.0, RED, GREEN},    // first value: picture top at the window top
        {-100.0, GREEN, BLUE},  // second value: picture bottom at the window bottom
        {0.0, GREEN, GREEN},    // half way
        {500.0, RED, GREEN},    // beyond the range: held at its end
        {-1e9, GREEN, BLUE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        Tape tape;
        Canvas canvas;
        // The vertical movement follows the second value; the first is left at zero.
        draw(canvas, tape.m.head.header, tape.bitmaps, {0.0, row.value});
        EXPECT_EQ(canvas.at(105, 100), row.window_top);
        EXPECT_EQ(canvas.at(105, 119), row.window_bottom);
        // Canvas pixel (100, 110) is the mask's (0, 10). Its white must stay in place whatever the
        // picture behind it does.
        EXPECT_EQ(canvas.at(100, 110), WHITE) << "the mask's own pixel drawn over";
        EXPECT_EQ(canvas.at(105, 99), BLACK) << "nothing above the window";
        EXPECT_EQ(canvas.at(105, 120), BLACK) << "nothing below the window";
    }
}

// ---- sprites --------------------------------------------------------------------

// A 40 x 40 texture with a red block right of its centre and a green block
// above it, seen through a window that is the mask's left 50 columns.
struct Bar {
    Bitmaps bitmaps;
    SpriteElement s{};
    Bar() {
        DecodedBitmap texture = filled(40, 40, BLACK);
        // The red block's middle is 12 pixels right of the texture's centre (20, 20), and the
        // green block's is 14 above it. The different distances and directions give each turn its
        // own pair of positions.
        fill(texture, 30, 18, 33, 21, RED);
        fill(texture, 18, 4, 21, 7, GREEN);
        DecodedBitmap mask = filled(100, 100, BLACK);
        fill(mask, 0, 0, 49, 99, WINDOW);
        bitmaps.add(30, texture);
        bitmaps.add(31, mask);
        s.head.header = {ELEMENT_SPRITE, 30, 0, 0, 0, 0, 30, 50}; // centre at (30, 50)
        // With a zero scale the first value cannot move the texture. The other two scales make one
        // unit one pixel of shift and one degree of turn.
        s.x_scale = 0.0;
        s.y_scale = 1.0;
        s.rotation_scale = 1.0;
        s.texture_scale_x = s.texture_scale_y = 1.0f;
    }
};

// Expected places follow from the centre (30, 50). Unturned, red is at 30 + 12 = 42 and green at
// 50 - 14 = 36. After 90 degrees counter-clockwise red is above, at y 38, and green left, at x 16.
// A shift of 5 down its own axis then moves both 5 to the right, to x 35 and 21.
TEST(SpriteDrawing, TurnsCounterClockwiseShiftsAlongItsOwnAxesAndShowsThroughTheWindow) {
    struct Row {
        const char* name;
        double y, rotation;
        double red_x, red_y, green_x, green_y;
    } rows[] = {
        {"unturned", 0.0, 0.0, 42, 50, 30, 36},
        {"90 counter-clockwise", 0.0, 90.0, 30, 38, 16, 50},
        {"shifted down", 5.0, 0.0, 42, 55, 30, 41},
        {"turned, shift turns too", 5.0, 90.0, 35, 38, 21, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bar bar;
        Canvas canvas;
        draw(canvas, bar.s.head.header, bar.bitmaps, {0.0, row.y, row.rotation});
        EXPECT_TRUE(canvas.near(row.green_x, row.green_y, GREEN));
        if (row.red_x < 50) {
            EXPECT_TRUE(canvas.near(row.red_x, row.red_y, RED));
        } else {
            EXPECT_EQ(canvas.at(int(row.red_x), int(row.red_y)), BLACK) << "outside the window";
        }
    }
    Bar bar;
    bar.s.rotation_scale = -1.0; // a negative scale turns it the other way
    Canvas canvas;
    draw(canvas, bar.s.head.header, bar.bitmaps, {0.0, 0.0, 90.0});
    // Turned clockwise instead, the red block swings from the right to below the centre: 50 + 12 =
    // 62.
    EXPECT_TRUE(canvas.near(30, 62, RED));
}

// ---- the other kinds, flags and lighting ---------------------------------------

TEST(SliderAndIconDrawing, OffsetsAndFrames) {
    Bitmaps bitmaps;
    bitmaps.add(40, filled(4, 4, RED));
    bitmaps.add(41, filled(4, 4, GREEN));
    {
        // Values 2 and 3 with scales 1 and -2 move the picture by 2 and -6, from (50, 50) to (52,
        // 44). The pixel just left of that corner must stay black, which pins the offset exactly.
        SliderElement s{};
        s.head.header = {ELEMENT_SLIDER, 40, 50, 50};
        s.x_scale = 1.0;
        s.y_scale = -2.0;
        Canvas canvas;
        draw(canvas, s.head.header, bitmaps, {2.0, 3.0});
        EXPECT_EQ(canvas.at(52, 44), RED);
        EXPECT_EQ(canvas.at(51, 44), BLACK);
    }
    // The value is cut towards zero to choose a frame, and the frame number is added to the
    // record's picture number: 1.7 gives frame 1, picture 41, while -0.5 still gives frame 0. The
    // frame count itself, -1 and NaN draw nothing.
    struct Row {
        double value;
        Rgb drawn;
    } frames[] = {{0.0, RED}, {1.0, GREEN}, {1.7, GREEN}, {-0.5, RED},
                  {2.0, BLACK}, {-1.0, BLACK}, {NaN, BLACK}};
    for (const Row& row : frames) {
        SCOPED_TRACE(row.value);
        IconElement i{};
        i.head.header = {ELEMENT_ICON, 40, 10, 10};
        i.frame_count = 2;
        Canvas canvas;
        draw(canvas, i.head.header, bitmaps, {row.value});
        EXPECT_EQ(canvas.at(11, 11), row.drawn);
    }
}

TEST(ElementDrawing, HiddenElementsAndUnusableValuesDrawNothing) {
    Bitmaps bitmaps;
    bitmaps.add(10, needle_picture());
    bitmaps.add(40, filled(4, 4, RED));
    NonlinearityEntry table[2] = {RISING[0], RISING[1]};
    NeedleElement n{};
    n.head.header = {ELEMENT_NEEDLE, 10, 176, 169, 0, 0, 4, 4};
    n.table = table;
    n.table_entries = 2;
    SliderElement s{};
    s.head.header = {ELEMENT_SLIDER, 40, 50, 50};
    s.x_scale = s.y_scale = 1.0;
    constexpr double INF = std::numeric_limits<double>::infinity();
    const double unusable[] = {NaN, INF, -INF, 1e300}; // 1e300: a finite needle angle, but
    for (double v : unusable) {                      // a slider a world away
        Canvas canvas;
        // The needle is left out for 1e300, since it has an angle to point at there and would fail
        // the check for an empty canvas.
        if (std::isnan(v) || std::isinf(v)) draw(canvas, n.head.header, bitmaps, {v});
        draw(canvas, s.head.header, bitmaps, {v, v});
        // A step of 3 is enough to meet the 4 x 4 slider picture wherever it might land on the
        // canvas.
        for (int y = 0; y < 360; y += 3)
            for (int x = 0; x < 360; x += 3) ASSERT_EQ(canvas.at(x, y), BLACK) << v;
    }
    Canvas canvas;
    // Zero values put the slider at (50, 50), so the pixel checked next would be red if the flag
    // were ignored.
    s.head.header.image_flags = IMAGE_HIDDEN;
    draw(canvas, s.head.header, bitmaps, {0.0, 0.0});
    EXPECT_EQ(canvas.at(51, 51), BLACK);
}

// At night an element is lit by its flag, pictures and text alike: a bright
// one as Light::night_bright (kept), another as Light::night (its face dark,
// its marks and lamps lit); by day as painted.
TEST(ElementDrawing, NightLightsEachElementByItsBrightFlag) {
    const struct {
        const char* what;
        Rgb painted;
        bool bright;
    } rows[] = {
        {"a dull face",                    {40, 40, 44}, false},
        {"a white mark",                   WHITE,        false},
        {"a lamp's green",                 GREEN,        false},
        {"a bright white",                 WHITE,        true},
        {"a bright element's unlit glass", {16, 16, 18}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Bitmaps bitmaps;
        bitmaps.add(40, filled(4, 4, row.painted));
        StaticImageElement picture{{ELEMENT_STATIC_IMAGE, 40, 10, 10}, {}};
        StringElement text{};
        text.head.header = {ELEMENT_STRING, -1, 20, 20};
        text.box_width = 120;
        text.box_height = 60;
        // Text colours hold red in the low byte, then green, then blue: {30, 220, 40} becomes
        // 0x28DC1E.
        text.text_colour = uint32_t{row.painted.b} << 16 | uint32_t{row.painted.g} << 8 | row.painted.r;
        if (row.bright) picture.header.image_flags = text.head.header.image_flags = IMAGE_BRIGHT;
        // The expectation comes from lit and light_of themselves, so these rows check that
        // pictures and text both get the light their flag selects, not how strong that light is.
        // The face check after the loop sets a bound on the strength.
        const Rgb expected = standin::lit(row.painted, standin::light_of(true, row.bright));
        for (bool night : {false, true}) {
            Canvas canvas;
            draw(canvas, picture.header, bitmaps, {}, {1.0, night});
            ElementView view{&text.head.header, {}, "8"};
            standin::draw_element(canvas.cr, view, bitmaps, {1.0, night});
            EXPECT_EQ(canvas.at(11, 11), night ? expected : row.painted) << (night ? "at night" : "by day");
            // The edges of a glyph blend into the black canvas, so the pixel with the most green
            // stands for the full text colour. This works because every painted colour in the
            // table has some green.
            Rgb brightest = BLACK; // of the text: a pixel its stroke covers whole
            for (int y = 20; y < 80; ++y)
                for (int x = 20; x < 140; ++x)
                    if (canvas.at(x, y).g >= brightest.g) brightest = canvas.at(x, y);
            EXPECT_TRUE(pixels::close(brightest, night ? expected : row.painted, 6))
                << "text " << (night ? "at night" : "by day") << " shows " << int(brightest.r) << ", " << int(brightest.g) << ", " << int(brightest.b);
        }
    }
    // The integer division gives 13, so the face's red of 40 must fall to 12 or less.
    EXPECT_LT(standin::lit(Rgb{40, 40, 44}, standin::Light::night).r, 40 / 3) << "a face darkens at night";
}

// Sixteen digits are far too wide for a box of 40 pixels, so the text has to be cut. The record
// has picture number -1 and the set of pictures is empty: text needs neither.
TEST(StringDrawing, TextInItsColourCutAtTheBox) {
    StringElement s{};
    s.head.header = {ELEMENT_STRING, -1, 20, 20};
    s.box_width = 40;
    s.box_height = 30;
    s.text_colour = 0x0000FF; // red in the low byte
    Canvas canvas;
    ElementView view{&s.head.header, {}, "8888888888888888"};
    standin::draw_element(canvas.cr, view, Bitmaps{}, {});
    int red_inside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            Rgb c = canvas.at(x, y);
            // The box covers columns 20 to 59 and rows 20 to 49; the far edges are already
            // outside.
            bool inside = x >= 20 && x < 60 && y >= 20 && y < 50;
            if (!inside) {
                // Exact black is asked for, so even a faint blended edge of a glyph outside the
                // box fails.
                ASSERT_EQ(c, BLACK) << x << "," << y;
            }
            // The wide limits also count pixels blended at a stroke's edge, so the total does not
            // hang on the exact shape of the font.
            if (inside && c.r > 128 && c.g < 60 && c.b < 60) ++red_inside;
        }
    EXPECT_GT(red_inside, 50);
}

TEST(StringDrawing, Windows1252Text) {
    EXPECT_EQ(standin::windows1252_to_utf8("270\xB0/"), "270\xC2\xB0/");
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
    // a real Windows-1252 table from a plain copy of the byte values.
    EXPECT_EQ(standin::windows1252_to_utf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(standin::windows1252_to_utf8("VOR 1"), "VOR 1");
}

} // namespace

namespace {

// A picture the drawing cannot hold is refused by its number and size, never
// drawn through a surface that failed.
TEST(PictureSizes, TooLargeToDrawAreRefusedByName) {
    // Cairo's image surfaces hold at most 32767 pixels a side. The rows stand on both sides of
    // that limit, for width and height separately, with the other side tiny to keep the pictures
    // small in memory.
    struct Row {
        int32_t width, height;
        bool drawable;
    } rows[] = {{40000, 1, false}, {1, 40000, false}, {32768, 2, false}, {32767, 2, true}, {2, 32767, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        Bitmaps bitmaps;
        DecodedBitmap picture = filled(row.width, row.height, RED);
        if (row.drawable) {
            EXPECT_NO_THROW(bitmaps.add(7, picture));
            EXPECT_NE(bitmaps.picture(7), nullptr);
        } else {
            try {
                bitmaps.add(7, picture);
                ADD_FAILURE() << "accepted";
            } catch (const standin::RenderError& e) {
                EXPECT_NE(std::string(e.what()).find("picture 7 is " + std::to_string(row.width) + " x"),
                          std::string::npos)
                    << e.what();
            }
            // A refused picture must leave nothing behind under its number.
            EXPECT_EQ(bitmaps.picture(7), nullptr);
        }
    }
}

// A folder holding a picture too large to draw is refused as the picture is,
// and gives its handle back (the leak checker of the sanitized build sees it).
TEST(PictureSizes, AFolderWithATooLargePictureIsRefusedAndClosed) {
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("too-large-" + std::to_string(getpid()));
    fs::create_directories(dir);
    RgbImage wide{32768, 1, std::vector<Rgb>(32768, RED)};
    const std::vector<uint8_t> bytes = encode_bmp(wide);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the folder is loaded.
    std::ofstream(dir / "7.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    Bitmaps bitmaps;
    EXPECT_THROW(bitmaps.load_directory(dir.string()), standin::RenderError);
    fs::remove_all(dir);
}

// Pictures a module file carries whose headers lie: refused naming the file
// and the picture, in the words of the file reader (gau-inspect).
TEST(PictureSizes, AModuleFilesPictureWhoseHeaderLiesIsNamed) {
    // In the first row 65535 x 65535 pixels of 4 bytes plus a 40-byte header make 17179344940,
    // more than 32 bits can hold, so the reader has to work out the size in a wider type to report
    // it.
    struct Row {
        const char* damage;
        int32_t width, height;
        uint16_t depth;
        const char* message;
    } rows[] = {
        {"65535 x 65535 x 32", 65535, 65535, 32, "bitmap 256: 1072 bytes, its header announces 17179344940"},
        {"33 bits a pixel", 4, 2, 33, "bitmap 256: implausible size 4 x 2 x 33"},
        {"70000 a side", 70000, -2, 8, "bitmap 256: implausible size 70000 x -2 x 8"},
        {"16 bits a pixel", 4, 2, 16, "bitmap 256: not an uncompressed 8-bit or 24-bit picture"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        sample::SampleFile file = sample::build();
        // The first four bytes of a resource's data entry are the address of its data, relative to
        // the image base. They are copied out with memcpy because the byte buffer promises no
        // alignment.
        const uint32_t data = [&] {
            uint32_t rva;
            std::memcpy(&rva, &file.bytes[file.at(file.bitmap_data_entry)], 4);
            return rva;
        }();
        // The picture data begins with a bitmap header: width at byte 4, height at 8 and bits per
        // pixel at 14. A height of -2 is stored as its two's complement, and the message must show
        // it as -2 again.
        file.put_u32(data + 4, static_cast<uint32_t>(row.width));
        file.put_u32(data + 8, static_cast<uint32_t>(row.height));
        file.put_u16(data + 14, row.depth);
        const std::string path = testing::TempDir() + "/lying-picture.gau";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        Bitmaps bitmaps;
        try {
            bitmaps.load_module_file(path);
            ADD_FAILURE() << "accepted";
        } catch (const standin::RenderError& e) {
            // The whole text is compared, so both the file's path in front and the reader's
            // wording are fixed by this test.
            EXPECT_EQ(std::string(e.what()), path + ": " + row.message);
        }
    }
}

} // namespace
