// What the round engine gauges share with their artwork: the L/R needle
// pictures, the rings of a dial, and the description of a needle scale, one
// constant per scale that the gauge, its recipe and its tests all take.
#pragma once

#include <span>

#include "host/bitmap_resource.h"
#include "host/records.h"
#include "manifest/module_manifest.h"

namespace round_gauge {

// Yellow "L" and white "R" needles: drawn pointing right, pivot disc at the left.
inline constexpr Size LR_NEEDLE_SIZE{139, 31};
inline constexpr Point LR_NEEDLE_PIVOT{9, 15};
// From the pivot pixel to the tip pixel, the needle's last column.
inline constexpr int32_t LR_NEEDLE_TIP_DISTANCE = LR_NEEDLE_SIZE.width - 1 - LR_NEEDLE_PIVOT.x;

// The yellow L (engine 1) and white R (engine 2) needle pictures of a pair
// that turns over one scale.
struct PairBitmaps {
    int32_t left, right;
};

// The pictures of a round gauge: its dial, the size of the module's gauge, and
// the L/R needles, 8 bits each unless said otherwise.
constexpr BitmapResource dial_bitmap(const ModuleInfo& module, int32_t id, int32_t bits_per_pixel = 8) {
    return {id, module.width, module.height, bits_per_pixel};
}
constexpr BitmapResource lr_needle_bitmap(int32_t id) { return {id, LR_NEEDLE_SIZE.width, LR_NEEDLE_SIZE.height, 8}; }

// Dial geometry shared by the round gauges, in pixels from the needle pivot,
// which is the centre of the bezel and of every scale.
inline constexpr int32_t BEZEL_RADIUS = 164;
inline constexpr int32_t FACE_RADIUS = 150;
inline constexpr int32_t MAJOR_MARK_WIDTH = 4;
inline constexpr int32_t MINOR_MARK_WIDTH = 2;

// The rings of a scale, in pixels from the pivot: a mark runs from its inner
// radius out to `outer`, coloured arcs lie between band_inner and `outer`
// (under the marks' outer ends), and a mark's number is centred on `label`.
struct ScaleRings {
    int32_t major_inner, minor_inner, outer;
    int32_t band_inner;
    int32_t label;
};

// The rings of the scales the L/R needles turn over: their tips land on the
// white part of every mark.
inline constexpr ScaleRings LR_RINGS{116, 125, 142, 134, 96};
static_assert(LR_RINGS.minor_inner + 2 <= LR_NEEDLE_TIP_DISTANCE &&
              LR_NEEDLE_TIP_DISTANCE + 2 < LR_RINGS.band_inner,
              "the needle tip must land on the white part of every mark");

// A number written beside the mark of its value.
struct ScaleLabel {
    double value;
    const char* text;
};

// An arc of a scale in the colour of its zone: caution yellow or warning red.
enum class Zone { caution, warning };
struct ScaleBand {
    double from, to;
    Zone zone;
};

// A warning line across the ring at one value (a limit), from band_inner out
// towards the bezel, over the white mark beneath it.
struct RedLine {
    double value;
    int32_t outer_radius;
    double width;
};

// One needle scale: where its needles point for a value, the range they are
// held to, its marks (minor ones from the bottom to the top, major ones from
// the bottom to major_top), numbers, rings, coloured arcs and limit lines.
struct NeedleScale {
    std::span<const NonlinearityEntry> table;
    double bottom, top;
    double major_step, minor_step, major_top;
    std::span<const ScaleLabel> labels;
    double label_size; // pixels, the font's em
    ScaleRings rings;
    std::span<const ScaleBand> bands = {};
    std::span<const RedLine> red_lines = {};
};

} // namespace round_gauge
