// Device-independent bitmaps as the module resources carry them:
// BITMAPINFOHEADER, bottom-up rows padded to 4 bytes, 8 bits with a palette
// of 256 entries or 24 bits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// A decoded bitmap as the host draws it: 8-bit pictures keep their palette
// indices (a mask's window and the transparent black are found by colour).
struct DecodedBitmap {
    int32_t width = 0;
    int32_t height = 0;
    int bits_per_pixel = 0;
    std::vector<Rgb> pixels; // rows top-down
};

std::vector<uint8_t> encode_bmp(const IndexedImage& image);
std::vector<uint8_t> encode_bmp(const RgbImage& image);

// Decodes an uncompressed 8-bit (palette) or 24-bit BMP of at most 65536 x
// 65536 pixels. Every size and offset is checked: anything else, or a file
// cut short, gives nullopt.
std::optional<DecodedBitmap> decode_bmp(std::span<const uint8_t> bytes);

std::optional<std::vector<uint8_t>> read_file(const std::string& path);

// Writes the bytes to path; false with errno set when it cannot.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
