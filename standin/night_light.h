// How the host lights the panel at night, as a panel is lit in the dark: what
// only daylight lit (a dial's face, a plate, a bezel, a lamp's unlit glass)
// goes dark; what gives light keeps it: a light marking or needle as if
// backlit, a lit colour (a lamp, a coloured arc) whole, and a bright element
// (a display, a legend, a readout) as by day, its unlit glass as dark as the
// plate around it. One function says it for every picture, text colour and
// surface the host draws.
#pragma once

#include <cstdint>

#include "drawing/bmp.h"

namespace standin {

// A colour as light: each channel 0 to 1.
struct Colour {
    double r, g, b;
};

// The light something is drawn in.
enum class Light : uint8_t {
    day,          // as it is painted
    night,        // at night, not bright: what daylight lit, and its marks and lamps
    night_bright, // at night, bright: what gives its own light
};
inline constexpr int LIGHT_COUNT = 3;

constexpr Light light_of(bool night, bool bright) {
    return !night ? Light::day : bright ? Light::night_bright : Light::night;
}

// The colour as it shows in that light; by day, as it is.
Colour lit(Colour painted, Light light);
Rgb lit(Rgb painted, Light light);

} // namespace standin
