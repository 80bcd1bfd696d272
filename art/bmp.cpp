/*
 * Serialises pictures held top-down in memory into complete BMP files as byte vectors. Both
 * encoders append to the vector that headers() returns, which already holds the 54 header bytes;
 * the 8-bit one adds its palette before the rows. Rows go out last one first, to match the
 * positive height in the header. write_file() stands apart and puts a byte vector on disk.
 */
#include "art/bmp.h"

#include <cstdio>

namespace {

// Low byte first, as BMP fields are little-endian: 0x1234 goes out as 34 12. Bits above the low 16
// are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Rounds a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes.
uint32_t row_bytes(int32_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

// BITMAPFILEHEADER and BITMAPINFOHEADER for a bottom-up picture.
std::vector<uint8_t> headers(int32_t width, int32_t height, int bits, uint32_t palette_entries) {
    // Palette entries take 4 bytes, so with 256 of them the pixels start at 14 + 40 + 1024 = 1078.
    uint32_t offset = 14 + 40 + palette_entries * 4;
    uint32_t image_size = row_bytes(width, bits) * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(offset + image_size);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_size);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height)); // positive: bottom-up
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0); // BI_RGB
    put32(out, image_size);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, palette_entries);
    put32(out, 0);
    return out;
}

} // namespace

std::vector<uint8_t> encode_bmp(const IndexedImage& image) {
    std::vector<uint8_t> out = headers(image.width, image.height, 8, 256);
    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    uint32_t stride = row_bytes(image.width, 8);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width];
        out.insert(out.end(), row, row + image.width);
        // Zero bytes up to the stride: a width of 5 has a stride of 8 and gets 3.
        out.resize(out.size() + (stride - image.width), 0);
    }
    return out;
}

std::vector<uint8_t> encode_bmp(const RgbImage& image) {
    std::vector<uint8_t> out = headers(image.width, image.height, 24, 0);
    uint32_t stride = row_bytes(image.width, 24);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const Rgb& c = image.pixels[static_cast<size_t>(y) * image.width + x];
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        out.resize(out.size() + (stride - image.width * 3), 0);
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose() comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
