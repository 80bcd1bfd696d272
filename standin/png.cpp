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
    std::vector<png_byte>* row;
    char error[256];
};

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<Encoding*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

[[noreturn]] void fail(png_structp png, png_const_charp message) {
    Encoding* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(encoding->error, sizeof encoding->error, "%s", message);
    png_longjmp(png, 1);
}

void warn(png_structp, png_const_charp) {}

// How the pixels are kept and written.
enum class Pixels {
    premultiplied, // any alpha: unpremultiplied, RGBA
    opaque,        // every alpha 255: RGB
    differences,   // alpha ignored: RGB, unfiltered, in runs
};

// The rows of the surface into the encoder; false with encoding.error set
// when libpng fails.
bool encode(Encoding& encoding, const unsigned char* data, int width, int height, int stride, int level,
            Pixels kind = Pixels::premultiplied) {
    const bool opaque = kind != Pixels::premultiplied;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, fail, warn);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(encoding.error, sizeof encoding.error, "cannot start the PNG encoder");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoding, append, flush);
    png_set_compression_level(png, level);
    if (kind == Pixels::differences) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_strategy(png, Z_RLE);
    } else {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, level <= PNG_FAST ? PNG_FILTER_SUB : PNG_ALL_FILTERS);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte* row = encoding.row->data();
    for (int y = 0; y < height; ++y) {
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
        if (kind == Pixels::differences) {
            for (int x = 0; x < width; ++x) {
                row[4 * x + 0] = static_cast<png_byte>(pixels[x] >> 16);
                row[4 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
                row[4 * x + 2] = static_cast<png_byte>(pixels[x]);
                row[4 * x + 3] = static_cast<png_byte>(pixels[x] >> 24);
            }
            png_write_row(png, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[x], a = p >> 24;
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
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    Encoding encoding{&out, &row, {}};
    if (!encode(encoding, data, width, height, stride, level, Pixels::opaque))
        throw std::runtime_error(std::string("cannot encode the picture as PNG: ") + encoding.error);
    return out;
}

std::string differences_png_bytes(const uint32_t* differences, int width, int height) {
    if (differences == nullptr || width <= 0 || height <= 0) throw std::runtime_error("nothing drawn to encode");
    std::string out;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    Encoding encoding{&out, &row, {}};
    if (!encode(encoding, reinterpret_cast<const unsigned char*>(differences), width, height, width * 4, PNG_FAST,
                Pixels::differences))
        throw std::runtime_error(std::string("cannot encode the picture as PNG: ") + encoding.error);
    return out;
}

void write_png(cairo_surface_t* surface, const std::string& path, int level) {
    const std::string bytes = png_bytes(surface, level);
    std::ofstream file(path, std::ios::binary);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace standin
