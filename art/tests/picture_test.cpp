// The pictures of every recipe: listed numbers, sizes and depths, the same
// bytes on every run, nothing shown in pure black, and dial marks exactly
// where the needles point.
#include <gtest/gtest.h>

#include <cmath>

#include "art/recipes.h"
#include "gauges/engine/Tarvek_EngRPM.h"
#include "standin/needle_angle.h"

namespace art {
namespace {

class Pictures : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }
};

struct Listed {
    const char* module;
    BitmapSpec bitmap;
};

// Every bitmap of every module with pictures, as the gauges name them.
constexpr Listed LISTED[] = {
    {"Tarvek_EngRPM", {6144, 342, 338, 8}},
    {"Tarvek_EngRPM", {6400, 139, 31, 8}},
    {"Tarvek_EngRPM", {8192, 139, 31, 8}},
    {"Tarvek_PropRPM", {5888, 342, 338, 8}},
    {"Tarvek_PropRPM", {6144, 139, 31, 8}},
    {"Tarvek_PropRPM", {6400, 139, 31, 8}},
    {"Tarvek_Torque", {6400, 342, 338, 8}},
    {"Tarvek_Torque", {5888, 139, 31, 8}},
    {"Tarvek_Torque", {6144, 139, 31, 8}},
    {"Tarvek_CHTWT", {6400, 342, 338, 8}},
    {"Tarvek_CHTWT", {8192, 139, 31, 8}},
    {"Tarvek_CHTWT", {8448, 139, 31, 8}},
    {"Tarvek_CHTWT", {8704, 139, 31, 8}},
    {"Tarvek_CHTWT", {8960, 139, 31, 8}},
    {"Tarvek_oil", {5376, 342, 338, 8}},
    {"Tarvek_oil", {5632, 139, 31, 8}},
    {"Tarvek_oil", {5888, 139, 31, 8}},
    {"Tarvek_oil", {6144, 139, 31, 8}},
    {"Tarvek_oil", {6400, 139, 31, 8}},
    {"Tarvek_EGTSUC", {6144, 342, 338, 8}},
    {"Tarvek_EGTSUC", {6400, 139, 31, 8}},
    {"Tarvek_EGTSUC", {8192, 139, 31, 8}},
    {"Tarvek_EGTSUC", {8448, 139, 31, 8}},
    {"Tarvek_EGTSUC", {8704, 139, 31, 8}},
    {"Tarvek_Boost", {5632, 342, 338, 8}},
    {"Tarvek_Boost", {5888, 139, 31, 8}},
    {"Tarvek_Boost", {6144, 139, 31, 8}},
    {"Tarvek_Gmeter", {8192, 342, 338, 8}},
    {"Tarvek_Gmeter", {8448, 130, 23, 8}},
    {"Tarvek_AmpsVolts", {8192, 342, 338, 24}},
    {"Tarvek_AmpsVolts", {5888, 139, 31, 8}},
    {"Tarvek_AmpsVolts", {6144, 139, 31, 8}},
    {"Tarvek_AmpsVolts", {8448, 130, 23, 8}},
};

const Picture* find_picture(const char* module, int32_t id) {
    const ModuleRecipe* recipe = find_recipe(module);
    if (recipe == nullptr) return nullptr;
    for (const Picture& picture : recipe->pictures)
        if (picture.bitmap.id == id) return &picture;
    return nullptr;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

TEST_F(Pictures, AreTheListedBitmapsAtTheirSizesAndDepths) {
    size_t pictures = 0;
    for (const ModuleRecipe* recipe : module_recipes()) pictures += recipe->pictures.size();
    EXPECT_EQ(pictures, std::size(LISTED));
    for (const Listed& listed : LISTED) {
        SCOPED_TRACE(testing::Message() << listed.module << " " << listed.bitmap.id);
        const Picture* picture = find_picture(listed.module, listed.bitmap.id);
        ASSERT_NE(picture, nullptr);
        std::vector<uint8_t> bytes = bmp_file(*picture);
        std::optional<DecodedBitmap> decoded = decode_bmp(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, listed.bitmap.width);
        EXPECT_EQ(decoded->height, listed.bitmap.height);
        EXPECT_EQ(decoded->bits_per_pixel, listed.bitmap.bits_per_pixel);
        if (listed.bitmap.bits_per_pixel == 8) {
            EXPECT_EQ(le32(bytes, 46), 256u) << "palette entries";
            EXPECT_EQ(le32(bytes, 54), 0u) << "palette entry 0 is pure black";
        }
    }
}

// Draws every picture of every recipe, twice.
TEST_F(Pictures, AreTheSameBytesOnEveryRun) {
    for (const ModuleRecipe* recipe : module_recipes())
        for (const Picture& picture : recipe->pictures) {
            SCOPED_TRACE(testing::Message() << recipe->module << " " << picture.bitmap.id);
            EXPECT_EQ(bmp_file(picture), bmp_file(picture));
        }
}

// A pixel is pure black in the bitmap exactly where the drawing did not
// cover it: every drawn pixel shows, including antialiased edges.
TEST_F(Pictures, ShowEveryDrawnPixelAndNoOther) {
    for (const ModuleRecipe* recipe : module_recipes())
        for (const Picture& picture : recipe->pictures) {
            SCOPED_TRACE(testing::Message() << recipe->module << " " << picture.bitmap.id);
            Canvas canvas(picture.bitmap.width, picture.bitmap.height);
            picture.draw(canvas);
            std::optional<DecodedBitmap> decoded = decode_bmp(bmp_file(picture));
            ASSERT_TRUE(decoded);
            int shown = 0;
            for (int32_t y = 0; y < canvas.height(); ++y)
                for (int32_t x = 0; x < canvas.width(); ++x) {
                    bool drawn = canvas.argb(x, y) >> 24 >= VISIBLE_ALPHA;
                    bool black = decoded->pixels[y * canvas.width() + x] == TRANSPARENT;
                    ASSERT_NE(drawn, black) << "pixel " << x << ", " << y;
                    shown += drawn;
                }
            EXPECT_GT(shown, canvas.width() * canvas.height() / 10) << "hardly anything drawn";
        }
}

bool is_yellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 100; }
bool is_white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool is_red(Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }
bool is_dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90 && c != TRANSPARENT; }

struct NeedleCase {
    const char* module;
    int32_t id;
    Point pivot;
    int32_t tip_distance;
    bool (*body)(Rgb);
};

const NeedleCase NEEDLES[] = {
    {"Tarvek_EngRPM", eng_rpm::LEFT_NEEDLE, round_gauge::LR_NEEDLE_PIVOT, round_gauge::LR_NEEDLE_TIP_DISTANCE, is_yellow},
    {"Tarvek_EngRPM", eng_rpm::RIGHT_NEEDLE, round_gauge::LR_NEEDLE_PIVOT, round_gauge::LR_NEEDLE_TIP_DISTANCE, is_white},
};

// The needle lies along its pivot's row in its body colour, from the pivot
// out to the tip pixel, which is the bitmap's last column.
TEST_F(Pictures, NeedlesReachFromPivotToTip) {
    for (const NeedleCase& c : NEEDLES) {
        SCOPED_TRACE(testing::Message() << c.module << " " << c.id);
        std::optional<DecodedBitmap> needle = decode_bmp(bmp_file(*find_picture(c.module, c.id)));
        ASSERT_TRUE(needle);
        auto at = [&](int32_t x, int32_t y) { return needle->pixels[y * needle->width + x]; };
        int32_t tip_x = c.pivot.x + c.tip_distance;
        EXPECT_EQ(tip_x, needle->width - 1);
        EXPECT_TRUE(c.body(at(tip_x, c.pivot.y)));
        EXPECT_TRUE(c.body(at(tip_x - 20, c.pivot.y)));
        EXPECT_NE(at(c.pivot.x, c.pivot.y), TRANSPARENT);
        for (int32_t y = 0; y < needle->height; ++y) {
            if (std::abs(y - c.pivot.y) > 1) {
                EXPECT_EQ(at(tip_x, y), TRANSPARENT) << "tip column, row " << y;
            }
        }
    }
}

// The engine RPM dial, value by value (every 100 RPM): a white mark across
// its radii at the value's angle, the needle tip's distance included; dark
// face half-way to the next mark; red at the outer band from 3500 on.
class EngRpmDial : public Pictures, public testing::WithParamInterface<double> {
protected:
    static void SetUpTestSuite() {
        Pictures::SetUpTestSuite();
        dial = new DecodedBitmap(decode_bmp(bmp_file(*find_picture("Tarvek_EngRPM", eng_rpm::DIAL))).value());
    }
    static void TearDownTestSuite() { delete dial; }

    // The dial's pixel at a radius along the direction the needle shows a value in.
    static Rgb along(double value, double radius) {
        double angle = needle_geometry::angle_of(eng_rpm::SCALE, eng_rpm::NEEDLE_POSITION.x, eng_rpm::NEEDLE_POSITION.y, value);
        int32_t x = static_cast<int32_t>(std::floor(eng_rpm::NEEDLE_POSITION.x + 0.5 + radius * std::cos(angle)));
        int32_t y = static_cast<int32_t>(std::floor(eng_rpm::NEEDLE_POSITION.y + 0.5 + radius * std::sin(angle)));
        return dial->pixels[y * dial->width + x];
    }
    static inline DecodedBitmap* dial = nullptr;
};

TEST_P(EngRpmDial, MarksSitWhereTheNeedlePoints) {
    using namespace round_gauge;
    double value = GetParam();
    bool major = std::fmod(value, eng_rpm::MAJOR_MARK_STEP) == 0.0;
    int32_t inner = major ? MAJOR_MARK_INNER_RADIUS : MINOR_MARK_INNER_RADIUS;
    for (int32_t r = inner + 1; r <= MARK_OUTER_RADIUS - 1; ++r) {
        Rgb c = along(value, r);
        EXPECT_TRUE(is_white(c) || (r > BAND_INNER_RADIUS && c.r > 200 && c.g > 120))
            << "radius " << r << ": " << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
    }
    EXPECT_TRUE(is_white(along(value, LR_NEEDLE_TIP_DISTANCE)));
    if (value >= eng_rpm::SCALE_TOP) return;
    double between = value + eng_rpm::MINOR_MARK_STEP / 2;
    EXPECT_TRUE(is_dark(along(between, LR_NEEDLE_TIP_DISTANCE)));
    bool red = between >= eng_rpm::RED_ARC_FROM && between <= eng_rpm::RED_ARC_TO;
    Rgb band = along(between, (BAND_INNER_RADIUS + MARK_OUTER_RADIUS) / 2.0);
    EXPECT_TRUE(red ? is_red(band) : is_dark(band));
}

INSTANTIATE_TEST_SUITE_P(EveryHundredRpm, EngRpmDial, testing::Range(0.0, 4001.0, 100.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "rpm";
                         });

} // namespace
} // namespace art
