// The bezel of the flight display: one picture, no variables, no tooltip,
// no mouse areas.
#include "gauges/flight_display/Tarvek_GG_Backgrnd.h"
#include "gauges/flight_display/display.h"

namespace {

using namespace gg_background;

constinit StaticImageElement bezel = static_image(BEZEL, {0, 0});

constinit auto mouse_areas = display::no_mouse_areas();

} // namespace

constinit GaugeRegistration gauge = registration(MODULE.name, bezel, mouse_areas);
