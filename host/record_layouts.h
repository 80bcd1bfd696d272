// The 32-bit layouts of the records a module hands to the host, as data: each
// field with its offset and how it reads. Every byte a table does not list is
// 0 in a module. This is the one place the offsets are written: records.h
// checks its structs against them wherever pointers are 32 bits wide, and the
// module-file reader walks a file with them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace record_layout {

enum class Field {
    U32,
    I32,
    F64,
    F32,
    Font,     // 32 bytes, NUL-padded text
    Callback, // address of code
    AreaType, // mouse area record type
    Link,     // an address (or the kind) that a reader follows itself
    HostWord, // written by the host: 0 in a module, not shown
};

struct FieldLayout {
    const char* name;
    uint32_t offset;
    Field type;
};

// Bytes a field covers in its record.
constexpr uint32_t field_bytes(Field type) {
    switch (type) {
    case Field::F64: return 8;
    case Field::Font: return 32;
    default: return 4;
    }
}

struct RecordLayout {
    const char* name;
    uint32_t bytes;
    std::span<const FieldLayout> fields;
};

// The offset of the named field; one past every record for a name the table
// does not hold, so that a check against a misspelt name fails.
constexpr uint32_t offset_of(const RecordLayout& record, std::string_view name) {
    for (const FieldLayout& f : record.fields)
        if (name == f.name) return f.offset;
    return UINT32_MAX;
}

// ---- registration ---------------------------------------------------------

inline constexpr FieldLayout LINKAGE_FIELDS[] = {
    {"module_id", 0, Field::U32},           {"init_routine", 4, Field::Callback},
    {"deinit_routine", 8, Field::Callback}, {"module_flags", 12, Field::U32},
    {"module_priority", 16, Field::U32},    {"module_version", 20, Field::U32},
    {"gauge_header", 24, Field::Link},      {"gauge_list_end", 28, Field::U32},
};
inline constexpr RecordLayout LINKAGE{"Linkage", 32, LINKAGE_FIELDS};

inline constexpr FieldLayout IMPORT_TABLE_FIELDS[] = {
    {"host_table_id", 0, Field::U32}, {"host_table", 4, Field::U32},
    {"end_id", 8, Field::U32},        {"end_pointer", 12, Field::U32},
};
inline constexpr RecordLayout IMPORT_TABLE{"ImportTable", 16, IMPORT_TABLE_FIELDS};

inline constexpr FieldLayout GAUGE_HEADER_FIELDS[] = {
    {"version", 0, Field::U32},       {"name", 4, Field::Link},
    {"chain_root", 8, Field::Link},   {"default_width_mm", 44, Field::U32},
    {"mouse_areas", 80, Field::Link}, {"service_routine", 84, Field::Callback},
};
inline constexpr RecordLayout GAUGE_HEADER{"gauge header", 196, GAUGE_HEADER_FIELDS};

// ---- elements: the 60-byte header, then each kind's own fields --------------

inline constexpr FieldLayout ELEMENT_HEADER_FIELDS[] = {
    {"kind", 0, Field::Link},      {"bitmap", 4, Field::I32},
    {"x", 8, Field::I32},          {"y", 12, Field::I32},
    {"offset_x", 24, Field::I32},  {"offset_y", 28, Field::I32},
    {"gauge", 32, Field::Link},    {"next", 40, Field::Link},
    {"failures", 44, Field::Link}, {"image_flags", 48, Field::U32},
};
inline constexpr RecordLayout ELEMENT_HEADER{"element header", 60, ELEMENT_HEADER_FIELDS};

// Every kind but the static image starts its own fields with its source
// variable: token id at 60, value at 72. Update callbacks are listed in the
// order of the values the host takes from them.
inline constexpr FieldLayout NEEDLE_FIELDS[] = {
    {"source_token", 60, Field::U32}, {"source_value", 72, Field::F64},
    {"table", 112, Field::Link},      {"table_entries", 116, Field::U32},
    {"update", 224, Field::Callback},
};

inline constexpr FieldLayout STRING_FIELDS[] = {
    {"source_token", 60, Field::U32},      {"source_value", 72, Field::F64},
    {"text_buffer", 184, Field::HostWord},
    {"box_width", 192, Field::I32},        {"box_height", 196, Field::I32},
    {"text_colour", 208, Field::U32},      {"background_colour", 212, Field::U32},
    {"highlight_colour", 216, Field::U32}, {"font_face", 248, Field::Font},
    {"font_weight", 280, Field::U32},      {"character_set", 284, Field::U32},
    {"text_flags", 292, Field::U32},       {"update", 312, Field::Callback},
};

inline constexpr FieldLayout SLIDER_FIELDS[] = {
    {"source_token", 60, Field::U32},     {"source_value", 72, Field::F64},
    {"x_scale", 92, Field::F64},          {"source_y_token", 104, Field::U32},
    {"source_y_value", 116, Field::F64},  {"y_scale", 136, Field::F64},
    {"update_x", 168, Field::Callback},   {"update_y", 172, Field::Callback},
};

inline constexpr FieldLayout ICON_FIELDS[] = {
    {"source_token", 60, Field::U32}, {"source_value", 72, Field::F64},
    {"switch_mode", 92, Field::U32},  {"scale", 96, Field::F64},
    {"offset", 104, Field::F64},      {"frames", 112, Field::U32},
    {"update", 132, Field::Callback},
};

inline constexpr FieldLayout MOVING_IMAGE_FIELDS[] = {
    {"source_token", 60, Field::U32},   {"source_value", 72, Field::F64},
    {"x_range_first", 88, Field::F64},  {"x_range_second", 96, Field::F64},
    {"y_range_first", 144, Field::F64}, {"y_range_second", 152, Field::F64},
    {"update_x", 244, Field::Callback}, {"update_y", 248, Field::Callback},
};

inline constexpr FieldLayout SPRITE_FIELDS[] = {
    {"source_token", 60, Field::U32},     {"source_value", 72, Field::F64},
    {"x_scale", 92, Field::F64},          {"y_scale", 132, Field::F64},
    {"rotation_scale", 172, Field::F64},  {"texture_scale_x", 180, Field::F32},
    {"texture_scale_y", 184, Field::F32}, {"update_x", 316, Field::Callback},
    {"update_y", 320, Field::Callback},   {"update_rotation", 324, Field::Callback},
};

// By kind number (records.h: ElementKind). A kind's name is how reports and
// the stand-in host spell it.
inline constexpr RecordLayout STATIC_IMAGE{"static_image", 96, {}};
inline constexpr RecordLayout NEEDLE{"needle", 236, NEEDLE_FIELDS};
inline constexpr RecordLayout STRING{"string", 324, STRING_FIELDS};
inline constexpr RecordLayout SLIDER{"slider", 192, SLIDER_FIELDS};
inline constexpr RecordLayout ICON{"icon", 140, ICON_FIELDS};
inline constexpr RecordLayout MOVING_IMAGE{"moving_image", 268, MOVING_IMAGE_FIELDS};
inline constexpr RecordLayout SPRITE{"sprite", 352, SPRITE_FIELDS};

inline constexpr uint32_t NEXT_LIST_BYTES = 8;
inline constexpr uint32_t FAILURE_RECORD_BYTES = 12;

// Nonlinearity table entry: screen point, value, and the host's angle field.
inline constexpr FieldLayout TABLE_ENTRY_FIELDS[] = {
    {"x", 0, Field::I32}, {"y", 4, Field::I32}, {"value", 8, Field::F64}, {"angle", 16, Field::F64},
};
inline constexpr RecordLayout TABLE_ENTRY{"table entry", 24, TABLE_ENTRY_FIELDS};

// ---- mouse areas ------------------------------------------------------------

inline constexpr FieldLayout MOUSE_AREA_FIELDS[] = {
    {"type", 0, Field::AreaType}, {"x", 4, Field::I32},       {"y", 8, Field::I32},
    {"width", 12, Field::I32},    {"height", 16, Field::I32}, {"cursor", 20, Field::I32},
    {"help_id", 24, Field::U32},  {"flags", 28, Field::U32},  {"event_id", 32, Field::U32},
    {"target", 36, Field::Link},  {"arguments", 40, Field::Link},
};
inline constexpr RecordLayout MOUSE_AREA{"mouse area", 44, MOUSE_AREA_FIELDS};

// Mouse area record types by number (records.h: MouseAreaType).
inline constexpr const char* MOUSE_AREA_TYPES[] = {"end_of_list", "parent", "child", "end_of_parent", "tooltip"};

} // namespace record_layout
