/*
 * Turns 32-bit pixels into PNG bytes in memory, by two routes. Surfaces and opaque pictures share
 * one libpng encoder, which reads the source row by row, converts each row in a caller's buffer
 * and appends the output to a string. Pictures of differences skip libpng: their rows are deflated
 * whole with zlib and wrapped in chunks by hand. Failures on both routes reach the caller as
 * std::runtime_error, and the partial output is dropped. Writing to a file encodes in memory
 * first.
 */
#include "standin/png.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace standin {

namespace {

// What the encoder writes to and where it tells of an error (libpng's way:
// a jump back to the encoding function, which holds no C++ objects).
struct Encoding {
    std::string* out;
    // Owned by the caller of encode, so a jump out of libpng skips no destructor.
    std::vector<png_byte>* row;
    char error[256];
};

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<Encoding*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but a null here would make libpng fall back to its own flush,
// which takes the io pointer for a FILE.
void flush(png_structp) {}

// Must not return: libpng cannot go on after an error. The message is copied first, because the
// jump abandons the frames that may hold it.
[[noreturn]] void fail(png_structp png, png_const_charp message) {
    Encoding* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(encoding->error, sizeof encoding->error, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default, which prints warnings to stderr.
void warn(png_structp, png_const_charp) {}

// How the pixels are kept and written.
enum class Pixels {
    premultiplied, // any alpha: unpremultiplied, RGBA
    opaque,        // every alpha 255: RGB
};

// The rows of the surface into the encoder; false with encoding.error set
// when libpng fails.
bool encode(Encoding& encoding, const unsigned char* data, int width, int height, int stride, int level,
            Pixels kind = Pixels::premultiplied) {
    const bool opaque = kind != Pixels::premultiplied;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, fail, warn);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Also reached when png itself is null; the destroy call accepts that.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(encoding.error, sizeof encoding.error, "cannot start the PNG encoder");
        return false;
    }
    // Returns 0 when first called and 1 when fail jumps back from a libpng call below. png and
    // info are set before this point and not changed after it, so they still hold good values for
    // the cleanup.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoding, append, flush);
    png_set_compression_level(png, level);
    // At level 1 or below each row gets the Sub filter alone; above that libpng tries every filter
    // on each row, which is slower but usually smaller.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, level <= PNG_FAST ? PNG_FILTER_SUB : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte* row = encoding.row->data();
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying, so that a large picture's offset does not overflow int.
        const auto* pixels = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        if (opaque) {
            for (int x = 0; x < width; ++x) {
                row[3 * x + 0] = static_cast<png_byte>(pixels[x] >> 16);
                row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
                row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
            }
            png_write_row(png, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[x], a = p >> 24;
            // Half the alpha is added to round to nearest: alpha 128 with a stored channel of 64
            // gives (16320 + 64) / 128 = 128. Alpha 0 is kept from the division and written as
            // black. A stored channel must not exceed its alpha, or the result passes 255 and is
            // cut to its low byte.
            const uint32_t half = a / 2;
            row[4 * x + 0] = static_cast<png_byte>(a == 0 ? 0 : ((p >> 16 & 0xFF) * 255 + half) / a);
            row[4 * x + 1] = static_cast<png_byte>(a == 0 ? 0 : ((p >> 8 & 0xFF) * 255 + half) / a);
            row[4 * x + 2] = static_cast<png_byte>(a == 0 ? 0 : ((p & 0xFF) * 255 + half) / a);
            row[4 * x + 3] = static_cast<png_byte>(a);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string png_bytes(cairo_surface_t* surface, int level) {
    // Pending drawing must reach the surface's memory before its pixels are read.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr || width <= 0 || height <= 0) throw std::runtime_error("nothing drawn to encode");
    std::string out;
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    Encoding encoding{&out, &row, {}};
    if (!encode(encoding, data, width, height, cairo_image_surface_get_stride(surface), level))
        throw std::runtime_error(std::string("cannot encode the picture as PNG: ") + encoding.error);
    return out;
}

std::string opaque_png_bytes(const unsigned char* data, int stride, int width, int height, int level) {
    if (data == nullptr || width <= 0 || height <= 0) throw std::runtime_error("nothing drawn to encode");
    std::string out;
    // Three bytes a pixel are enough here, since encode writes no alpha for opaque pictures.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    Encoding encoding{&out, &row, {}};
    if (!encode(encoding, data, width, height, stride, level, Pixels::opaque))
        throw std::runtime_error(std::string("cannot encode the picture as PNG: ") + encoding.error);
    return out;
}

namespace {

// PNG stores its integers high byte first: 258 becomes 00 00 01 02.
void put_be32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// A chunk: its length, type and data, and the CRC of type and data.
void put_chunk(std::string& out, const char (&type)[5], const std::string& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    // Marks the place after the length, which the CRC leaves out. An empty chunk such as IEND
    // still has a CRC, over its four type letters.
    const size_t from = out.size();
    out.append(type, 4);
    out += data;
    put_be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data() + from), uInt(out.size() - from))));
}

} // namespace

// Written here rather than through libpng: the rows, each with its filter
// byte (none), are deflated in one go, in runs (most differences are zero).
std::string differences_png_bytes(const uint32_t* differences, int width, int height) {
    if (differences == nullptr || width <= 0 || height <= 0) throw std::runtime_error("nothing drawn to encode");
    const size_t row_bytes = 1 + 3 * size_t(width);
    // Keeps the total within 2^31 bytes, so that it fits zlib's 32-bit counts; dividing avoids
    // overflow in the test itself. At width 10000 a row takes 30001 bytes, so height 71580 passes
    // and 71581 throws.
    if (row_bytes > (size_t{1} << 31) / size_t(height)) throw std::runtime_error("the picture is too large to encode");
    // The zero fill also sets each row's filter byte to 0, no filter; the loop below starts one
    // byte past it.
    std::string rows(row_bytes * size_t(height), '\0');
    for (int y = 0; y < height; ++y) {
        const uint32_t* pixels = differences + size_t(y) * size_t(width);
        char* row = &rows[size_t(y) * row_bytes + 1];
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = static_cast<char>(pixels[x] >> 16);
            row[3 * x + 1] = static_cast<char>(pixels[x] >> 8);
            row[3 * x + 2] = static_cast<char>(pixels[x]);
        }
    }
    z_stream stream{};
    // Window bits of 15 ask for the zlib wrapper that PNG requires around the data, and Z_RLE
    // looks only for repeats of the preceding byte.
    if (deflateInit2(&stream, PNG_FAST, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        throw std::runtime_error("cannot start the PNG encoder");
    // Sized for the worst case, so that a single deflate call can finish; the bound depends on the
    // settings made just above.
    std::string packed(deflateBound(&stream, uLong(rows.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(rows.data());
    stream.avail_in = uInt(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked only after deflateEnd, so that the throw does not leak zlib's state.
    if (result != Z_STREAM_END) throw std::runtime_error("cannot encode the picture as PNG: deflate failed");

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_be32(header, uint32_t(width));
    put_be32(header, uint32_t(height));
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filtered by rows, not interlaced
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", "");
    return out;
}

void write_png(cairo_surface_t* surface, const std::string& path, int level) {
    // Encoded before the file is opened, so a failure to encode leaves an existing file untouched.
    const std::string bytes = png_bytes(surface, level);
    std::ofstream file(path, std::ios::binary);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace standin
