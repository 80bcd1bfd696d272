// Device-independent bitmaps as the module resources carry them:
// BITMAPINFOHEADER, bottom-up rows padded to 4 bytes, 8 bits with a palette
// of 256 entries or 24 bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// An 8-bit picture: one palette index per pixel, rows top-down in memory.
struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::array<Rgb, 256> palette{};
    std::vector<uint8_t> pixels;
};

// A 24-bit picture, rows top-down in memory.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Rgb> pixels;
};

std::vector<uint8_t> encode_bmp(const IndexedImage& image);
std::vector<uint8_t> encode_bmp(const RgbImage& image);

// Writes the bytes to path; false with errno set when it cannot.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
