// The throttle quadrant: a metal plate carrying three gates, POWER (an arrow
// marked INCR pointing up), PROP (FEATHER at the lower end) and MIX (FUEL
// CUTOFF at the lower end), each with the slots of its two levers; and the six
// levers, each a knob on a stem whose end rides in its slot. A slot runs from
// where the host puts the stem's end at the lever's lowest value to where it
// puts it at 1, so the knobs at their ends sit at the ends of their slots.
#include <algorithm>

#include "art/recipes.h"
#include "drawing/placement.h"
#include "gauges/throttle/Tarvek_ThrottlePanel.h"

namespace art {

namespace {

using namespace throttle;

constexpr Colour GATE{38, 38, 42};
constexpr Colour GROOVE{14, 14, 15};
constexpr Colour TICK{200, 200, 196};
constexpr Colour STEM{156, 156, 162};
constexpr Colour STEM_EDGE{86, 86, 92};
constexpr Finish ON_PLATE{{70, 70, 76}, false};

// Half the slot's width, and how far it reaches past the stem's centre at
// either end (the collar's radius).
constexpr double SLOT_HALF_WIDTH = 3.5;
constexpr double COLLAR_RADIUS = 4.0;
constexpr double STEM_HALF_HEIGHT = 3.0;

// The gauge's y of the stem's centre line at a lever value, where the host
// draws the slider.
double stem_y(const Lever& lever, double value) {
    SliderElement slider{};
    slider.y_scale = lever.y_scale;
    return lever.position.y + lever.stem_row + 0.5 + placement::slider_offset(slider, 0.0, value).y;
}

double slot_x(const Lever& lever) { return lever.position.x + lever.slot + 0.5; }

// A gate under a pair's slots, with the pair's label above it.
struct Gate {
    const Lever* left;
    const Lever* right;
    const char* label;
};
constexpr Gate GATES[] = {{&POWER_1, &POWER_2, "POWER"}, {&PROP_1, &PROP_2, "PROP"}, {&MIX_1, &MIX_2, "MIX"}};
constexpr double LABEL_Y = 24.0;
constexpr double GATE_MARGIN = 12.0;
// Below the lowest knobs of the propeller and mixture pairs.
constexpr double UNDER_GATES_Y = 241.0;

void draw_gate(Canvas& canvas, const Gate& gate) {
    cairo_t* cr = canvas.cr();
    double left = slot_x(*gate.left) - GATE_MARGIN, right = slot_x(*gate.right) + GATE_MARGIN;
    double top = std::min(stem_y(*gate.left, 1.0), stem_y(*gate.right, 1.0)) - GATE_MARGIN;
    double bottom = std::max(stem_y(*gate.left, gate.left->lowest), stem_y(*gate.right, gate.right->lowest)) + GATE_MARGIN;
    rounded_box(cr, left, top, right - left, bottom - top, 5);
    set_colour(cr, GATE);
    cairo_fill(cr);
    centred_text(cr, gate.label, (left + right) / 2, LABEL_Y, 13.0, Font::condensed_bold, MARKING);
}

// The lever's slot, and a tick every quarter from 0 to 1 on its outer side.
void draw_slot(Canvas& canvas, const Lever& lever, double outward) {
    cairo_t* cr = canvas.cr();
    double x = slot_x(lever), top = stem_y(lever, 1.0), bottom = stem_y(lever, lever.lowest);
    rounded_box(cr, x - SLOT_HALF_WIDTH, top - COLLAR_RADIUS, 2 * SLOT_HALF_WIDTH,
                bottom - top + 2 * COLLAR_RADIUS, SLOT_HALF_WIDTH);
    set_colour(cr, GROOVE);
    cairo_fill(cr);
    for (double value = 0.0; value <= 1.0; value += 0.25) {
        double y = stem_y(lever, value);
        double from = x + outward * (SLOT_HALF_WIDTH + 2), to = from + outward * 4;
        cairo_new_path(cr);
        cairo_move_to(cr, from, y);
        cairo_line_to(cr, to, y);
        cairo_set_line_width(cr, 1.0);
        set_colour(cr, TICK);
        cairo_stroke(cr);
    }
    if (lever.lowest < 0.0) {
        // The feather range below 0, red along the slot's outer side.
        double from = x + outward * (SLOT_HALF_WIDTH + 1.5);
        cairo_new_path(cr);
        cairo_move_to(cr, from, stem_y(lever, 0.0));
        cairo_line_to(cr, from, bottom);
        cairo_set_line_width(cr, 2.0);
        set_colour(cr, WARNING_RED);
        cairo_stroke(cr);
    }
}

void arrow_up(cairo_t* cr, double x, double top, double bottom) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x, top + 6);
    cairo_set_line_width(cr, 2.0);
    set_colour(cr, MARKING);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x + 4, top + 8);
    cairo_line_to(cr, x - 4, top + 8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_face(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    draw_plate(canvas, {0, 0, canvas.width(), canvas.height()});
    for (const Gate& gate : GATES) {
        draw_gate(canvas, gate);
        draw_slot(canvas, *gate.left, -1.0);
        draw_slot(canvas, *gate.right, 1.0);
    }
    // INCR between the power slots, FEATHER and FUEL CUTOFF under their pairs.
    double power_middle = (slot_x(POWER_1) + slot_x(POWER_2)) / 2;
    centred_text(cr, "INCR", power_middle, stem_y(POWER_1, 1.0) - GATE_MARGIN - 7, 8.0, Font::condensed_bold, MARKING);
    arrow_up(cr, power_middle, stem_y(POWER_1, 0.95), stem_y(POWER_1, 0.4));
    double prop_middle = (slot_x(PROP_1) + slot_x(PROP_2)) / 2;
    centred_text(cr, "FEATHER", prop_middle, UNDER_GATES_Y, 9.0, Font::condensed_bold, WARNING_RED);
    double mix_middle = (slot_x(MIX_1) + slot_x(MIX_2)) / 2;
    centred_text(cr, "FUEL CUTOFF", mix_middle, UNDER_GATES_Y, 9.0, Font::condensed_bold, WARNING_RED);
}

// A knob's colours: its face from top to bottom.
struct KnobColours {
    Colour top, bottom;
};

// The stem from the knob to the slot, a collar at its end, then the knob.
void draw_lever(Canvas& canvas, const Lever& lever, KnobColours colours) {
    cairo_t* cr = canvas.cr();
    const Box& k = lever.knob;
    double y = lever.stem_row + 0.5;
    double slot = lever.slot + 0.5;
    double knob_side = slot > k.x ? k.x + k.width - 2 : k.x + 2;
    cairo_new_path(cr);
    cairo_rectangle(cr, std::min(slot, knob_side), y - STEM_HALF_HEIGHT, std::abs(slot - knob_side), 2 * STEM_HALF_HEIGHT);
    set_colour(cr, STEM_EDGE);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, std::min(slot, knob_side), y - STEM_HALF_HEIGHT + 1, std::abs(slot - knob_side),
                    2 * STEM_HALF_HEIGHT - 2);
    set_colour(cr, STEM);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, slot, y, COLLAR_RADIUS, 0, 2 * std::numbers::pi);
    set_colour(cr, STEM_EDGE);
    cairo_fill(cr);

    rounded_box(cr, k.x, k.y, k.width, k.height, 6);
    set_colour(cr, {24, 24, 26});
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, k.y, 0, k.y + k.height);
    cairo_pattern_add_color_stop_rgb(face, 0.0, colours.top.r / 255.0, colours.top.g / 255.0, colours.top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(face, 1.0, colours.bottom.r / 255.0, colours.bottom.g / 255.0,
                                     colours.bottom.b / 255.0);
    rounded_box(cr, k.x + 1.5, k.y + 1.5, k.width - 3, k.height - 3, 5);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // Grip ridges across the knob.
    for (int i = -1; i <= 1; ++i) {
        double ridge = k.y + k.height / 2.0 + i * 7;
        cairo_new_path(cr);
        cairo_move_to(cr, k.x + 5, ridge);
        cairo_line_to(cr, k.x + k.width - 5, ridge);
        cairo_set_line_width(cr, 1.0);
        set_colour(cr, colours.top);
        cairo_stroke(cr);
    }
}

constexpr KnobColours BLACK_KNOB{{86, 86, 92}, {26, 26, 28}};
constexpr KnobColours BLUE_KNOB{{92, 140, 240}, {26, 60, 150}};
constexpr KnobColours RED_KNOB{{236, 84, 70}, {130, 22, 18}};

template <const Lever& lever, const KnobColours& colours> void lever_picture(Canvas& canvas) {
    draw_lever(canvas, lever, colours);
}

constexpr BitmapResource bitmap_of(const Lever& lever) { return {lever.bitmap, lever.size.width, lever.size.height, 8}; }

constexpr Picture PICTURES[] = {
    {{PANEL_FACE, MODULE.width, MODULE.height, 8}, draw_face,                           ON_PANEL},
    {bitmap_of(POWER_1),                          lever_picture<POWER_1, BLACK_KNOB>,  ON_PLATE},
    {bitmap_of(POWER_2),                          lever_picture<POWER_2, BLACK_KNOB>,  ON_PLATE},
    {bitmap_of(PROP_1),                           lever_picture<PROP_1, BLUE_KNOB>,    ON_PLATE},
    {bitmap_of(PROP_2),                           lever_picture<PROP_2, BLUE_KNOB>,    ON_PLATE},
    {bitmap_of(MIX_2),                            lever_picture<MIX_2, RED_KNOB>,      ON_PLATE},
    {bitmap_of(MIX_1),                            lever_picture<MIX_1, RED_KNOB>,      ON_PLATE},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_ThrottlePanel>() { return PICTURES; }

} // namespace art
