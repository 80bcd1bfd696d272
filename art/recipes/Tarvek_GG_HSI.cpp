// The horizontal situation indicator: a black screen, the compass card, the
// heading bug, the overlay (lubber line, 45-degree index marks, marker boxes),
// the glideslope scale and diamond, the yellow and blue bearing pointers, the
// course pointer with its deviation dots, the deviation bar behind its round
// window, the marker lamps and the wind arrow. Every mark that stands for a
// value is placed by the host's own mapping of that value: the card's marks
// by the card's table, the index marks by the pointers' table, the
// glideslope dots by the diamond's slider scale.
#include <cmath>
#include <numbers>

#include "art/recipes.h"
#include "drawing/needle_geometry.h"
#include "drawing/placement.h"
#include "gauges/hsi/Tarvek_GG_HSI.h"

namespace art {

namespace {

using namespace hsi;

// The display's colours, as its readouts use them.
constexpr Colour SCREEN{0, 0, 0}; // drawn, so it shows as the darkest colour a bitmap keeps
constexpr Colour WHITE{255, 255, 255};
constexpr Colour GREEN{0, 255, 0};
constexpr Colour MAGENTA{255, 0, 255};
constexpr Colour YELLOW{255, 236, 0};
constexpr Colour BLUE{0, 135, 255};
constexpr Colour LAMP_LETTER{16, 16, 20};

// Everything turns over the black screen.
constexpr Finish ON_SCREEN{{8, 8, 10}, false};
constexpr Finish MASK{{0, 0, 0}, true};

// Straight up from the card centre, where the lubber line stands.
constexpr double LUBBER_ANGLE = -std::numbers::pi / 2;

// The screen angle the host turns a needle's +x axis to for a value.
double needle_angle(std::span<const NonlinearityEntry> table, Point position, double value) {
    return needle_geometry::angle_of(table, position.x, position.y, value);
}

// Where on the card (an angle about its pivot, from the bitmap's +x axis)
// the mark of a heading lies: the host turns the card to the value
// 360 - heading, and the mark must then stand under the lubber line.
double card_angle(double heading) { return LUBBER_ANGLE - needle_angle(CARD_TABLE, CARD_CENTRE, 360.0 - heading); }

// Draws in a needle's own frame: origin at the pivot pixel's centre, +x
// towards the tip.
template <class Draw> void in_frame(Canvas& canvas, Point pivot, Draw draw) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, centre(pivot.x), centre(pivot.y));
    draw(cr);
    cairo_restore(cr);
}

// The far edge of a needle picture's last column, from its pivot's centre.
constexpr double tip(Size size, Point pivot) { return size.width - 0.5 - pivot.x; }

void blank(Canvas&) {}

// All black: the screen the instrument is drawn on.
void draw_background(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, canvas.width(), canvas.height());
    set_colour(cr, SCREEN);
    cairo_fill(cr);
}

// Graduations every 5 degrees, longer every 10; numbers and letters upright
// when they stand under the lubber line.
void draw_card(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    for (int heading = 0; heading < 360; heading += 5) {
        bool major = heading % 10 == 0;
        radial_line(cr, CARD_PIVOT, card_angle(heading), major ? CARD_MAJOR_INNER_RADIUS : CARD_MINOR_INNER_RADIUS,
                    CARD_OUTER_RADIUS, major ? 2.6 : 1.6, WHITE);
    }
    for (const CardLabel& label : CARD_LABELS) {
        bool letter = label.text[0] > '9';
        text_on_card(cr, CARD_PIVOT, card_angle(label.heading), CARD_LABEL_RADIUS, label.text,
                     letter ? CARD_LETTER_SIZE : CARD_NUMBER_SIZE, Font::sans_bold, WHITE);
    }
}

// A magenta block outside the card with a notch on its inner edge that
// frames the target's mark.
void draw_heading_bug(Canvas& canvas) {
    const double inner = HEADING_BUG_INNER, outer = tip(HEADING_BUG_SIZE, HEADING_BUG_PIVOT) - 1.0;
    const Vertex outline[] = {{inner, -11}, {outer, -11}, {outer, 11}, {inner, 11},
                              {inner, 5},   {inner + 6, 0}, {inner, -5}};
    in_frame(canvas, HEADING_BUG_PIVOT, [&](cairo_t* cr) { fill_polygon(cr, outline, MAGENTA); });
}

// The marker boxes, top to bottom: outer (blue), middle (yellow), inner (white).
constexpr Colour MARKER_COLOURS[] = {BLUE, YELLOW, WHITE};
constexpr const char* MARKER_LETTERS[] = {"O", "M", "I"};

int32_t marker_box_top(int box) { return box * MARKER_BOX_PITCH; } // in the lamp's own pixels

// The lubber triangle above the card with its line down across the
// graduations, index marks every 45 degrees of relative bearing where the
// pointers point, and the three empty marker boxes.
void draw_overlay(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double x = centre(CARD_CENTRE.x), y = centre(CARD_CENTRE.y);
    const double apex = y - CARD_OUTER_RADIUS - 1.0;
    const Vertex triangle[] = {{x - 7.5, apex - 11.0}, {x + 7.5, apex - 11.0}, {x, apex}};
    fill_polygon(cr, triangle, WHITE);
    line(cr, {x, apex - 1.0}, {x, y - CARD_MAJOR_INNER_RADIUS + 2.0}, 2.0, WHITE);
    for (int bearing = 45; bearing < 360; bearing += 45)
        radial_line(cr, CARD_CENTRE, needle_angle(POINTER_TABLE, CARD_CENTRE, bearing), CARD_OUTER_RADIUS + 4.0,
                    CARD_OUTER_RADIUS + 15.0, 3.0, WHITE);
    for (int box = 0; box < 3; ++box)
        outline_box(cr,
                    {MARKER_LAMP_POSITION.x, MARKER_LAMP_POSITION.y + marker_box_top(box), MARKER_BOX_SIZE.width,
                     MARKER_BOX_SIZE.height},
                    2.0, MARKER_COLOURS[box]);
}

// The glideslope diamond: its centre is the middle of its bitmap.
constexpr Vertex DIAMOND_CENTRE{GLIDESLOPE_DIAMOND_SIZE.width / 2.0, GLIDESLOPE_DIAMOND_SIZE.height / 2.0};

// Where the diamond's centre lies on the scale's bitmap for a value, as the
// host moves the slider.
Vertex diamond_on_scale(double value) {
    SliderElement slider{};
    slider.x_scale = 0.0;
    slider.y_scale = GLIDESLOPE_DIAMOND_SCALE;
    placement::Offset move = placement::slider_offset(slider, 0.0, value);
    return {GLIDESLOPE_DIAMOND_POSITION.x - GLIDESLOPE_SCALE_POSITION.x + move.x + DIAMOND_CENTRE.x,
            GLIDESLOPE_DIAMOND_POSITION.y - GLIDESLOPE_SCALE_POSITION.y + move.y + DIAMOND_CENTRE.y};
}

// A centre bar where the diamond rests at 0, and two dots above and two
// below where it stands at half and full deflection.
void draw_glideslope_scale(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    Vertex middle = diamond_on_scale(0.0);
    line(cr, {middle.x - 11.0, middle.y}, {middle.x + 11.0, middle.y}, 3.0, WHITE);
    for (double value : GLIDESLOPE_DOT_VALUES) fill_disc(cr, diamond_on_scale(value), 3.5, WHITE);
}

void draw_glideslope_diamond(Canvas& canvas) {
    const double w = GLIDESLOPE_DIAMOND_SIZE.width, h = GLIDESLOPE_DIAMOND_SIZE.height;
    const Vertex outline[] = {{0.5, DIAMOND_CENTRE.y}, {DIAMOND_CENTRE.x, 0.5}, {w - 0.5, DIAMOND_CENTRE.y},
                              {DIAMOND_CENTRE.x, h - 0.5}};
    fill_polygon(canvas.cr(), outline, GREEN);
}

// The pointers leave the middle of the card free for the deviation bar
// and its dots: they start outside the bar's window.
constexpr double POINTER_GAP = BAR_WINDOW_DIAMETER / 2 + 1.0;

// Yellow: a double line, a forked tail on the left, a diamond head on the right.
void draw_yellow_pointer(Canvas& canvas) {
    const double head = tip(YELLOW_POINTER_SIZE, YELLOW_POINTER_PIVOT) - 0.5;
    const double tail = -YELLOW_POINTER_PIVOT.x + 0.5;
    in_frame(canvas, YELLOW_POINTER_PIVOT, [&](cairo_t* cr) {
        for (double side : {-1.0, 1.0}) {
            line(cr, {POINTER_GAP, side * 3.5}, {head - 22.0, side * 3.5}, 2.2, YELLOW);
            line(cr, {-POINTER_GAP, side * 3.5}, {tail + 16.0, side * 3.5}, 2.2, YELLOW);
            line(cr, {tail + 16.5, side * 3.5}, {tail, side * 10.0}, 2.2, YELLOW);
        }
        const Vertex diamond[] = {{head - 26.0, 0.0}, {head - 13.0, -9.0}, {head, 0.0}, {head - 13.0, 9.0}};
        fill_polygon(cr, diamond, YELLOW);
    });
}

// Blue: a single line, its arrow head in a circle on the right.
void draw_blue_pointer(Canvas& canvas) {
    const double head = tip(BLUE_POINTER_SIZE, BLUE_POINTER_PIVOT) - 0.5;
    const double tail = -BLUE_POINTER_PIVOT.x + 0.5;
    in_frame(canvas, BLUE_POINTER_PIVOT, [&](cairo_t* cr) {
        line(cr, {POINTER_GAP, 0.0}, {head - 14.0, 0.0}, 3.0, BLUE);
        line(cr, {-POINTER_GAP, 0.0}, {tail, 0.0}, 3.0, BLUE);
        line(cr, {tail + 2.0, -6.0}, {tail + 2.0, 6.0}, 3.0, BLUE);
        const Vertex arrow[] = {{head - 18.0, -7.0}, {head, 0.0}, {head - 18.0, 7.0}, {head - 14.0, 0.0}};
        fill_polygon(cr, arrow, BLUE);
        stroke_circle(cr, {head - 10.0, 0.0}, 11.5, 2.0, BLUE);
    });
}

// A green arrow along the middle, cut where the deviation bar lies at 0,
// and the four white dots across it.
void draw_course_pointer(Canvas& canvas) {
    const double head = tip(COURSE_POINTER_SIZE, COURSE_POINTER_PIVOT) - 0.5;
    const double tail = -COURSE_POINTER_PIVOT.x + 0.5;
    const double gap = BAR_SIZE.width / 2.0 + 2.0;
    in_frame(canvas, COURSE_POINTER_PIVOT, [&](cairo_t* cr) {
        line(cr, {gap, 0.0}, {head - 16.0, 0.0}, 6.0, GREEN);
        const Vertex arrow[] = {{head - 18.0, -10.0}, {head, 0.0}, {head - 18.0, 10.0}};
        fill_polygon(cr, arrow, GREEN);
        line(cr, {-gap, 0.0}, {tail, 0.0}, 6.0, GREEN);
        for (double offset : COURSE_DOT_OFFSETS)
            for (double side : {-1.0, 1.0}) fill_disc(cr, {0.0, side * offset}, 4.5, WHITE);
    });
}

// The bar at the texture's centre, where the host puts the card centre.
void draw_deviation_bar(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, (canvas.width() - BAR_SIZE.width) / 2.0, (canvas.height() - BAR_SIZE.height) / 2.0,
                    BAR_SIZE.width, BAR_SIZE.height);
    set_colour(cr, GREEN);
    cairo_fill(cr);
}

void draw_bar_window(Canvas& canvas) { draw_disc_window(canvas, CARD_CENTRE, BAR_WINDOW_DIAMETER / 2); }

// A lit marker: its box filled in its colour, its letter dark on it.
template <int box> void draw_marker_lamp(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double top = marker_box_top(box);
    cairo_rectangle(cr, 0, top, MARKER_BOX_SIZE.width, MARKER_BOX_SIZE.height);
    set_colour(cr, MARKER_COLOURS[box]);
    cairo_fill(cr);
    centred_text(cr, MARKER_LETTERS[box], MARKER_BOX_SIZE.width / 2.0, top + MARKER_BOX_SIZE.height / 2.0, 24.0,
                 Font::sans_bold, LAMP_LETTER);
}

// White, pointing right, turning about its middle.
void draw_wind_arrow(Canvas& canvas) {
    const double head = tip(WIND_ARROW_SIZE, WIND_ARROW_PIVOT) - 0.5;
    const double tail = -WIND_ARROW_PIVOT.x + 0.5;
    in_frame(canvas, WIND_ARROW_PIVOT, [&](cairo_t* cr) {
        line(cr, {tail, 0.0}, {head - 10.0, 0.0}, 2.5, WHITE);
        const Vertex arrow[] = {{head - 12.0, -5.5}, {head, 0.0}, {head - 12.0, 5.5}};
        fill_polygon(cr, arrow, WHITE);
    });
}

constexpr Picture PICTURES[] = {
    {bitmap(BITMAPS, BACKGROUND),           draw_background,         ON_SCREEN},
    {bitmap(BITMAPS, CARD),                 draw_card,               ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, HEADING_BUG),          draw_heading_bug,        ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, OVERLAY),              draw_overlay,            ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, OVERLAY + 1),          blank,                   ON_SCREEN, Coverage::blank},
    {bitmap(BITMAPS, GLIDESLOPE_SCALE),     draw_glideslope_scale,   ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, GLIDESLOPE_SCALE + 1), blank,                   ON_SCREEN, Coverage::blank},
    {bitmap(BITMAPS, ADF_POINTER),          draw_yellow_pointer,     ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, GPS_POINTER),          draw_yellow_pointer,     ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, VOR2_POINTER),         draw_blue_pointer,       ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, COURSE_POINTER),       draw_course_pointer,     ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, RADIO_BAR),            draw_deviation_bar,      ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, RADIO_BAR + 1),        draw_bar_window,         MASK,      Coverage::sparse},
    {bitmap(BITMAPS, GPS_BAR),              draw_deviation_bar,      ON_SCREEN, Coverage::sparse},
    {bitmap(BITMAPS, GPS_BAR + 1),          draw_bar_window,         MASK,      Coverage::sparse},
    {bitmap(BITMAPS, MARKER_LAMP),          blank,                   ON_SCREEN, Coverage::blank},
    {bitmap(BITMAPS, MARKER_LAMP + 1),      draw_marker_lamp<0>,     ON_SCREEN},
    {bitmap(BITMAPS, MARKER_LAMP + 2),      draw_marker_lamp<1>,     ON_SCREEN},
    {bitmap(BITMAPS, MARKER_LAMP + 3),      draw_marker_lamp<2>,     ON_SCREEN},
    {bitmap(BITMAPS, GLIDESLOPE_DIAMOND),   draw_glideslope_diamond, ON_SCREEN},
    {bitmap(BITMAPS, WIND_ARROW),           draw_wind_arrow,         ON_SCREEN},
};
static_assert(std::size(PICTURES) == std::size(BITMAPS), "a picture for every bitmap");

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_GG_HSI>() { return PICTURES; }

} // namespace art
