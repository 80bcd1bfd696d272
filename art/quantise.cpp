/*
 * Turns a canvas's premultiplied ARGB pixels into bitmap pixels, either palette indices or plain
 * colours. Both conversions get their colours from shown_colour(), which settles transparency
 * first, then the window, then blends over the matte and lifts dark results. to_indexed() goes
 * over the canvas twice: once to gather colours for libimagequant, and again to merge the indices
 * it returns with the fixed entries. A failure in the library ends the process, so callers see no
 * error.
 */
#include "art/quantise.h"

#include <libimagequant.h>
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace art {

namespace {

// Colours darker than this (sum of channels) are lifted to DARKEST, which no
// average of lifted colours can turn into pure black or the window colour.
constexpr int DARKEST_SUM = 24;
constexpr Rgb DARKEST{8, 8, 8};

// {0, 0, 23} sums to 23 and becomes {8, 8, 8}; a sum of exactly 24 stays, so lifting twice changes
// nothing more.
Rgb lifted(Rgb c) { return c.r + c.g + c.b < DARKEST_SUM ? DARKEST : c; }

uint8_t channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

// Premultiplied channel plus the matte's share of what the drawing left uncovered.
uint8_t over_matte(uint32_t premultiplied, uint32_t alpha, int matte) {
    // Adding 127 rounds to the nearest: alpha 128 over a matte of 40 adds (127 * 40 + 127) / 255 =
    // 20. A premultiplied channel is at most alpha, so with a matte of 0 to 255 the sum fits a
    // byte.
    return static_cast<uint8_t>(premultiplied + ((255 - alpha) * static_cast<uint32_t>(matte) + 127) / 255);
}

// Needs full alpha and the exact colour; outside masks the same pixel is an ordinary dark one and
// gets lifted.
bool is_window(uint32_t argb, const Finish& finish) {
    return finish.is_mask && argb == 0xFF010101u;
}

[[noreturn]] void quantiser_failed(const char* step) {
    std::fprintf(stderr, "gauge-art: colour quantisation failed at %s\n", step);
    std::abort();
}

// Carries the C destroy function in the deleter's type, so the pointer stores no deleter and the
// early exits need no cleanup.
template <typename T, void (*Destroy)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Destroy(p); })>;

} // namespace

std::optional<Rgb> shown_colour(uint32_t argb, const Finish& finish) {
    uint32_t alpha = argb >> 24;
    if (alpha < VISIBLE_ALPHA) return std::nullopt;
    // Must come before the lift, which would turn the window's sum of 3 into DARKEST.
    if (is_window(argb, finish)) return WINDOW;
    return lifted({over_matte(channel(argb, 16), alpha, finish.matte.r),
                   over_matte(channel(argb, 8), alpha, finish.matte.g),
                   over_matte(channel(argb, 0), alpha, finish.matte.b)});
}

// The shown pixels go to libimagequant without the transparent and window
// ones, which keep their fixed entries 0 and (in masks) 1. One thread, no
// dithering: the same drawing always gives the same bytes.
IndexedImage to_indexed(const Canvas& canvas, const Finish& finish) {
    const int32_t w = canvas.width(), h = canvas.height();
    const int first_free = finish.is_mask ? 2 : 1;
    IndexedImage image;
    image.width = w;
    image.height = h;
    image.palette[0] = TRANSPARENT;
    if (finish.is_mask) image.palette[1] = WINDOW;

    // Alpha 0 marks the pixels left out here, and the second pass reads it again as that flag.
    std::vector<liq_color> shown(static_cast<size_t>(w) * h, liq_color{0, 0, 0, 0});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t argb = canvas.argb(x, y);
            std::optional<Rgb> c = shown_colour(argb, finish);
            if (c && !is_window(argb, finish)) shown[static_cast<size_t>(y) * w + x] = {c->r, c->g, c->b, 255};
        }

    omp_set_num_threads(1);
    Owned<liq_attr, liq_attr_destroy> attr(liq_attr_create());
    // Leaves room for the fixed entries, so first_free plus an index stays within 255.
    if (!attr || liq_set_max_colors(attr.get(), 256 - first_free) != LIQ_OK ||
        liq_set_speed(attr.get(), 3) != LIQ_OK)
        quantiser_failed("settings");
    // The library reads shown in place, so the vector must outlive input and keep its size; it is
    // declared earlier and so destroyed later.
    Owned<liq_image, liq_image_destroy> input(liq_image_create_rgba(attr.get(), shown.data(), w, h, 0.0));
    liq_result* raw_result = nullptr;
    if (!input || liq_image_quantize(input.get(), attr.get(), &raw_result) != LIQ_OK)
        quantiser_failed("palette");
    Owned<liq_result, liq_result_destroy> result(raw_result);
    std::vector<uint8_t> remapped(shown.size());
    if (liq_set_dithering_level(result.get(), 0.0f) != LIQ_OK ||
        liq_write_remapped_image(result.get(), input.get(), remapped.data(), remapped.size()) != LIQ_OK)
        quantiser_failed("remapping");

    // Read after the remapping, which may still adjust the palette that the indices refer to.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        // Lifted again so that no entry the library supplies is pure black or the window colour.
        image.palette[first_free + i] = lifted({c.r, c.g, c.b});
    }
    image.pixels.resize(shown.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            size_t at = static_cast<size_t>(y) * w + x;
            uint32_t argb = canvas.argb(x, y);
            // The window is tested first because its alpha in shown is 0 too. In a mask, a
            // remapped index of 5 is stored as 7.
            image.pixels[at] = is_window(argb, finish)   ? 1
                               : shown[at].a != 0 ? static_cast<uint8_t>(first_free + remapped[at])
                                                  : 0;
        }
    return image;
}

RgbImage to_rgb(const Canvas& canvas, const Finish& finish) {
    RgbImage image{canvas.width(), canvas.height(), {}};
    image.pixels.reserve(static_cast<size_t>(canvas.width()) * canvas.height());
    for (int32_t y = 0; y < canvas.height(); ++y)
        for (int32_t x = 0; x < canvas.width(); ++x)
            image.pixels.push_back(shown_colour(canvas.argb(x, y), finish).value_or(TRANSPARENT));
    return image;
}

} // namespace art
