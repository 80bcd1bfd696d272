// Display background: a flat, very dark grey plate with rounded corners;
// black (transparent) outside them.
#include "art/recipes.h"
#include "gauges/flight_display/Quillomar_MDbckgrnd.h"

namespace art {

namespace {

using namespace md_background;

constexpr Colour PLATE_GREY{34, 34, 38};

void draw_plate(Canvas& canvas) {
    fill_rounded_box(canvas.cr(), 0, 0, GAUGE_SIZE.width, GAUGE_SIZE.height, CORNER_RADIUS, PLATE_GREY);
}

constexpr Picture PICTURES[] = {
    {bitmap(BITMAPS, PLATE), draw_plate, ON_DISPLAY},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Quillomar_MDbckgrnd>() { return PICTURES; }

} // namespace art
