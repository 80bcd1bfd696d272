// What the instruments of the flight display share in their modules: a rule
// beside each record, in the words of framework/rules.h, saying when the
// element shows and what it shows, and the callbacks that read those rules.
// Every callback shows or hides its element by its rule and then lights it;
// an icon only lights itself and chooses its frame.
#pragma once

#include <array>

#include "framework/rules.h"
#include "gauges/flight_display/screen.h"

namespace display {

// An element that moves along one axis (a needle's angle, a slider's or a
// moving image's x or y): shown while its rule holds, at the held reading.
template <class R> struct Travel {
    using Record = R;
    ShownWhen shown;
    Reading value;
    HeldTo held_to = UNHELD;
};

// A sprite shifted along its own y by one reading and turned by another.
struct Turn {
    using Record = SpriteElement;
    ShownWhen shown;
    Reading shift;
    Reading rotation;
};

// An icon of a picture and its blank frame: frame 0 while the picture is
// shown, else frame 1. Always drawn.
struct Frame {
    using Record = IconElement;
    ShownWhen picture_shown;
};

// ---- callbacks --------------------------------------------------------------

// The axis that does not move: the element's own source value (0).
template <class Rule> double GAUGE_CALL own_axis(ElementHeader* element) {
    show_and_light(element, rule_of<Rule>(element).shown());
    return own_source_value(element);
}

template <class R> double GAUGE_CALL travel(ElementHeader* element) {
    const Travel<R>& rule = rule_of<Travel<R>>(element);
    show_and_light(element, rule.shown());
    return held(rule.value(element), rule.held_to);
}

inline double GAUGE_CALL sprite_shift(ElementHeader* element) {
    const Turn& rule = rule_of<Turn>(element);
    show_and_light(element, rule.shown());
    return rule.shift(element);
}

inline double GAUGE_CALL sprite_rotation(ElementHeader* element) {
    const Turn& rule = rule_of<Turn>(element);
    show_and_light(element, rule.shown());
    return rule.rotation(element);
}

inline double GAUGE_CALL frame(ElementHeader* element) {
    set_bright(element);
    return rule_of<Frame>(element).picture_shown() ? 0.0 : 1.0;
}

// ---- records ----------------------------------------------------------------

using RuledNeedle = Ruled<NeedleElement, Travel<NeedleElement>>;
using RuledSlider = Ruled<SliderElement, Travel<SliderElement>>;
using RuledTape = Ruled<MovingImageElement, Travel<MovingImageElement>>;
using RuledSprite = Ruled<SpriteElement, Turn>;
using RuledIcon = Ruled<IconElement, Frame>;

// A sprite with no sideways shift, shifted along its own y and turned.
constexpr RuledSprite turning(int32_t bitmap, Point texture_centre, double y_scale, double rotation_scale,
                              Turn rule) {
    return ruled(sprite(bitmap, {0, 0}, texture_centre, y_scale, rotation_scale, own_axis<Turn>, sprite_shift,
                        sprite_rotation),
                 rule);
}

// A needle turned through its own copy of a constant table.
template <const auto& table>
constexpr RuledNeedle pointer(int32_t bitmap, Point position, Point pivot, Travel<NeedleElement> rule) {
    return ruled(needle(bitmap, position, pivot, table_copy<table>, travel<NeedleElement>), rule);
}

// Sliders that move along one axis only.
constexpr RuledSlider slider_x(int32_t bitmap, Point position, double x_scale, Travel<SliderElement> rule) {
    using Rule = Travel<SliderElement>;
    return ruled(slider(bitmap, position, x_scale, 0.0, travel<SliderElement>, own_axis<Rule>), rule);
}

constexpr RuledSlider slider_y(int32_t bitmap, Point position, double y_scale, Travel<SliderElement> rule) {
    using Rule = Travel<SliderElement>;
    return ruled(slider(bitmap, position, 0.0, y_scale, own_axis<Rule>, travel<SliderElement>), rule);
}

// A tape or marker moving along y behind its mask.
constexpr RuledTape moving(const screen::MovingPicture& picture, Travel<MovingImageElement> rule) {
    using Rule = Travel<MovingImageElement>;
    return ruled(moving_image(picture.bitmap, picture.position, {picture.first, picture.second},
                              own_axis<Rule>, travel<MovingImageElement>),
                 rule);
}

constexpr RuledIcon picture_or_blank(int32_t bitmap, Point position, ShownWhen picture_shown) {
    return ruled(icon(bitmap, position, 2, frame), Frame{picture_shown});
}

// The mouse areas of a gauge with neither tooltip nor child areas.
constexpr std::array<MouseArea, 3> no_mouse_areas() { return {parent_area(), end_of_parent(), end_of_list()}; }

// A gauge that is one picture: a single static image, no next list, and no
// mouse areas but the parent's.
struct OnePicture {
    StaticImageElement picture;
    std::array<MouseArea, 3> mouse_areas;
};

constexpr OnePicture one_picture(int32_t bitmap) { return {static_image(bitmap, {0, 0}), no_mouse_areas()}; }

constexpr GaugeRegistration registration(const char* name, OnePicture& gauge) {
    return ::registration(name, gauge.picture, gauge.mouse_areas);
}

} // namespace display
