#include "art/dial.h"

#include <cassert>
#include <cmath>

#include "drawing/needle_geometry.h"

namespace art {

namespace {

using round_gauge::NeedleScale;

// The screen direction a value points the scale's needles at.
double angle_of(const NeedleScale& scale, Point pivot, double value) {
    return needle_geometry::angle_of(scale.table, pivot.x, pivot.y, value);
}

// Marks at from, from + step, ..., to, each a line across the given radii.
struct MarkRun {
    double from, to, step;
    double inner_radius, outer_radius;
    double width;
};

// Calls draw(value) for from, from + step, ... up to to (a hair's width of
// rounding included), counting steps so that no error accumulates.
template <typename Draw> void for_each_mark(const MarkRun& run, Draw draw) {
    assert(run.step > 0.0 && (run.to - run.from) / run.step < 10000.0);
    for (int i = 0;; ++i) {
        double value = run.from + i * run.step;
        if (value > run.to + run.step * 1e-6) break;
        draw(value);
    }
}

// Whether a value falls on one of the run's marks.
bool on_run(const MarkRun& run, double value) {
    double steps = (value - run.from) / run.step;
    return value >= run.from - run.step * 1e-6 && value <= run.to + run.step * 1e-6 &&
           std::fabs(steps - std::round(steps)) < 1e-6;
}

// Major marks, the minor marks between them (none where a major one
// stands), and the numbers.
void draw_scale(Canvas& canvas, Point pivot, const NeedleScale& scale) {
    using namespace round_gauge;
    cairo_t* cr = canvas.cr();
    const ScaleRings& rings = scale.rings;
    const MarkRun major{scale.bottom, scale.major_top, scale.major_step, double(rings.major_inner),
                        double(rings.outer), MAJOR_MARK_WIDTH};
    const MarkRun minor{scale.bottom, scale.top, scale.minor_step, double(rings.minor_inner),
                        double(rings.outer), MINOR_MARK_WIDTH};
    auto mark = [&](const MarkRun& run, double value) {
        radial_line(cr, pivot, angle_of(scale, pivot, value), run.inner_radius, run.outer_radius, run.width,
                    MARKING);
    };
    for_each_mark(minor, [&](double value) {
        if (!on_run(major, value)) mark(minor, value);
    });
    for_each_mark(major, [&](double value) { mark(major, value); });
    for (const ScaleLabel& label : scale.labels) {
        double angle = angle_of(scale, pivot, label.value);
        centred_text(cr, label.text, centre(pivot.x) + rings.label * std::cos(angle),
                     centre(pivot.y) + rings.label * std::sin(angle), scale.label_size, Font::condensed_bold,
                     MARKING);
    }
}

// A coloured arc between the band ring and the marks' outer ends. Its
// outline follows the scale value by value, so it bends with a table of three
// entries as the needle does.
void draw_band(Canvas& canvas, Point pivot, const NeedleScale& scale, const round_gauge::ScaleBand& band) {
    constexpr int STEPS = 240;
    cairo_t* cr = canvas.cr();
    double x = centre(pivot.x), y = centre(pivot.y);
    double inner = scale.rings.band_inner, outer = scale.rings.outer;
    cairo_new_path(cr);
    for (int i = 0; i <= STEPS; ++i) {
        double angle = angle_of(scale, pivot, band.from + (band.to - band.from) * i / STEPS);
        cairo_line_to(cr, x + outer * std::cos(angle), y + outer * std::sin(angle));
    }
    for (int i = STEPS; i >= 0; --i) {
        double angle = angle_of(scale, pivot, band.from + (band.to - band.from) * i / STEPS);
        cairo_line_to(cr, x + inner * std::cos(angle), y + inner * std::sin(angle));
    }
    cairo_close_path(cr);
    set_colour(cr, band.zone == round_gauge::Zone::caution ? CAUTION_YELLOW : WARNING_RED);
    cairo_fill(cr);
}

// A slim shaft, a plate that carries the letter, and a long taper whose blunt
// tip fills the bitmap's last column.
constexpr double LR_TIP = round_gauge::LR_NEEDLE_TIP_DISTANCE + 0.5;
constexpr NeedleStation LR_OUTLINE[] = {
    {0.0, 3.0}, {34.0, 3.0}, {42.0, 7.5}, {76.0, 7.5}, {84.0, 2.8}, {LR_TIP, 1.4},
};
static_assert(round_gauge::LR_NEEDLE_PIVOT.x + 0.5 + LR_TIP == round_gauge::LR_NEEDLE_SIZE.width);

Needle lr_needle(Colour body, const char* letter) {
    return {round_gauge::LR_NEEDLE_PIVOT, LR_OUTLINE, 8.0, body, letter, 59.0, 14.0};
}

} // namespace

void draw_dial(Canvas& canvas, const Dial& dial) {
    draw_bezel(canvas, dial.pivot, {round_gauge::BEZEL_RADIUS, round_gauge::FACE_RADIUS});
    for (const NeedleScale* scale : dial.scales)
        for (const round_gauge::ScaleBand& band : scale->bands) draw_band(canvas, dial.pivot, *scale, band);
    for (const NeedleScale* scale : dial.scales) draw_scale(canvas, dial.pivot, *scale);
    for (const NeedleScale* scale : dial.scales)
        for (const round_gauge::RedLine& line : scale->red_lines)
            radial_line(canvas.cr(), dial.pivot, angle_of(*scale, dial.pivot, line.value), scale->rings.band_inner,
                        line.outer_radius, line.width, WARNING_RED);
    for (const Legend& legend : dial.legends) draw_legend(canvas, dial.pivot, legend);
}

void draw_left_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE1_YELLOW, "L")); }
void draw_right_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE2_WHITE, "R")); }

void draw_plain_needle(Canvas& canvas, const PlainNeedle& needle) {
    double tip = needle.size.width - 1 - needle.pivot.x + 0.5; // the last column's far edge
    const NeedleStation outline[] = {
        {-needle.tail_length, needle.tail_half_width}, {0.0, 3.5}, {tip, needle.tip_half_width}};
    draw_needle(canvas, {needle.pivot, outline, needle.disc_radius, ENGINE2_WHITE, nullptr, 0.0, 0.0});
}

} // namespace art
