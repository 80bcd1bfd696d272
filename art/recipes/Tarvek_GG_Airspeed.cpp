// Airspeed tape: numbers and ticks at the rows the host brings to the
// centre line for each speed, the red and yellow speed bands, the mask with
// the index pointer and the markers' masks that let them pass under it, the
// speed-limit strip with its hatched bar and the speed-hold notch.
#include <cmath>
#include <string>

#include "art/recipes.h"
#include "gauges/flight_display/Tarvek_GG_Airspeed.h"

namespace art {

namespace {

using namespace airspeed;

constexpr TapeTravel TAPE_TRAVEL{TAPE.first, TAPE.second, TAPE.travel(), CENTRE_LINE};

// Columns of the tape: numbers right-aligned left of the pointer's place,
// the speed bands at the right edge and the ticks over them.
constexpr double NUMBERS_RIGHT = INDEX_POINTER.x - 3;
constexpr double BAND_WIDTH = 4.0;
constexpr double TICK_LEFT = INDEX_POINTER.x + INDEX_POINTER.width;

void speed_band(cairo_t* cr, double from_knots, double to_row, Colour colour) {
    const double width = TAPE.picture.width, from = TAPE_TRAVEL.row_of(from_knots);
    cairo_rectangle(cr, width - BAND_WIDTH, to_row, BAND_WIDTH, from - to_row);
    set_colour(cr, colour);
    cairo_fill(cr);
}

void draw_tape(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double width = TAPE.picture.width;
    fill_box(canvas, whole(TAPE.picture), TAPE_BLUE);
    speed_band(cr, 0.0, TAPE_TRAVEL.row_of(RED_BAND_TOP), WARNING_RED);
    speed_band(cr, YELLOW_BAND_BOTTOM, 0.0, CAUTION_YELLOW);
    for (int tens = 0; tens * TAPE_TICK <= TAPE_TOP_LABEL; ++tens) {
        const double knots = tens * TAPE_TICK, y = TAPE_TRAVEL.row_of(knots);
        const bool numbered = tens % 2 == 0;
        line(cr, {numbered ? TICK_LEFT : width - 5, y}, {width, y}, 2.0, MARKING);
        if (numbered)
            right_aligned_text(cr, std::to_string(static_cast<int>(knots)).c_str(), NUMBERS_RIGHT, y, 14.0,
                               Font::condensed_bold, MARKING);
    }
}

// The whole window and the yellow index pointer, pointing right, its tip on
// the centre line.
void draw_tape_mask(Canvas& canvas) {
    draw_whole_window(canvas);
    const Box& p = INDEX_POINTER;
    const Vertex pointer[] = {
        {double(p.x + p.width), CENTRE_LINE}, {double(p.x), double(p.y + p.height)}, {double(p.x), double(p.y)},
    };
    outlined_polygon(canvas.cr(), pointer, INDEX_YELLOW, SYMBOL_OUTLINE, 1.5);
}

void draw_marker_mask(Canvas& canvas) {
    draw_whole_window(canvas);
    cut_out(canvas, INDEX_POINTER);
}

// A red strip down the right edge to the hatched bar across the full width.
void draw_limit_marker(Canvas& canvas) {
    const Size size = LIMIT_MARKER.picture;
    const int32_t bar_rows = LIMIT_BAR_BOTTOM + 1 - LIMIT_BAR_TOP;
    fill_box(canvas, {size.width - 6, 0, 6, LIMIT_BAR_TOP}, WARNING_RED);
    fill_box(canvas, {0, LIMIT_BAR_TOP, size.width, 2}, WARNING_RED);
    fill_box(canvas, {0, LIMIT_BAR_BOTTOM - 1, size.width, 2}, WARNING_RED);
    fill_box(canvas, {0, LIMIT_BAR_TOP, 2, bar_rows}, WARNING_RED);
    fill_box(canvas, {size.width - 2, LIMIT_BAR_TOP, 2, bar_rows}, WARNING_RED);
    hatch(canvas.cr(), {2, LIMIT_BAR_TOP + 2, size.width - 4, bar_rows - 4}, 6.0, 2.0, WARNING_RED);
}

// A magenta bracket at the right edge, open to the left, holding the index
// pointer's tip.
void draw_target_marker(Canvas& canvas) {
    const int32_t width = TARGET_MARKER.picture.width, arms = 14;
    const int32_t rows = TARGET_NOTCH_BOTTOM + 1 - TARGET_NOTCH_TOP;
    fill_box(canvas, {width - 5, TARGET_NOTCH_TOP, 5, rows}, TARGET_MAGENTA);
    fill_box(canvas, {width - arms, TARGET_NOTCH_TOP, arms, 6}, TARGET_MAGENTA);
    fill_box(canvas, {width - arms, TARGET_NOTCH_BOTTOM + 1 - 6, arms, 6}, TARGET_MAGENTA);
}

void draw_background(Canvas& canvas) {
    fill_box(canvas, whole(GAUGE_SIZE), SCREEN_BLACK);
    fill_box(canvas, TAPE_AREA, SCREEN_GREY);
}

constexpr BitmapResource of(int32_t id) { return bitmap(BITMAPS, id); }

constexpr Picture PICTURES[] = {
    {of(BACKGROUND),               draw_background,    ON_DISPLAY},
    {of(TAPE.bitmap),              draw_tape,          ON_DISPLAY},
    {of(TAPE.bitmap + 1),          draw_tape_mask,     DISPLAY_MASK},
    {of(LIMIT_MARKER.bitmap),      draw_limit_marker,  ON_DISPLAY, Coverage::sparse},
    {of(LIMIT_MARKER.bitmap + 1),  draw_marker_mask,   DISPLAY_MASK},
    {of(TARGET_MARKER.bitmap),     draw_target_marker, ON_DISPLAY, Coverage::sparse},
    {of(TARGET_MARKER.bitmap + 1), draw_marker_mask,   DISPLAY_MASK},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_GG_Airspeed>() { return PICTURES; }

} // namespace art
