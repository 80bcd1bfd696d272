// The annunciator panel: a metal plate around the dark field of cells; each
// light's two frames, a patch of the field's colour and its words lit in the
// lamp's colour; the power mask, the field as it stands with every light out
// and a dark patch for its corner.
#include <array>
#include <utility>

#include "art/recipes.h"
#include "gauges/annunciator/Tarvek_annunciator.h"

namespace art {

namespace {

using namespace annunciator;
using Legend = annunciator::Legend;

constexpr Colour FIELD_COLOUR{16, 16, 18};
constexpr Colour DIVIDER{38, 38, 42};
constexpr Colour LIP{10, 10, 11};
constexpr Finish ON_FIELD{FIELD_COLOUR, false};

constexpr Colour lamp_colour(Lamp lamp) {
    switch (lamp) {
    case Lamp::red: return {240, 44, 36};
    case Lamp::yellow: return {250, 196, 24};
    case Lamp::green: return {64, 224, 88};
    case Lamp::blue: return {84, 160, 255};
    case Lamp::white: return {242, 242, 238};
    }
    return MARKING;
}

// A lit cell glows faintly in its lamp's colour behind the words.
constexpr Colour glow(Colour lamp) {
    auto mix = [](int field, int light) { return field + (light - field) * 22 / 100; };
    return {mix(FIELD_COLOUR.r, lamp.r), mix(FIELD_COLOUR.g, lamp.g), mix(FIELD_COLOUR.b, lamp.b)};
}

// The field's cells with every light out, its top-left corner at origin.
void draw_field(Canvas& canvas, Point origin) {
    fill_box(canvas, {origin.x, origin.y, FIELD.width, FIELD.height}, FIELD_COLOUR);
    for (int32_t x : COLUMN_EDGES) fill_box(canvas, {origin.x + x - FIELD.x, origin.y, 1, FIELD.height}, DIVIDER);
    for (int32_t y : ROW_EDGES) fill_box(canvas, {origin.x, origin.y + y - FIELD.y, FIELD.width, 1}, DIVIDER);
}

void draw_face(Canvas& canvas) {
    draw_plate(canvas, {0, 0, canvas.width(), canvas.height()});
    fill_box(canvas, {FIELD.x - 2, FIELD.y - 2, FIELD.width + 4, FIELD.height + 4}, LIP);
    draw_field(canvas, {FIELD.x, FIELD.y});
}

void draw_unlit(Canvas& canvas) { fill_box(canvas, {0, 0, canvas.width(), canvas.height()}, FIELD_COLOUR); }

void draw_lit(Canvas& canvas, const Legend& legend) {
    Colour lamp = lamp_colour(legend.lamp);
    fill_box(canvas, {0, 0, canvas.width(), canvas.height()}, glow(lamp));
    text_in_box(canvas.cr(), legend.words, {0, 0, canvas.width(), canvas.height()}, 10.0, Font::condensed_bold,
                lamp);
}

template <std::size_t i> void lit_legend(Canvas& canvas) { draw_lit(canvas, *LEGENDS[i]); }

template <std::size_t... i> constexpr std::array<void (*)(Canvas&), sizeof...(i)> lit_drawings(std::index_sequence<i...>) {
    return {lit_legend<i>...};
}

void draw_mask_cover(Canvas& canvas) { draw_field(canvas, {0, 0}); }

// Face, both frames of every light in chain order, the mask's two frames.
constexpr auto PICTURES = [] {
    constexpr auto lit = lit_drawings(std::make_index_sequence<LEGEND_COUNT>());
    std::array<Picture, 3 + 2 * LEGEND_COUNT> pictures{};
    pictures[0] = {{PANEL_FACE, MODULE.width, MODULE.height, 8}, draw_face, ON_PANEL};
    for (std::size_t i = 0; i < LEGEND_COUNT; ++i) {
        const Legend& legend = *LEGENDS[i];
        pictures[1 + 2 * i] = {{legend.bitmap, legend.size.width, legend.size.height, 8}, draw_unlit, ON_FIELD};
        pictures[2 + 2 * i] = {{legend.bitmap + 1, legend.size.width, legend.size.height, 8}, lit[i], ON_FIELD};
    }
    pictures[1 + 2 * LEGEND_COUNT] = {{POWER_MASK, FIELD.width, FIELD.height, 8}, draw_mask_cover, ON_FIELD};
    pictures[2 + 2 * LEGEND_COUNT] = {{POWER_MASK + 1, MASK_CORNER.width, MASK_CORNER.height, 8}, draw_unlit, ON_FIELD};
    return pictures;
}();

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_annunciator>() { return PICTURES; }

} // namespace art
