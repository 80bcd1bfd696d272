// A background plate of the flight display: one picture, no variables, no
// tooltip, no mouse areas.
#include "gauges/flight_display/Quillomar_MDbckgrnd.h"
#include "gauges/flight_display/display.h"

namespace {

using namespace md_background;

constinit StaticImageElement plate = static_image(PLATE, {0, 0});

constinit auto mouse_areas = display::no_mouse_areas();

} // namespace

constinit GaugeRegistration gauge = registration(MODULE.name, plate, mouse_areas);
