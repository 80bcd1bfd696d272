// Writing the host's drawings as PNG, with libpng at a chosen compression:
// previews and the web page's live picture want speed over size.
#pragma once

#include <cairo.h>

#include <string>

namespace standin {

// zlib levels: 1 is the fastest, 9 the smallest.
inline constexpr int PNG_FAST = 1;

// The ARGB32 surface as PNG bytes (colours unpremultiplied, alpha kept).
std::string png_bytes(cairo_surface_t* surface, int level = PNG_FAST);

// Part of an opaque ARGB32 picture (every alpha 255, as a composed panel
// is) as an RGB PNG: `data` points at its top-left pixel, `stride` bytes
// from one row to the next.
std::string opaque_png_bytes(const unsigned char* data, int stride, int width, int height, int level = PNG_FAST);

// Differences between two pictures, each channel of a pixel the new value
// less the old (modulo 256; alpha ignored), row after row, as an RGB PNG:
// mostly zero, they compress best unfiltered and in runs.
std::string differences_png_bytes(const uint32_t* differences, int width, int height);

// Writes the surface to path; throws std::runtime_error naming the file when
// it cannot.
void write_png(cairo_surface_t* surface, const std::string& path, int level = PNG_FAST);

} // namespace standin
