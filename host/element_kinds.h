// One row per element kind: its name, its record's 32-bit layout and size,
// how many values the host takes from it (one per update callback, in the
// order of its callback fields), and where this build's records keep those
// callbacks and the element's own source variables. The stand-in host walks
// chains with it, the module-file reader reads records with it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "host/records.h"

struct ElementKindInfo {
    ElementKind kind;
    const record_layout::RecordLayout* layout; // name, 32-bit size and fields
    uint32_t values;                           // values the host takes from the callbacks
    // This build's offsets of the update callbacks (in value order) and of the
    // own source variables, refreshed by the host before the callbacks run.
    std::array<std::size_t, 3> callbacks;
    std::array<std::size_t, 2> sources;
    uint32_t source_count;

    const char* name() const { return layout->name; }
};

inline constexpr ElementKindInfo ELEMENT_KINDS[] = {
    // kind                  layout                         values  update callbacks                                                                                        own source variables
    {ELEMENT_STATIC_IMAGE, &record_layout::STATIC_IMAGE, 0, {},                                                                                             {},                                                                              0},
    {ELEMENT_NEEDLE,       &record_layout::NEEDLE,       1, {offsetof(NeedleElement, update)},                                                           {offsetof(NeedleElement, head.source)},                                          1},
    {ELEMENT_STRING,       &record_layout::STRING,       1, {offsetof(StringElement, update)},                                                           {offsetof(StringElement, head.source)},                                          1},
    {ELEMENT_SLIDER,       &record_layout::SLIDER,       2, {offsetof(SliderElement, update_x), offsetof(SliderElement, update_y)},                       {offsetof(SliderElement, head.source), offsetof(SliderElement, source_y)},       2},
    {ELEMENT_ICON,         &record_layout::ICON,         1, {offsetof(IconElement, update)},                                                             {offsetof(IconElement, head.source)},                                            1},
    {ELEMENT_MOVING_IMAGE, &record_layout::MOVING_IMAGE, 2, {offsetof(MovingImageElement, update_x), offsetof(MovingImageElement, update_y)},             {offsetof(MovingImageElement, head.source)},                                     1},
    {ELEMENT_SPRITE,       &record_layout::SPRITE,       3, {offsetof(SpriteElement, update_x), offsetof(SpriteElement, update_y), offsetof(SpriteElement, update_rotation)}, {offsetof(SpriteElement, head.source)},             1},
};
static_assert(std::size(ELEMENT_KINDS) == ELEMENT_KIND_COUNT);

// The row of a kind number, or nullptr for a number no kind has.
constexpr const ElementKindInfo* element_kind(uint32_t kind) {
    return kind < ELEMENT_KIND_COUNT ? &ELEMENT_KINDS[kind] : nullptr;
}

namespace element_kinds_check {

// Rows in kind order; as many values as callback fields in the layout; and,
// where pointers are 32 bits wide, this build's offsets are the layout's.
constexpr bool consistent() {
    for (uint32_t k = 0; k < ELEMENT_KIND_COUNT; ++k) {
        const ElementKindInfo& row = ELEMENT_KINDS[k];
        if (row.kind != k) return false;
        uint32_t callbacks = 0, sources = 0;
        for (const record_layout::FieldLayout& f : row.layout->fields) {
            if (f.type == record_layout::Field::Callback) {
                if (GAUGE_POINTERS_ARE_32_BITS && row.callbacks[callbacks] != f.offset) return false;
                ++callbacks;
            }
            if (std::string_view(f.name).ends_with("_token")) {
                if (GAUGE_POINTERS_ARE_32_BITS && row.sources[sources] != f.offset) return false;
                ++sources;
            }
        }
        if (callbacks != row.values || sources != row.source_count) return false;
    }
    return true;
}
static_assert(consistent());

} // namespace element_kinds_check
