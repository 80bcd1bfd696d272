// Where the host puts a picture for an element's values, for every kind that
// moves one: sliders, moving images behind their masks, sprites turned and
// shifted behind theirs (needles: needle_geometry.h). The stand-in host draws
// with these and the artwork generator places marks with them, so that a
// tape's label or a sprite's line lands where the host will show it.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/records.h"

namespace placement {

// Values that would move a picture further than this draw nothing.
inline constexpr double FARTHEST_DRAWN_PIXELS = 1e6;

inline bool drawable(double pixels) {
    return std::isfinite(pixels) && std::fabs(pixels) <= FARTHEST_DRAWN_PIXELS;
}

// A slider's move from its position: value times scale along each axis.
struct Offset {
    double x, y;
};
inline Offset slider_offset(const SliderElement& slider, double x_value, double y_value) {
    return {x_value * slider.x_scale, y_value * slider.y_scale};
}

// A moving image's move along one axis: 0 at the range's first value, the
// whole travel (mask size minus picture size) at the second, linear between
// and held at the ends. An empty range does not move.
inline double range_offset(double value, double first, double second, double travel) {
    if (first == second) return 0.0;
    double fraction = std::clamp((value - first) / (second - first), 0.0, 1.0);
    return fraction * travel;
}

// The value a moving image shows at the window's edge, for a picture row:
// the inverse of range_offset, so that a tape's mark at `row` (picture
// pixels) lies at the window row `window_row` for the returned value.
inline double range_value_at(double row, double window_row, double first, double second, double travel) {
    if (travel == 0.0) return first;
    return first + (window_row - row) / travel * (second - first);
}

// A moving image's move from its position, for a picture inside a mask of
// the given sizes: the picture's top-left corner at the window's at the
// ranges' first values, its bottom-right at the window's at the second.
inline Offset moving_image_offset(const MovingImageElement& image, double x_value, double y_value,
                                  Size picture, Size mask) {
    return {range_offset(x_value, image.x_range[0], image.x_range[1], mask.width - picture.width),
            range_offset(y_value, image.y_range[0], image.y_range[1], mask.height - picture.height)};
}

// A sprite as the host draws it: the texture's centre at the position plus
// the element's offset, turned counter-clockwise on screen by `degrees`,
// then shifted along its own turned axes and scaled.
struct SpritePlacement {
    double centre_x, centre_y; // gauge pixels: position plus offset
    double degrees;            // rotation value times rotation scale
    double shift_x, shift_y;   // value times scale, along the texture's own axes
    double scale_x, scale_y;   // texture scale
};

inline SpritePlacement sprite_placement(const SpriteElement& sprite, double x_value, double y_value,
                                        double rotation_value) {
    const ElementHeader& e = sprite.head.header;
    return {static_cast<double>(e.x) + e.offset_x, static_cast<double>(e.y) + e.offset_y,
            rotation_value * sprite.rotation_scale, x_value * sprite.x_scale, y_value * sprite.y_scale,
            sprite.texture_scale_x, sprite.texture_scale_y};
}

// Whether the host can draw the sprite so: every number finite, the shifts
// within reach.
inline bool drawable(const SpritePlacement& s) {
    return drawable(s.shift_x) && drawable(s.shift_y) && std::isfinite(s.degrees) && std::isfinite(s.scale_x) &&
           std::isfinite(s.scale_y);
}

// Where a texture point (pixels from the texture's centre) lands on the gauge.
inline Offset sprite_point(const SpritePlacement& s, double texture_x, double texture_y) {
    double a = -s.degrees * std::numbers::pi / 180.0; // screen y points down
    double x = s.shift_x + texture_x * s.scale_x;
    double y = s.shift_y + texture_y * s.scale_y;
    return {s.centre_x + x * std::cos(a) - y * std::sin(a), s.centre_y + x * std::sin(a) + y * std::cos(a)};
}

} // namespace placement
