// The round dials of the engine gauges, drawn from the scale descriptions
// their constants headers export: bezel and face, coloured arcs, marks and
// numbers, limit lines and legends; and their needles. Every mark is placed
// with needle_geometry::angle_of, the mapping the host turns the needles
// with, so a needle points exactly at the mark of its value.
#pragma once

#include <array>
#include <span>

#include "art/recipes.h"
#include "art/toolbox.h"
#include "gauges/engine/dial.h"

namespace art {

// A round dial as data, drawn in this order: the bezel and face about the
// pivot, every scale's coloured arcs, the scales' marks and numbers over
// them, their limit lines over the marks, then the legends, which lie on the
// open face where no needle ever turns (between the ends of the scales).
struct Dial {
    Point pivot;
    std::span<const round_gauge::NeedleScale* const> scales;
    std::span<const Legend> legends;
};
void draw_dial(Canvas& canvas, const Dial& dial);

// The dial of a round gauge's recipe, as it draws it: defined by the recipe,
// so that the tests can look at its parts.
template <module_id::ModuleId module> const Dial& dial_of();

// The drawing function of a picture that is the given dial.
template <const Dial& dial> void dial_picture(Canvas& canvas) { draw_dial(canvas, dial); }

// The yellow "L" (engine 1) and white "R" (engine 2) needles of the round gauges.
void draw_left_needle(Canvas& canvas);
void draw_right_needle(Canvas& canvas);

// A plain white needle: a tail behind the pivot, then a steady taper from the
// pivot to a blunt tip that fills the bitmap's last column.
struct PlainNeedle {
    Point pivot;
    Size size;
    double tail_length, tail_half_width;
    double tip_half_width;
    double disc_radius;
};
void draw_plain_needle(Canvas& canvas, const PlainNeedle& needle);

template <const PlainNeedle& needle> void plain_needle_picture(Canvas& canvas) {
    draw_plain_needle(canvas, needle);
}

// The pictures of a round gauge whose needles are all L/R pairs: its dial,
// drawn as the face, then each pair's yellow L and white R needle.
template <const Dial& face, std::size_t N>
constexpr std::array<Picture, 1 + 2 * N> dial_and_pairs(std::span<const BitmapResource> bitmaps, int32_t dial,
                                                        const round_gauge::PairBitmaps (&pairs)[N]) {
    std::array<Picture, 1 + 2 * N> pictures{};
    pictures[0] = {bitmap(bitmaps, dial), dial_picture<face>, ON_PANEL};
    for (std::size_t i = 0; i < N; ++i) {
        pictures[1 + 2 * i] = {bitmap(bitmaps, pairs[i].left), draw_left_needle, ON_FACE};
        pictures[2 + 2 * i] = {bitmap(bitmaps, pairs[i].right), draw_right_needle, ON_FACE};
    }
    return pictures;
}

} // namespace art
