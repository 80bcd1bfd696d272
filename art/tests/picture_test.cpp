// The pictures of every recipe: listed numbers, sizes and depths, the same
// bytes on every run, nothing shown in pure black. The dials and needles are
// read back pixel by pixel in dials_test.cpp.
#include <gtest/gtest.h>

#include "art/recipes.h"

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

} // namespace
} // namespace art
