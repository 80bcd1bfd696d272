// Display bezel: a grey frame lit from the top, a dark lip around the
// near-black screen with rounded corners, and a plate with four screws along
// the bottom edge below the screen.
#include "art/recipes.h"
#include "gauges/flight_display/Tarvek_GG_Backgrnd.h"

namespace art {

namespace {

using namespace gg_background;

constexpr Colour FRAME_LIGHT{112, 112, 118};
constexpr Colour FRAME_DARK{62, 62, 68};
constexpr Colour LIP{28, 28, 32};
constexpr Colour PLATE{50, 50, 56};
constexpr Colour SCREW{132, 132, 138};

void draw_bezel(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double width = GAUGE_SIZE.width, height = GAUGE_SIZE.height;
    fill_rounded_box(cr, 0, 0, width, height, 22.0, FRAME_DARK);
    fill_rounded_box(cr, 2, 2, width - 4, height - 4, 20.0, FRAME_LIGHT);
    fill_rounded_box(cr, 6, 8, width - 12, height - 12, 17.0, FRAME_DARK);

    const Box& s = SCREEN;
    fill_rounded_box(cr, s.x - 4, s.y - 4, s.width + 8, s.height + 8, 14.0, LIP);
    fill_rounded_box(cr, s.x, s.y, s.width, s.height, 10.0, SCREEN_BLACK);

    const double plate_top = s.y + s.height + 12, plate_height = height - 14 - plate_top;
    fill_rounded_box(cr, s.x, plate_top, s.width, plate_height, 6.0, PLATE);
    for (double x : {s.x + 14.0, s.x + s.width - 14.0})
        for (double y : {plate_top + 10.0, plate_top + plate_height - 10.0}) {
            stroke_circle(cr, {x, y}, 3.0, 2.0, SCREW);
            line(cr, {x - 2.5, y}, {x + 2.5, y}, 1.2, SCREW);
        }
}

constexpr Picture PICTURES[] = {
    {bitmap(BITMAPS, BEZEL), draw_bezel, ON_DISPLAY},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_GG_Backgrnd>() { return PICTURES; }

} // namespace art
