// BMP files: what is encoded decodes to the same pixels, at every row padding.
#include <gtest/gtest.h>

#include "drawing/bmp.h"

namespace {

struct RoundTrip {
    int bits;
    int32_t width, height;
};

// Widths 1, 2, 3 and 5 pad their rows by every amount from 0 to 3 bytes.
constexpr RoundTrip ROUND_TRIPS[] = {
    {8, 1, 1}, {8, 2, 3}, {8, 3, 2}, {8, 5, 3}, {8, 8, 2},
    {24, 1, 2}, {24, 2, 1}, {24, 3, 3}, {24, 5, 2}, {24, 4, 2},
};

// The first byte is the index itself, so no two indexes share a colour. Three times the index
// wraps modulo 256: 91 gives {91, 164, 17}.
Rgb colour_of(uint8_t index) { return {index, static_cast<uint8_t>(255 - index), static_cast<uint8_t>(index * 3)}; }

// An asymmetric pattern, so that flipped rows or shifted columns show.
uint8_t index_at(int32_t x, int32_t y) { return static_cast<uint8_t>(x * 7 + y * 31 + 1); }

// Both depths carry the same colours, directly at 24 bits and through the palette at 8, so one
// comparison serves both. Pixels go in row by row from y = 0, as the test reads them back.
std::vector<uint8_t> encoded(const RoundTrip& c) {
    if (c.bits == 24) {
        RgbImage image{c.width, c.height, {}};
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) image.pixels.push_back(colour_of(index_at(x, y)));
        return encode_bmp(image);
    }
    IndexedImage image;
    image.width = c.width;
    image.height = c.height;
    for (int i = 0; i < 256; ++i) image.palette[i] = colour_of(static_cast<uint8_t>(i));
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) image.pixels.push_back(index_at(x, y));
    return encode_bmp(image);
}

TEST(Bmp, DecodesWhatItEncodes) {
    for (const RoundTrip& c : ROUND_TRIPS) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.width << " x " << c.height);
        std::vector<uint8_t> bytes = encoded(c);
        // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 and fill 16.
        size_t stride = (c.width * c.bits / 8 + 3) / 4 * 4;
        // The headers take 14 + 40 bytes, the palette 256 entries of 4.
        size_t headers = 54 + (c.bits == 8 ? 1024 : 0);
        EXPECT_EQ(bytes.size(), headers + stride * c.height);

        std::optional<DecodedBitmap> decoded = decode_bmp(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->bits_per_pixel, c.bits);
        // A wrong size stops here, before it could misdirect the pixel index below.
        ASSERT_EQ(decoded->width, c.width);
        ASSERT_EQ(decoded->height, c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(decoded->pixels[y * c.width + x], colour_of(index_at(x, y))) << x << ", " << y;

        // At 8 bits and 1 x 1 this byte is only padding, yet its loss must fail the decode.
        bytes.pop_back();
        EXPECT_FALSE(decode_bmp(bytes)) << "a file cut short";
    }
}

} // namespace
