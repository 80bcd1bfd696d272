// A background plate of the flight display: one picture, no variables, no
// tooltip, no mouse areas.
#include "gauges/flight_display/Quillomar_MDbckgrnd.h"
#include "gauges/flight_display/display.h"

namespace {

constinit display::OnePicture chain = display::one_picture(md_background::PLATE);

} // namespace

constinit GaugeRegistration gauge = display::registration(md_background::MODULE.name, chain);
