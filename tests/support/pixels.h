// Reading drawn pixels back and telling their colours apart, for every test
// that looks at a picture: Cairo surfaces (the host's drawing) and decoded
// bitmaps (the artwork).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "drawing/bmp.h"

namespace pixels {

// A pixel of an ARGB32 surface as its colour (premultiplied: opaque pixels
// read as they are drawn).
inline Rgb at(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint32_t p;
    std::memcpy(&p, cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

inline Rgb at(const DecodedBitmap& bitmap, int x, int y) {
    return bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
}

inline bool is_white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
inline bool is_yellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 100; }
inline bool is_red(Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }
// A dark face, not the transparent black around it.
inline bool is_dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90 && c != Rgb{0, 0, 0}; }
// Light enough to be drawn, whatever its colour.
inline bool is_lit(Rgb c) { return c.r + c.g + c.b >= 150; }

// Whether two colours differ by less than the tolerance, summed over channels.
inline bool close(Rgb a, Rgb b, int tolerance = 60) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < tolerance;
}

} // namespace pixels
