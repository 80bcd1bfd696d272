// The bezel of the flight display: one picture, no variables, no
// tooltip, no mouse areas.
#include "gauges/flight_display/Tarvek_GG_Backgrnd.h"
#include "gauges/flight_display/display.h"

namespace {

constinit display::OnePicture chain = display::one_picture(gg_background::BEZEL);

} // namespace

constinit GaugeRegistration gauge = display::registration(gg_background::MODULE.name, chain);
