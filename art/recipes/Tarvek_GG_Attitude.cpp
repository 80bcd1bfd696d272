// Attitude indicator: the sky-and-ground texture with its pitch ladder, the
// command bars, the bank pointer and the bank scale whose marks sit at the
// pointer's own angles, the aircraft symbol and reference marks at the level
// where the host puts the horizon at no pitch, the three-colour band, the
// deviation scales with their ring dots about where the diamonds rest.
#include <cassert>
#include <cmath>
#include <numbers>
#include <string>

#include "art/recipes.h"
#include "drawing/needle_geometry.h"
#include "drawing/placement.h"
#include "gauges/flight_display/Tarvek_GG_Attitude.h"

namespace art {

namespace {

using namespace attitude;

constexpr Colour SKY{38, 112, 198};
constexpr Colour GROUND{128, 84, 38};
constexpr Colour BAND_GREEN{36, 190, 64};

// ---- where the host puts things ---------------------------------------------

// A sprite record of the given centre and scales, for placement.
constexpr SpriteElement sprite_of(Point centre, double y_scale, double rotation_scale) {
    SpriteElement s{};
    s.head.header.offset_x = centre.x;
    s.head.header.offset_y = centre.y;
    s.y_scale = y_scale;
    s.rotation_scale = rotation_scale;
    s.texture_scale_x = 1.0f;
    s.texture_scale_y = 1.0f;
    return s;
}

constexpr SpriteElement HORIZON_SPRITE = sprite_of(HORIZON_CENTRE, PITCH_SCALE, HORIZON_TURN);
constexpr SpriteElement COMMAND_BARS_SPRITE = sprite_of(COMMAND_BARS_CENTRE, COMMAND_PITCH_SCALE, COMMAND_TURN);

// Where the horizon line lies on the gauge at no pitch and no bank: the
// aircraft symbol and the reference marks sit there.
Vertex level() {
    placement::Offset p = placement::sprite_point(placement::sprite_placement(HORIZON_SPRITE, 0, 0, 0), 0, 0);
    return {p.x, p.y};
}

// The texture row (Cairo y) that the host brings to the level at a pitch.
double ladder_row(double pitch) {
    placement::SpritePlacement s = placement::sprite_placement(HORIZON_SPRITE, 0, pitch, 0);
    return HORIZON_SIZE.height / 2.0 - s.shift_y / s.scale_y;
}

// The screen angle of the bank pointer for a bank, about its pivot.
double bank_angle(double bank) {
    return needle_geometry::angle_of(BANK_TABLE, BANK_POINTER_POSITION.x, BANK_POINTER_POSITION.y, bank);
}

// ---- pictures ---------------------------------------------------------------

void draw_background(Canvas& canvas) {
    fill_box(canvas, whole(GAUGE_SIZE), SCREEN_BLACK);
    fill_box(canvas, HORIZON_WINDOW, SCREEN_GREY);
}

void draw_window_mask(Canvas& canvas) { draw_window(canvas, HORIZON_WINDOW.x, HORIZON_WINDOW.y, HORIZON_WINDOW.width, HORIZON_WINDOW.height); }

// Sky over ground split by a white line on the middle row; rungs every 2.5
// degrees to 20 and every 5 beyond, numbered every 10 to 90 both ways.
void draw_horizon(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double middle = ladder_row(0.0);
    assert(middle == HORIZON_LINE_ROW + 0.5 && "the horizon line on the texture's middle row");
    const double cx = HORIZON_SIZE.width / 2.0;
    cairo_rectangle(cr, 0, 0, HORIZON_SIZE.width, middle);
    set_colour(cr, SKY);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, middle, HORIZON_SIZE.width, HORIZON_SIZE.height - middle);
    set_colour(cr, GROUND);
    cairo_fill(cr);
    line(cr, {0, middle}, {double(HORIZON_SIZE.width), middle}, 3.0, MARKING);

    for (int quarter = 1; quarter * 2.5 <= LADDER_END; ++quarter) {
        const double degrees = quarter * 2.5;
        const bool numbered = std::fmod(degrees, LADDER_STEP) == 0.0, five = std::fmod(degrees, 5.0) == 0.0;
        if (!five && degrees > 20.0) continue;
        const double half = numbered ? 34.0 : five ? 17.0 : 8.0;
        const std::string label = std::to_string(static_cast<int>(degrees));
        for (double pitch : {degrees, -degrees}) {
            const double y = ladder_row(pitch);
            line(cr, {cx - half, y}, {cx + half, y}, 2.0, MARKING);
            if (!numbered) continue;
            right_aligned_text(cr, label.c_str(), cx - half - 5, y, 12.0, Font::condensed_bold, MARKING);
            left_aligned_text(cr, label.c_str(), cx + half + 5, y, 12.0, Font::condensed_bold, MARKING);
        }
    }
}

// Two magenta wings of an inverted V whose apex lies on the aircraft symbol
// while both commands are 0.
void draw_command_bars(Canvas& canvas) {
    placement::Offset centre = placement::sprite_point(placement::sprite_placement(COMMAND_BARS_SPRITE, 0, 0, 0), 0, 0);
    Vertex apex{COMMAND_BARS_SIZE.width / 2.0 + level().x - centre.x,
                COMMAND_BARS_SIZE.height / 2.0 + level().y - centre.y};
    for (double side : {-1.0, 1.0}) {
        const Vertex wing[] = {
            {apex.x, apex.y - 1},
            {apex.x + side * 76, apex.y + 24},
            {apex.x + side * 76, apex.y + 32},
            {apex.x, apex.y + 8},
        };
        outlined_polygon(canvas.cr(), wing, TARGET_MAGENTA, SYMBOL_OUTLINE, 1.0);
    }
}

// A white triangle at the outer end, its tip in the last column.
void draw_bank_pointer(Canvas& canvas) {
    const double tip = BANK_POINTER_SIZE.width, axis = centre(BANK_POINTER_PIVOT.y);
    const Vertex triangle[] = {{tip, axis}, {tip - 15, axis - 8}, {tip - 15, axis + 8}};
    outlined_polygon(canvas.cr(), triangle, MARKING, SYMBOL_OUTLINE, 1.0);
}

void draw_ball(Canvas& canvas) {
    const Vertex middle{BALL_SIZE.width / 2.0, BALL_SIZE.height / 2.0};
    fill_disc(canvas.cr(), middle, BALL_SIZE.width / 2.0 - 0.5, MARKING);
    stroke_circle(canvas.cr(), middle, BALL_SIZE.width / 2.0 - 1.5, 1.5, {150, 150, 150});
}

// Radii of the bank scale about the pointer's pivot: the pointer's tip just
// inside the arc, the marks outward from it.
constexpr double SCALE_ARC = 123.0;
constexpr double SHORT_MARK = 130.0;
constexpr double LONG_MARK = 137.0;

// The band the scale stands on: the ladder's rungs and numbers pass under it,
// so that none runs into the arc or its marks at any pitch.
constexpr double BAND_INNER = SCALE_ARC - 7.0;
constexpr double BAND_OUTER = LONG_MARK + 5.0;

void draw_bank_scale(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Point pivot = BANK_POINTER_POSITION;
    const double px = centre(pivot.x), py = centre(pivot.y);
    cairo_new_path(cr);
    const double from = bank_angle(-BANK_LIMIT - 4.0), to = bank_angle(BANK_LIMIT + 4.0);
    cairo_arc(cr, px, py, BAND_OUTER, std::min(from, to), std::max(from, to));
    cairo_arc_negative(cr, px, py, BAND_INNER, std::max(from, to), std::min(from, to));
    cairo_close_path(cr);
    set_colour(cr, SCREEN_GREY);
    cairo_fill(cr);
    cairo_new_path(cr);
    for (int i = 0; i <= 240; ++i) {
        double angle = bank_angle(-BANK_LIMIT + 2 * BANK_LIMIT * i / 240);
        cairo_line_to(cr, px + SCALE_ARC * std::cos(angle), py + SCALE_ARC * std::sin(angle));
    }
    cairo_set_line_width(cr, 2.0);
    set_colour(cr, MARKING);
    cairo_stroke(cr);
    for (double mark : BANK_MARKS)
        for (double bank : {-mark, mark}) {
            bool long_mark = mark == 30.0 || mark == 60.0;
            radial_line(cr, pivot, bank_angle(bank), SCALE_ARC - 1, long_mark ? LONG_MARK : SHORT_MARK, 3.0, MARKING);
        }
    // The fixed index: a triangle pointing in at the mark for 0.
    double a = bank_angle(0.0), across = a + std::numbers::pi / 2;
    auto at = [&](double radius, double side) {
        return Vertex{px + radius * std::cos(a) + side * std::cos(across), py + radius * std::sin(a) + side * std::sin(across)};
    };
    const Vertex index[] = {at(SCALE_ARC + 1, 0), at(LONG_MARK, -8), at(LONG_MARK, 8)};
    outlined_polygon(cr, index, MARKING, SYMBOL_OUTLINE, 1.0);
}

// A yellow centre square and two wings bent down at their inner ends.
void draw_aircraft_symbol(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Vertex c = level();
    for (double side : {-1.0, 1.0}) {
        const double inner = c.x + side * 22, outer = c.x + side * 64, leg = c.x + side * 28;
        const Vertex wing[] = {
            {outer, c.y - 3}, {inner, c.y - 3}, {inner, c.y + 14}, {leg, c.y + 14}, {leg, c.y + 3}, {outer, c.y + 3},
        };
        outlined_polygon(cr, wing, INDEX_YELLOW, SYMBOL_OUTLINE, 1.5);
    }
    const Vertex square[] = {{c.x - 4, c.y - 4}, {c.x + 4, c.y - 4}, {c.x + 4, c.y + 4}, {c.x - 4, c.y + 4}};
    outlined_polygon(cr, square, INDEX_YELLOW, SYMBOL_OUTLINE, 1.5);

    // The reference marks: triangles at both side edges pointing in at the level.
    const double right = GAUGE_SIZE.width;
    const Vertex left_mark[] = {{0, c.y - 7}, {14, c.y}, {0, c.y + 7}};
    const Vertex right_mark[] = {{right, c.y - 7}, {right - 14, c.y}, {right, c.y + 7}};
    outlined_polygon(cr, left_mark, INDEX_YELLOW, SYMBOL_OUTLINE, 1.0);
    outlined_polygon(cr, right_mark, INDEX_YELLOW, SYMBOL_OUTLINE, 1.0);
}

// Red at the top, yellow, green at the bottom, in thirds, left of where the
// band pointer's tip runs.
void draw_band(Canvas& canvas) {
    const int32_t x = 4, width = BAND_POINTER_POSITION.x - 1 - x;
    const int32_t third = (BAND_BOTTOM + 1 - BAND_TOP) / 3;
    fill_box(canvas, {x, BAND_TOP, width, third}, WARNING_RED);
    fill_box(canvas, {x, BAND_TOP + third, width, third}, CAUTION_YELLOW);
    fill_box(canvas, {x, BAND_TOP + 2 * third, width, BAND_BOTTOM + 1 - BAND_TOP - 2 * third}, BAND_GREEN);
}

// Four short white marks below the ball's track: where its centre rests
// between two of them, and where it stands at full deflection (127 units).
void draw_track_marks(Canvas& canvas) {
    const double rest = BALL_POSITION.x + BALL_SIZE.width / 2.0;
    const double top = BALL_POSITION.y + BALL_SIZE.height + 2;
    for (double dx : {BALL_SIZE.width / 2.0 + 2, 127 * BALL_SCALE})
        for (double side : {-1.0, 1.0})
            line(canvas.cr(), {rest + side * dx, top}, {rest + side * dx, top + 7}, 2.0, MARKING);
}

void draw_overlay(Canvas& canvas) {
    draw_bank_scale(canvas);
    draw_aircraft_symbol(canvas);
    draw_band(canvas);
    draw_track_marks(canvas);
}

// Where a diamond rests at no deviation, in its scale picture's own pixels.
Vertex rest_in(Point scale, Point diamond) {
    return {diamond.x + DIAMOND_SIZE.width / 2.0 - scale.x, diamond.y + DIAMOND_SIZE.height / 2.0 - scale.y};
}

// A centre bar across the diamond's path and two ring dots either side of
// it, along x (lateral) or y (glideslope).
void draw_deviation_scale(Canvas& canvas, Vertex rest, bool along_x) {
    cairo_t* cr = canvas.cr();
    auto at = [&](double along, double across) {
        return along_x ? Vertex{rest.x + along, rest.y + across} : Vertex{rest.x + across, rest.y + along};
    };
    line(cr, at(0, -10), at(0, 10), 2.0, MARKING);
    for (double dot : RING_DOTS)
        for (double side : {-1.0, 1.0}) {
            Vertex v = at(side * dot, 0);
            stroke_circle(cr, v, 4.5, 1.6, MARKING);
        }
}

void draw_lateral_scale(Canvas& canvas) {
    draw_deviation_scale(canvas, rest_in(LATERAL_SCALE_POSITION, LATERAL_DIAMOND_POSITION), true);
}

void draw_glideslope_scale(Canvas& canvas) {
    draw_deviation_scale(canvas, rest_in(GLIDESLOPE_SCALE_POSITION, GLIDESLOPE_DIAMOND_POSITION), false);
}

void draw_diamond(Canvas& canvas) {
    const double cx = DIAMOND_SIZE.width / 2.0, cy = DIAMOND_SIZE.height / 2.0;
    const Vertex diamond[] = {{cx, 0}, {double(DIAMOND_SIZE.width), cy}, {cx, double(DIAMOND_SIZE.height)}, {0, cy}};
    outlined_polygon(canvas.cr(), diamond, DEVIATION_GREEN, SYMBOL_OUTLINE, 1.2);
}

// A yellow triangle pointing left, its tip on the picture's middle row.
void draw_band_pointer(Canvas& canvas) {
    const double w = BAND_POINTER_SIZE.width, h = BAND_POINTER_SIZE.height;
    const Vertex triangle[] = {{0, h / 2}, {w, 0}, {w, h}};
    outlined_polygon(canvas.cr(), triangle, INDEX_YELLOW, SYMBOL_OUTLINE, 1.0);
}

constexpr BitmapResource of(int32_t id) { return bitmap(BITMAPS, id); }

constexpr Picture PICTURES[] = {
    {of(BACKGROUND),           draw_background,       ON_DISPLAY},
    {of(HORIZON),              draw_horizon,          ON_DISPLAY},
    {of(HORIZON + 1),          draw_window_mask,      DISPLAY_MASK},
    {of(COMMAND_BARS),         draw_command_bars,     ON_DISPLAY, Coverage::sparse},
    {of(COMMAND_BARS + 1),     draw_window_mask,      DISPLAY_MASK},
    {of(BANK_POINTER),         draw_bank_pointer,     ON_DISPLAY, Coverage::sparse},
    {of(BALL),                 draw_ball,             ON_DISPLAY},
    {of(OVERLAY),              draw_overlay,          ON_DISPLAY, Coverage::sparse},
    {of(OVERLAY + 1),          draw_nothing,          ON_DISPLAY, Coverage::blank},
    {of(LATERAL_SCALE),        draw_lateral_scale,    ON_DISPLAY, Coverage::sparse},
    {of(LATERAL_SCALE + 1),    draw_nothing,          ON_DISPLAY, Coverage::blank},
    {of(GLIDESLOPE_SCALE),     draw_glideslope_scale, ON_DISPLAY, Coverage::sparse},
    {of(GLIDESLOPE_SCALE + 1), draw_nothing,          ON_DISPLAY, Coverage::blank},
    {of(GLIDESLOPE_DIAMOND),   draw_diamond,          ON_DISPLAY},
    {of(LOCALIZER_DIAMOND),    draw_diamond,          ON_DISPLAY},
    {of(GPS_DIAMOND),          draw_diamond,          ON_DISPLAY},
    {of(BAND_POINTER),         draw_band_pointer,     ON_DISPLAY},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_GG_Attitude>() { return PICTURES; }

} // namespace art
