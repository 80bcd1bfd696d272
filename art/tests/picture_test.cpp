// The pictures of every recipe: sizes and depths, the same bytes on every run,
// nothing shown in pure black. The dials and needles are read back pixel by
// pixel in dials_test.cpp; that the pictures are the ones each module's
// records name, tests/artwork_test.cpp checks on the built modules.
#include <gtest/gtest.h>

#include <set>

#include "art/recipes.h"

namespace art {
namespace {

class Pictures : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }
};

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// Every picture decodes to the size and depth its bitmap names, 8-bit ones
// with a full palette whose first entry is the transparent black; numbers are
// not repeated within a module; the background (the first picture) has the
// size of the module's gauge.
TEST_F(Pictures, AreTheirBitmapsAtTheirSizesAndDepths) {
    ASSERT_FALSE(module_recipes().empty());
    for (const ModuleRecipe& recipe : module_recipes()) {
        SCOPED_TRACE(recipe.module->name);
        ASSERT_FALSE(recipe.pictures.empty());
        EXPECT_EQ(recipe.pictures[0].bitmap.width, recipe.module->width);
        EXPECT_EQ(recipe.pictures[0].bitmap.height, recipe.module->height);
        std::set<int32_t> ids;
        for (const Picture& picture : recipe.pictures) {
            SCOPED_TRACE(picture.bitmap.id);
            EXPECT_TRUE(ids.insert(picture.bitmap.id).second) << "number used twice";
            std::vector<uint8_t> bytes = bmp_file(picture);
            std::optional<DecodedBitmap> decoded = decode_bmp(bytes);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->width, picture.bitmap.width);
            EXPECT_EQ(decoded->height, picture.bitmap.height);
            EXPECT_EQ(decoded->bits_per_pixel, picture.bitmap.bits_per_pixel);
            if (picture.bitmap.bits_per_pixel == 8) {
                EXPECT_EQ(le32(bytes, 46), 256u) << "palette entries";
                EXPECT_EQ(le32(bytes, 54), 0u) << "palette entry 0 is pure black";
            }
        }
    }
}

// Draws every picture of every recipe, twice.
TEST_F(Pictures, AreTheSameBytesOnEveryRun) {
    for (const ModuleRecipe& recipe : module_recipes())
        for (const Picture& picture : recipe.pictures) {
            SCOPED_TRACE(testing::Message() << recipe.module->name << " " << picture.bitmap.id);
            EXPECT_EQ(bmp_file(picture), bmp_file(picture));
        }
}

// A pixel is pure black in the bitmap exactly where the drawing did not
// cover it: every drawn pixel shows, including antialiased edges; and each
// picture covers as much of its bitmap as its recipe says.
TEST_F(Pictures, ShowEveryDrawnPixelAndNoOther) {
    for (const ModuleRecipe& recipe : module_recipes())
        for (const Picture& picture : recipe.pictures) {
            SCOPED_TRACE(testing::Message() << recipe.module->name << " " << picture.bitmap.id);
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
            switch (picture.coverage) {
            case Coverage::wide:
                EXPECT_GT(shown, canvas.width() * canvas.height() / 10) << "hardly anything drawn";
                break;
            case Coverage::sparse: EXPECT_GT(shown, 0) << "nothing drawn"; break;
            case Coverage::blank: EXPECT_EQ(shown, 0) << "a blank picture shows something"; break;
            }
        }
}

} // namespace
} // namespace art
