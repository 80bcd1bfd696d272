#include "standin/night_light.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace standin {

namespace {

// Where a measure of a colour begins to make it a light (0) and where it is
// wholly one (1), eased between.
struct Ramp {
    double from, full;
    double at(double x) const {
        const double t = std::clamp((x - from) / (full - from), 0.0, 1.0);
        return t * t * (3.0 - 2.0 * t);
    }
};

// A colour's glow (0 to 1) is the larger of two: by its luminance, a light
// dull colour (a white marking, a needle, a button's legend); by its chroma,
// a saturated one (a lit lamp, a coloured arc). Each keeps its gain of its
// light; what does not glow keeps SURFACE_GAIN and takes on the dark's tint.
struct NightCurve {
    Ramp luminance;
    Ramp chroma;
    double mark_gain;
    double colour_gain;
};

// What a face, a plate or a lamp's unlit glass keeps of its daylight, and the
// blue of the dark laid over it.
constexpr double SURFACE_GAIN = 0.22;
constexpr Colour NIGHT_TINT{0.0, 0.0, 0.02};

// By light, from Light::night on. Not bright: only what is near white glows
// (a bezel's grey highlights, up to ~0.6, stay dark); bright: whatever gives
// any light above its unlit glass (luminance ~0.06, chroma ~0) keeps it all.
constexpr NightCurve NIGHT_CURVES[] = {
    //  luminance       chroma          mark  colour
    {{0.55, 0.85}, {0.20, 0.50}, 0.85, 1.00}, // Light::night
    {{0.07, 0.12}, {0.04, 0.12}, 1.00, 1.00}, // Light::night_bright
};
static_assert(std::size(NIGHT_CURVES) == LIGHT_COUNT - 1, "a curve for every night light");

} // namespace

Colour lit(Colour painted, Light light) {
    if (light == Light::day) return painted;
    const NightCurve& curve = NIGHT_CURVES[static_cast<int>(light) - 1];
    const auto [r, g, b] = painted;
    // Luminance of the colour as painted (Rec. 709 weights on its encoded values).
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double chroma = std::max({r, g, b}) - std::min({r, g, b});
    const double mark = curve.luminance.at(luminance), colour = curve.chroma.at(chroma);
    const double gain = SURFACE_GAIN + std::max((curve.mark_gain - SURFACE_GAIN) * mark,
                                                (curve.colour_gain - SURFACE_GAIN) * colour);
    const double dark = 1.0 - std::max(mark, colour);
    auto channel = [&](double c, double tint) { return std::clamp(c * gain + tint * dark, 0.0, 1.0); };
    return {channel(r, NIGHT_TINT.r), channel(g, NIGHT_TINT.g), channel(b, NIGHT_TINT.b)};
}

Rgb lit(Rgb painted, Light light) {
    if (light == Light::day) return painted;
    const Colour c = lit(Colour{painted.r / 255.0, painted.g / 255.0, painted.b / 255.0}, light);
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255.0)); }; // v is 0 to 1
    return {byte(c.r), byte(c.g), byte(c.b)};
}

} // namespace standin
