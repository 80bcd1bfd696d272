// The autopilot panel: a metal plate with the dark display window, the ten
// buttons drawn unlit with their labels, and under the three windows the marks
// of the halves that lower and raise their targets; each button's two frames,
// its lamp out and lit.
#include <array>
#include <utility>

#include "art/recipes.h"
#include "gauges/autopilot/Tarvek_autopilot_S.h"

namespace art {

namespace {

using namespace autopilot;

constexpr Colour WINDOW_GLASS{18, 17, 15};
constexpr Colour RECESS{22, 22, 24};
constexpr Colour CAP_EDGE{24, 24, 26};
constexpr Colour LABEL{214, 214, 208};
constexpr Colour LAMP_OUT{40, 52, 42};
constexpr Colour LAMP_LIT{104, 240, 120};
constexpr Colour INDEX_MARK{150, 150, 146};
constexpr Finish ON_PLATE{{70, 70, 76}, false};

// A button cap with its lamp strip above the label, its top-left at origin.
void draw_button(Canvas& canvas, Point origin, const char* label, bool lit) {
    cairo_t* cr = canvas.cr();
    const double x = origin.x, y = origin.y, w = BUTTON_SIZE.width, h = BUTTON_SIZE.height;
    rounded_box(cr, x, y, w, h, 2.5);
    set_colour(cr, CAP_EDGE);
    cairo_fill(cr);
    cairo_pattern_t* cap = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgb(cap, 0.0, 88 / 255.0, 88 / 255.0, 94 / 255.0);
    cairo_pattern_add_color_stop_rgb(cap, 1.0, 46 / 255.0, 46 / 255.0, 50 / 255.0);
    rounded_box(cr, x + 1, y + 1, w - 2, h - 2, 2);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    fill_box(canvas, {origin.x + 4, origin.y + 2, BUTTON_SIZE.width - 8, 2}, lit ? LAMP_LIT : LAMP_OUT);
    text_in_box(cr, label, {origin.x, origin.y + 4, BUTTON_SIZE.width, BUTTON_SIZE.height - 5}, 8.5,
                Font::condensed_bold, lit ? LAMP_LIT : LABEL);
}

// A small triangle pointing down (lower) or up (raise), centred on x.
void index_mark(cairo_t* cr, double x, double top, bool down) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - 3, down ? top : top + 3);
    cairo_line_to(cr, x + 3, down ? top : top + 3);
    cairo_line_to(cr, x, down ? top + 3 : top);
    cairo_close_path(cr);
    set_colour(cr, INDEX_MARK);
    cairo_fill(cr);
}

void draw_face(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    draw_plate(canvas, {0, 0, canvas.width(), canvas.height()});
    const Box& w = DISPLAY_WINDOW;
    rounded_box(cr, w.x - 1, w.y - 1, w.width + 2, w.height + 2, 3);
    set_colour(cr, RECESS);
    cairo_fill(cr);
    rounded_box(cr, w.x, w.y, w.width, w.height, 2);
    set_colour(cr, WINDOW_GLASS);
    cairo_fill(cr);
    const double marks_top = w.y + w.height - 5;
    for (const WindowHalves& halves : WINDOWS) {
        index_mark(cr, halves.lower.x + halves.lower.width / 2.0, marks_top, true);
        index_mark(cr, halves.raise.x + halves.raise.width / 2.0, marks_top, false);
    }
    for (const Button* button : BUTTONS) {
        rounded_box(cr, button->position.x - 1, button->position.y - 1, BUTTON_SIZE.width + 2,
                    BUTTON_SIZE.height + 2, 3);
        set_colour(cr, RECESS);
        cairo_fill(cr);
        draw_button(canvas, button->position, button->label, false);
    }
}

template <std::size_t i, bool lit> void button_frame(Canvas& canvas) {
    draw_button(canvas, {0, 0}, BUTTONS[i]->label, lit);
}

constexpr std::size_t BUTTON_COUNT = std::size(BUTTONS);

// Face, then each button's unlit and lit frame.
template <std::size_t... i> constexpr std::array<Picture, 1 + 2 * sizeof...(i)> pictures(std::index_sequence<i...>) {
    std::array<Picture, 1 + 2 * sizeof...(i)> all{};
    all[0] = {{PANEL_FACE, MODULE.width, MODULE.height, 8}, draw_face, ON_PANEL};
    const std::array<void (*)(Canvas&), sizeof...(i)> unlit{button_frame<i, false>...};
    const std::array<void (*)(Canvas&), sizeof...(i)> lit{button_frame<i, true>...};
    for (std::size_t k = 0; k < sizeof...(i); ++k) {
        const Button& b = *BUTTONS[k];
        all[1 + 2 * k] = {{b.bitmap, BUTTON_SIZE.width, BUTTON_SIZE.height, 8}, unlit[k], ON_PLATE};
        all[2 + 2 * k] = {{b.bitmap + 1, BUTTON_SIZE.width, BUTTON_SIZE.height, 8}, lit[k], ON_PLATE};
    }
    return all;
}

constexpr auto PICTURES = pictures(std::make_index_sequence<BUTTON_COUNT>());

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_autopilot_S>() { return PICTURES; }

} // namespace art
