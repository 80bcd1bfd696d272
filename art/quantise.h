// From a drawn canvas to the pixels a bitmap resource carries. Pure black is
// transparent to the host, so a pixel shows only where the drawing covered it
// (alpha at least VISIBLE_ALPHA) and such a pixel is never pure black: its
// colour, laid over the picture's matte, is lifted off black. In a mask, an
// opaque pixel of exactly (1, 1, 1) is the window and keeps that colour.
#pragma once

#include <optional>

#include "drawing/bmp.h"
#include "art/toolbox.h"

namespace art {

inline constexpr uint32_t VISIBLE_ALPHA = 128;
inline constexpr Rgb TRANSPARENT{0, 0, 0};
inline constexpr Rgb WINDOW{1, 1, 1};

// How a picture's pixels become a bitmap's.
struct Finish {
    Colour matte;     // what half-covered edge pixels are blended with
    bool is_mask;     // keeps (1, 1, 1) as the window colour
};

// The colour a drawn pixel (premultiplied 0xAARRGGBB) shows, or nullopt
// where it is transparent.
std::optional<Rgb> shown_colour(uint32_t argb, const Finish& finish);

// 256 colours, index 0 pure black (transparent), no dithering: one result per drawing.
IndexedImage to_indexed(const Canvas& canvas, const Finish& finish);

// Every shown colour as it is, transparent pixels pure black.
RgbImage to_rgb(const Canvas& canvas, const Finish& finish);

} // namespace art
