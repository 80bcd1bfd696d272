// Altimeter: the altitude tape with its ticks and numbers at the rows the
// host brings to the centre line for each altitude (the callback's 20-foot
// correction included), the masks with the index pointer and the cut-outs
// that let the markers pass under it, the ground and target markers, and the
// vertical-speed scale with its marks where the bars' white ends stop.
#include <cmath>
#include <string>

#include "art/recipes.h"
#include "drawing/placement.h"
#include "gauges/flight_display/Tarvek_GG_Altimeter.h"

namespace art {

namespace {

using namespace altimeter;

// ---- the altitude tape ------------------------------------------------------

constexpr TapeTravel TAPE_TRAVEL{TAPE.first, TAPE.second, TAPE.travel(), CENTRE_LINE};

// The picture row the centre line reads an altitude at.
double row_of_altitude(double feet) { return TAPE_TRAVEL.row_of(feet - TAPE_CORRECTION); }

// Blue above 0 feet, brown below; a tick every 100 feet at the left, longer
// at every number; numbers every 200 feet at the right.
void draw_tape(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double width = TAPE.picture.width, height = TAPE.picture.height;
    const double ground = row_of_altitude(0.0);
    cairo_rectangle(cr, 0, 0, width, ground);
    set_colour(cr, TAPE_BLUE);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, ground, width, height - ground);
    set_colour(cr, TAPE_BROWN);
    cairo_fill(cr);

    const int lowest = static_cast<int>(TAPE_BOTTOM_LABEL / TAPE_TICK) - 1;
    const int highest = static_cast<int>(TAPE_TOP_LABEL / TAPE_TICK) + 1;
    for (int hundreds = lowest; hundreds <= highest; ++hundreds) {
        const double feet = hundreds * TAPE_TICK;
        const double y = row_of_altitude(feet);
        if (y < 2 || y > height - 2) continue;
        const bool numbered = std::fmod(feet, TAPE_LABEL) == 0.0;
        line(cr, {0, y}, {numbered ? 10.0 : 6.0, y}, 2.0, MARKING);
        if (numbered && feet >= TAPE_BOTTOM_LABEL && feet <= TAPE_TOP_LABEL)
            right_aligned_text(cr, std::to_string(static_cast<int>(feet)).c_str(), width - 4, y, 14.0,
                               Font::condensed_bold, MARKING);
    }
}

// The whole window and the yellow index pointer, pointing left, its tip on
// the centre line.
void draw_tape_mask(Canvas& canvas) {
    draw_whole_window(canvas);
    const Box& p = INDEX_POINTER;
    const Vertex pointer[] = {
        {double(p.x), CENTRE_LINE}, {double(p.x + p.width), double(p.y)}, {double(p.x + p.width), double(p.y + p.height)},
    };
    outlined_polygon(canvas.cr(), pointer, INDEX_YELLOW, SYMBOL_OUTLINE, 1.5);
}

void draw_ground_mask(Canvas& canvas) {
    draw_whole_window(canvas);
    cut_out(canvas, INDEX_POINTER);
}

void draw_target_mask(Canvas& canvas) {
    draw_whole_window(canvas);
    cut_out(canvas, TARGET_MARKER_CUT_OUT);
}

// ---- the markers ------------------------------------------------------------

constexpr Colour GROUND_YELLOW{236, 198, 26};

// From its row down: a yellow line across, hatching below it and a line
// down the left edge.
void draw_ground_marker(Canvas& canvas) {
    const Size size = GROUND_MARKER.picture;
    const int32_t below = size.height - GROUND_LINE_ROW;
    fill_box(canvas, {0, GROUND_LINE_ROW, size.width, 2}, GROUND_YELLOW);
    fill_box(canvas, {0, GROUND_LINE_ROW, 2, below}, GROUND_YELLOW);
    hatch(canvas.cr(), {2, GROUND_LINE_ROW + 2, size.width - 2, below - 2}, 9.0, 2.5, GROUND_YELLOW);
}

// A magenta bracket open to the right, holding the index pointer's tip.
void draw_target_marker(Canvas& canvas) {
    const int32_t width = TARGET_MARKER.picture.width;
    const int32_t rows = TARGET_NOTCH_BOTTOM + 1 - TARGET_NOTCH_TOP;
    fill_box(canvas, {0, TARGET_NOTCH_TOP, 5, rows}, TARGET_MAGENTA);
    fill_box(canvas, {0, TARGET_NOTCH_TOP, width, 6}, TARGET_MAGENTA);
    fill_box(canvas, {0, TARGET_NOTCH_BOTTOM + 1 - 6, width, 6}, TARGET_MAGENTA);
}

// ---- vertical speed ---------------------------------------------------------

// The gauge row where a bar's white part ends for a vertical speed: the
// middle of its picture, moved as the host moves it.
double bar_end(const MovingPicture& bar, double feet_per_minute) {
    return bar.position.y + bar.picture.height / 2.0 +
           placement::range_offset(feet_per_minute, bar.first, bar.second, bar.travel());
}

// Marks every 500 feet a minute right of the bars, numbered in thousands,
// each where its bar's white part ends; the zero line across the bars.
void draw_vs_scale(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double zero = centre(VS_ZERO_ROW);
    const double bars_left = CLIMB_BAR.position.x - VS_SCALE_POSITION.x;
    const double marks_left = bars_left + BAR_PICTURE.width + 1;
    line(cr, {bars_left - 2, zero}, {marks_left + 8, zero}, 2.0, MARKING);
    centred_text(cr, "0", marks_left + 15, zero, 12.0, Font::condensed_bold, MARKING);
    for (int step = 1; step * VS_MARK_STEP <= VS_LIMIT; ++step) {
        const double fpm = step * VS_MARK_STEP;
        const bool numbered = step % 2 == 0;
        for (double y : {bar_end(CLIMB_BAR, fpm), bar_end(DESCENT_BAR, -fpm)}) {
            y -= VS_SCALE_POSITION.y;
            line(cr, {marks_left, y}, {marks_left + (numbered ? 8.0 : 5.0), y}, 2.0, MARKING);
            if (numbered)
                centred_text(cr, std::to_string(step / 2).c_str(), marks_left + 15, y, 12.0, Font::condensed_bold,
                             MARKING);
        }
    }
}

// White in the half of the picture that moves into the window.
void draw_climb_bar(Canvas& canvas) {
    fill_box(canvas, {0, BAR_PICTURE.height / 2, BAR_PICTURE.width, BAR_PICTURE.height / 2}, MARKING);
}

void draw_descent_bar(Canvas& canvas) {
    fill_box(canvas, {0, 0, BAR_PICTURE.width, BAR_PICTURE.height / 2}, MARKING);
}

void draw_vs_target(Canvas& canvas) { fill_box(canvas, whole(VS_TARGET_SIZE), TARGET_MAGENTA); }

void draw_background(Canvas& canvas) { fill_box(canvas, whole(GAUGE_SIZE), SCREEN_BLACK); }

constexpr BitmapResource of(int32_t id) { return bitmap(BITMAPS, id); }

constexpr Picture PICTURES[] = {
    {of(BACKGROUND),               draw_background,    ON_DISPLAY},
    {of(TAPE.bitmap),              draw_tape,          ON_DISPLAY},
    {of(TAPE.bitmap + 1),          draw_tape_mask,     DISPLAY_MASK},
    {of(GROUND_MARKER.bitmap),     draw_ground_marker, ON_DISPLAY, Coverage::sparse},
    {of(GROUND_MARKER.bitmap + 1), draw_ground_mask,   DISPLAY_MASK},
    {of(TARGET_MARKER.bitmap),     draw_target_marker, ON_DISPLAY, Coverage::sparse},
    {of(TARGET_MARKER.bitmap + 1), draw_target_mask,   DISPLAY_MASK},
    {of(VS_SCALE),                 draw_vs_scale,      ON_DISPLAY, Coverage::sparse},
    {of(VS_SCALE + 1),             draw_nothing,       ON_DISPLAY, Coverage::blank},
    {of(CLIMB_BAR.bitmap),         draw_climb_bar,     ON_DISPLAY},
    {of(CLIMB_BAR.bitmap + 1),     draw_whole_window,  DISPLAY_MASK},
    {of(DESCENT_BAR.bitmap),       draw_descent_bar,   ON_DISPLAY},
    {of(DESCENT_BAR.bitmap + 1),   draw_whole_window,  DISPLAY_MASK},
    {of(VS_TARGET_MARKER),         draw_vs_target,     ON_DISPLAY},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_GG_Altimeter>() { return PICTURES; }

} // namespace art
