// What the instruments of the flight display share in their modules: a rule
// beside each record saying when the element shows and what it shows, and
// the callbacks that read those rules. Every callback sets or clears the
// hidden flag by its rule's condition and then sets the bright flag; an icon
// only lights itself and chooses its frame.
#pragma once

#include <array>
#include <limits>

#include "framework/gauge.h"
#include "framework/text_style.h"
#include "gauges/flight_display/screen.h"

namespace display {

// Whether an element is shown, decided afresh at every call.
using Condition = bool (*)();

// What an element shows along one axis: its own source value or a value
// computed from the refreshed module variables and the gauge state slots.
using Reading = double (*)(ElementHeader* element);

// The display's two tests of the power flag: most elements need it not 0,
// some need it to be exactly 1 (a power value of 2.0 lights the first kind only).
inline bool power_not_0() { return power_flag != 0; }
inline bool power_is_1() { return power_flag == 1; }

// A hold to [low, high]: the upper bound first, then the lower. A value that
// is not a number passes as it comes. A value at the lower bound becomes the
// bound itself, so that -0 held at least 0 prints as 0, not as "-00".
struct Hold {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};
inline constexpr Hold NO_HOLD{};
constexpr Hold at_most(double high) { return {.high = high}; }
constexpr Hold at_least(double low) { return {.low = low}; }
constexpr Hold held_to(double low, double high) { return {low, high}; }

constexpr double held(double value, Hold hold) {
    if (value > hold.high) value = hold.high;
    if (value <= hold.low) value = hold.low;
    return value;
}

inline void show_lit(ElementHeader* element, bool shown) {
    show_when(element, shown);
    set_bright(element);
}

// An element that moves along one axis (a needle's angle, a slider's or a
// moving image's x or y): shown while the condition holds, at the held reading.
template <class R> struct Travel {
    using Record = R;
    Condition shown;
    Reading value;
    Hold hold = NO_HOLD;
};

// A sprite shifted along its own y by one reading and turned by another.
struct Turn {
    using Record = SpriteElement;
    Condition shown;
    Reading shift;
    Reading rotation;
};

// An icon of a picture and its blank frame: frame 0 while the condition
// holds, else frame 1. Always drawn.
struct Frame {
    using Record = IconElement;
    Condition picture_shown;
};

// A text readout: the reading narrowed to single precision, then held, then
// formatted. A fixed legend is a format of the legend, blanks and a number
// that the blanks push out of the box.
struct Readout {
    using Record = StringElement;
    Condition shown;
    Reading value;
    Hold hold;
    const char* format;
};

// ---- callbacks --------------------------------------------------------------

// The axis that does not move: the element's own source value (0).
template <class Rule> double GAUGE_CALL own_axis(ElementHeader* element) {
    show_lit(element, rule_of<Rule>(element).shown());
    return own_source_value(element);
}

template <class R> double GAUGE_CALL travel(ElementHeader* element) {
    const Travel<R>& rule = rule_of<Travel<R>>(element);
    show_lit(element, rule.shown());
    return held(rule.value(element), rule.hold);
}

inline double GAUGE_CALL sprite_shift(ElementHeader* element) {
    const Turn& rule = rule_of<Turn>(element);
    show_lit(element, rule.shown());
    return rule.shift(element);
}

inline double GAUGE_CALL sprite_rotation(ElementHeader* element) {
    const Turn& rule = rule_of<Turn>(element);
    show_lit(element, rule.shown());
    return rule.rotation(element);
}

inline double GAUGE_CALL frame(ElementHeader* element) {
    set_bright(element);
    return rule_of<Frame>(element).picture_shown() ? 0.0 : 1.0;
}

// The text is written whether the element is shown or not.
inline double GAUGE_CALL readout(ElementHeader* element) {
    const Readout& rule = rule_of<Readout>(element);
    double value = narrow_to_float(rule.value(element));
    show_lit(element, rule.shown());
    write_text(element, rule.format, held(value, rule.hold));
    return 0.0;
}

// ---- records ----------------------------------------------------------------

using RuledNeedle = Ruled<NeedleElement, Travel<NeedleElement>>;
using RuledSlider = Ruled<SliderElement, Travel<SliderElement>>;
using RuledTape = Ruled<MovingImageElement, Travel<MovingImageElement>>;
using RuledSprite = Ruled<SpriteElement, Turn>;
using RuledIcon = Ruled<IconElement, Frame>;
using RuledText = Ruled<StringElement, Readout>;

// A sprite with no sideways shift, shifted along its own y and turned.
constexpr RuledSprite turning(int32_t bitmap, Point texture_centre, double y_scale, double rotation_scale,
                              Turn rule, NextList* next_list = nullptr) {
    return ruled(sprite(bitmap, {0, 0}, texture_centre, y_scale, rotation_scale, own_axis<Turn>, sprite_shift,
                        sprite_rotation, next_list),
                 rule);
}

// A needle turned through its own copy of a constant table.
template <const auto& table>
constexpr RuledNeedle pointer(int32_t bitmap, Point position, Point pivot, Travel<NeedleElement> rule,
                              NextList* next_list = nullptr) {
    return ruled(needle(bitmap, position, pivot, table_copy<table>, travel<NeedleElement>, next_list), rule);
}

// Sliders that move along one axis only.
constexpr RuledSlider slider_x(int32_t bitmap, Point position, double x_scale, Travel<SliderElement> rule,
                               NextList* next_list = nullptr) {
    using Rule = Travel<SliderElement>;
    return ruled(slider(bitmap, position, x_scale, 0.0, travel<SliderElement>, own_axis<Rule>, next_list), rule);
}

constexpr RuledSlider slider_y(int32_t bitmap, Point position, double y_scale, Travel<SliderElement> rule,
                               NextList* next_list = nullptr) {
    using Rule = Travel<SliderElement>;
    return ruled(slider(bitmap, position, 0.0, y_scale, own_axis<Rule>, travel<SliderElement>, next_list), rule);
}

// A tape or marker moving along y behind its mask.
constexpr RuledTape moving(const screen::MovingPicture& picture, Travel<MovingImageElement> rule,
                           NextList* next_list = nullptr) {
    using Rule = Travel<MovingImageElement>;
    return ruled(moving_image(picture.bitmap, picture.position, {picture.first, picture.second},
                              own_axis<Rule>, travel<MovingImageElement>, next_list),
                 rule);
}

constexpr RuledIcon picture_or_blank(int32_t bitmap, Point position, Condition picture_shown,
                                     NextList* next_list = nullptr) {
    return ruled(icon(bitmap, position, 2, frame, next_list), Frame{picture_shown});
}

constexpr RuledText text_readout(Point position, Size box, uint32_t colour, Readout rule,
                                 NextList* next_list = nullptr) {
    return ruled(text(position, box, colour, readout, next_list), rule);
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
