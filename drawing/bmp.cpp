/*
 * Builds BMP files in memory from pictures, parses them back into RGB pixels, and moves whole
 * files between disk and byte vectors. Both encoders start from the same header builder and then
 * append pixel rows last to first, because memory holds rows top-down and the file bottom-up. The
 * decoder checks sizes and offsets before it touches palette or pixels, and accepts either row
 * order. Multi-byte fields go through small little-endian helpers, so the result does not depend
 * on the machine's byte order.
 */
#include "drawing/bmp.h"

#include <cstdio>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes with one of padding.
uint32_t row_bytes(int32_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

// BITMAPFILEHEADER and BITMAPINFOHEADER for a bottom-up picture.
std::vector<uint8_t> headers(int32_t width, int32_t height, int bits, uint32_t palette_entries) {
    // Pixels follow the two headers and the palette: 54 + 256 * 4 = 1078 for 8 bits, 54 for 24.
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
        // Zero padding up to the stride; without it every later row would start at the wrong byte.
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

namespace {

uint32_t get16(std::span<const uint8_t> b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t get32(std::span<const uint8_t> b, size_t at) { return get16(b, at) | get16(b, at + 2) << 16; }

} // namespace

std::optional<DecodedBitmap> decode_bmp(std::span<const uint8_t> bytes) {
    constexpr size_t HEADERS = 14 + 40;
    // The length check comes first and covers every fixed-offset read below, the last of which
    // ends at byte 50.
    if (bytes.size() < HEADERS || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    uint32_t pixel_offset = get32(bytes, 10);
    uint32_t info_size = get32(bytes, 14);
    int32_t width = static_cast<int32_t>(get32(bytes, 18));
    int32_t height = static_cast<int32_t>(get32(bytes, 22));
    uint32_t bits = get16(bytes, 28);
    uint32_t compression = get32(bytes, 30);
    uint32_t colours = get32(bytes, 46);
    if (info_size < 40 || compression != 0 || (bits != 8 && bits != 24)) return std::nullopt;
    bool bottom_up = height > 0;
    // Widened before negating, since the lowest int32 has no positive counterpart; the range check
    // then rejects it.
    int64_t rows = bottom_up ? int64_t{height} : -int64_t{height};
    if (width <= 0 || width > 65536 || rows <= 0 || rows > 65536) return std::nullopt;

    // Zeroed, so an index at or past a short palette's colour count decodes to black.
    std::array<Rgb, 256> palette{};
    if (bits == 8) {
        if (colours == 0) colours = 256;
        if (colours > 256) return std::nullopt;
        // Uses the declared header size, so a palette behind a longer info header is still found.
        size_t table = 14 + size_t{info_size};
        if (table + size_t{colours} * 4 > bytes.size()) return std::nullopt;
        for (uint32_t i = 0; i < colours; ++i)
            palette[i] = {bytes[table + 4 * i + 2], bytes[table + 4 * i + 1], bytes[table + 4 * i]};
    }
    // 64 bits are needed: 65536 x 65536 at 24 bits takes 196608 * 65536 bytes, beyond 32 bits.
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap.
    if (pixel_offset > bytes.size() || stride * uint64_t(rows) > bytes.size() - pixel_offset)
        return std::nullopt;

    DecodedBitmap image{width, static_cast<int32_t>(rows), static_cast<int>(bits), {}};
    image.pixels.resize(size_t(width) * size_t(rows));
    for (int64_t y = 0; y < rows; ++y) {
        // With 3 bottom-up rows, y = 0 reads file row 2.
        const uint8_t* row = bytes.data() + pixel_offset + stride * uint64_t(bottom_up ? rows - 1 - y : y);
        Rgb* out = &image.pixels[size_t(y) * size_t(width)];
        for (int32_t x = 0; x < width; ++x)
            out[x] = bits == 8 ? palette[row[x]] : Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
    return image;
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // A zero count from fread means end or error, and only ferror tells them apart; an empty file
    // yields an empty vector.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return std::nullopt;
    return bytes;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes even after a short write, and counts a failed close, since buffered bytes may reach
    // the disk only then.
    return std::fclose(f) == 0 && ok;
}
