// Records the host reads from a module: registration, element chain, mouse
// areas. Little-endian 32-bit words; wherever pointers are 32 bits wide every
// field sits at the offset record_layouts.h gives it (checked at the end). The
// 64-bit build keeps the field order with wider pointers. Reserved fields are
// named by their 32-bit offset and stay 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "host/gauge_host.h"
#include "host/record_layouts.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
// With 4-byte pointers the offset checks at the end are compiled; the wider build skips them, so a
// field out of place is caught only by a 32-bit build.
#define GAUGE_POINTERS_ARE_32_BITS 1
#else
#define GAUGE_POINTERS_ARE_32_BITS 0
#endif

#pragma pack(push, 4)

// Declared ahead because the callback types and the records point at one another: GaugeHeader, for
// one, holds a MouseArea pointer long before MouseArea is defined.
struct GaugeHeader;
struct ElementHeader;
struct MouseArea;

// Gauge pixels: from the gauge's top-left corner, x to the right, y downward.
struct Point {
    int32_t x;
    int32_t y;
};

struct Size {
    int32_t width;
    int32_t height;
};

struct Box {
    int32_t x, y, width, height;
};

// Same two words as Point but a type of its own, so the compiler rejects a Point pointer where a
// MouseCallback expects this one.
struct MousePosition {
    int32_t x;
    int32_t y;
};

using ModuleRoutine = void(GAUGE_CALL*)();
using ServiceRoutine = void(GAUGE_CALL*)(GaugeHeader* gauge, int32_t phase, uint32_t extra);
using UpdateCallback = double(GAUGE_CALL*)(ElementHeader* element);
using MouseCallback = int32_t(GAUGE_CALL*)(MousePosition* position, uint32_t event_flags);

// ---- registration ---------------------------------------------------------

inline constexpr uint32_t LINKAGE_MODULE_ID = 0x13;
// Hexadecimal: 0x800 is 2048, while GAUGE_HEADER_VERSION is decimal 800. They go into different
// records and are not interchangeable.
inline constexpr uint32_t LINKAGE_MODULE_VERSION = 0x800;
inline constexpr uint32_t GAUGE_HEADER_VERSION = 800;
inline constexpr uint32_t GAUGE_DEFAULT_WIDTH_MM = 100;

// Six words and two pointers, 32 bytes with 32-bit pointers. The gauge list has no count and ends
// at its null pointer; a second gauge needs a longer array, which the size check against LINKAGE
// would refuse.
struct GaugeLinkage {
    uint32_t module_id;
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    uint32_t module_flags;
    uint32_t module_priority;
    uint32_t module_version;
    GaugeHeader* gauges[2]; // one gauge, then 0
};

struct ImportEntry {
    uint32_t id;
    // Nothing can be called through this pointer before the host has filled it in.
    GaugeHostTable* host_table; // written by the host
};

struct GaugeImportTable {
    ImportEntry entries[2]; // the host table, then the 0 entry
};

// The reserved arrays hold the named fields in place: 12 + 8 x 4 = 44 for default_width_mm, 48 + 8
// x 4 = 80 for mouse_areas, 88 + 27 x 4 = 196 bytes in all. A new named field has to take its
// words out of the array it falls in.
struct GaugeHeader {
    uint32_t version;
    const char* name;
    // A pointer to a pointer: it has to be read once to get the address of an ElementHeader.
    ElementHeader** chain_root;
    uint32_t reserved_12[8];
    uint32_t default_width_mm;
    uint32_t reserved_48[8];
    // No field counts the areas, so the run has to be closed by an area of type MOUSE_END_OF_LIST.
    MouseArea* mouse_areas;
    ServiceRoutine service;
    uint32_t reserved_88[27];
};

// ---- elements -------------------------------------------------------------

enum ElementKind : uint32_t {
    // Goes into ElementHeader::kind and tells which of the element records below the header
    // belongs to. The numbers are part of the format the host reads, so they can't be reordered.
    ELEMENT_STATIC_IMAGE = 0,
    ELEMENT_NEEDLE = 1,
    ELEMENT_STRING = 2,
    ELEMENT_SLIDER = 3,
    ELEMENT_ICON = 4,
    ELEMENT_MOVING_IMAGE = 5,
    ELEMENT_SPRITE = 6,
    // Not a kind: one more than the last number, so a valid kind is below 7.
    ELEMENT_KIND_COUNT = 7,
};

// Bits 7, 1 and 0. Neither IMAGE_BRIGHT (bit 2) nor IMAGE_HIDDEN (bit 30) is among them; adding
// them with | gives 0x87 and 0x40000083.
inline constexpr uint32_t IMAGE_FLAGS_AT_LOAD = 0x83;
inline constexpr uint32_t IMAGE_HIDDEN = 0x40000000;
inline constexpr uint32_t IMAGE_BRIGHT = 0x4;

// Two words: the following element, then 0.
struct NextList {
    ElementHeader* elements[2];
};

// A failure list is a run of these ended by one whose first word is 0.
struct FailureRecord {
    uint32_t words[3];
};

// Common start of every element record. It has to stay the first member there, so that the address
// of an element is also the address of its header. With 64-bit pointers the four pointers take 32
// bytes instead of 16, which puts image_flags at 64 rather than 48.
struct ElementHeader {
    uint32_t kind;
    int32_t bitmap;
    int32_t x, y;
    int32_t previous_x, previous_y; // for the host
    int32_t offset_x, offset_y;     // needle pivot, sprite texture centre
    GaugeHeader* gauge;
    ElementHeader* previous; // for the host
    // Points at the two-word list, not at the element itself, so reaching the following element
    // takes one more read.
    NextList* next;
    // An empty list is still one record, with 0 as its first word.
    FailureRecord* failures;
    uint32_t image_flags;
    uint32_t reserved_52[2];
};

// The first 88 bytes of every kind but the static image: the header and the
// element's own source variable.
struct SourcedHeader {
    // The header's 60 bytes and a MODULE_VAR of 28 make the 88 that the reserved_88 fields below
    // are named for. A MODULE_VAR of another size would shift each record built on this one.
    ElementHeader header;
    MODULE_VAR source;
};

// Has neither a source variable nor an update callback: 60 bytes of header and 36 reserved make
// 96.
struct StaticImageElement {
    ElementHeader header;
    uint8_t reserved_60[36];
};

// Screen point (gauge pixels) that the needle points at for a value.
struct NonlinearityEntry {
    int32_t x, y;
    double value;
    double angle; // for the host
};

// The reserved bytes lead to the named fields: 88 + 24 = 112 for table, 120 + 104 = 224 for
// update, and the record ends at 236.
struct NeedleElement {
    SourcedHeader head;
    uint8_t reserved_88[24];
    NonlinearityEntry* table;
    // Number of entries, not bytes. The table has no end mark of its own here, so this has to
    // match the array that table points at.
    uint32_t table_entries;
    uint8_t reserved_120[104];
    UpdateCallback update;
    uint8_t reserved_228[8];
};

struct StringElement {
    SourcedHeader head;
    uint8_t reserved_88[96];
    char* text_buffer; // provided by the host
    uint32_t reserved_188;
    int32_t box_width, box_height;
    uint32_t reserved_200[2];
    // Blue is the high byte and red the low one: 0x000000FF is pure red, 0x00FF0000 pure blue.
    uint32_t text_colour; // 0x00BBGGRR
    uint32_t background_colour;
    uint32_t highlight_colour;
    uint8_t reserved_220[28];
    // The name lies in the record itself, not behind a pointer; 31 characters and a closing 0 fill
    // it.
    char font_face[32];
    uint32_t font_weight;
    uint32_t character_set;
    uint32_t reserved_288;
    uint32_t text_flags;
    uint8_t reserved_296[16];
    UpdateCallback update;
    uint8_t reserved_316[8];
};

// Each axis has its own source, scale and callback: x takes head.source, y takes source_y.
struct SliderElement {
    SourcedHeader head;
    uint32_t reserved_88;
    // Sits at 92, which is not a multiple of 8. Without the 4-byte packing a compiler that aligns
    // doubles to 8 would move it to 96 and shift everything after it.
    double x_scale; // pixels per unit
    uint32_t reserved_100;
    MODULE_VAR source_y;
    uint32_t reserved_132;
    double y_scale;
    uint8_t reserved_144[24];
    UpdateCallback update_x;
    UpdateCallback update_y;
    uint8_t reserved_176[16];
};

// Two words after the 88-byte head put scale at 96, offset at 104 and frame_count at 112; 116 + 16
// = 132 is update, and the record ends at 140.
struct IconElement {
    SourcedHeader head;
    uint32_t reserved_88;
    uint32_t switch_mode;
    double scale;
    double offset;
    uint32_t frame_count;
    uint8_t reserved_116[16];
    UpdateCallback update;
    uint32_t reserved_136;
};

// Both ranges are pairs of doubles: x_range fills 88 to 104, and 40 reserved bytes later y_range
// starts at 144. The callbacks follow at 244 and 248.
struct MovingImageElement {
    SourcedHeader head;
    double x_range[2];
    uint8_t reserved_104[40];
    double y_range[2];
    uint8_t reserved_160[84];
    UpdateCallback update_x;
    UpdateCallback update_y;
    uint8_t reserved_252[16];
};

// Three callbacks, for x, y and rotation, at 316, 320 and 324. One source variable is named, the
// one in the head.
struct SpriteElement {
    SourcedHeader head;
    uint32_t reserved_88;
    double x_scale;
    uint8_t reserved_100[32];
    double y_scale;
    uint8_t reserved_140[32];
    double rotation_scale; // degrees per unit, counter-clockwise when positive
    // The texture scales are 4-byte floats, unlike the other scales. As doubles they would push
    // update_x from 316 to 324.
    float texture_scale_x;
    float texture_scale_y;
    uint8_t reserved_188[128];
    UpdateCallback update_x;
    UpdateCallback update_y;
    UpdateCallback update_rotation;
    uint8_t reserved_328[24];
};

// ---- mouse areas ----------------------------------------------------------

enum MouseAreaType : uint32_t {
    // Being 0, it makes an area filled with zeros end the list.
    MOUSE_END_OF_LIST = 0,
    MOUSE_PARENT = 1,
    MOUSE_CHILD = 2,
    MOUSE_END_OF_PARENT = 3,
    MOUSE_TOOLTIP = 4,
};
// The types run from 0 without a gap, so the last one plus 1, here 5, is their number. A name
// added to the layouts alone stops the build; a type added after MOUSE_TOOLTIP has to replace it
// in this check.
static_assert(std::size(record_layout::MOUSE_AREA_TYPES) == MOUSE_TOOLTIP + 1);

// Negative, which is why MouseArea::cursor is signed.
inline constexpr int32_t CURSOR_NONE = -1;
inline constexpr int32_t CURSOR_UP_ARROW = 1;
inline constexpr int32_t CURSOR_DOWN_ARROW = 2;
inline constexpr int32_t CURSOR_HAND = 5;

// Each flag is a single bit, so they combine with |: MOUSE_LEFT_SINGLE | MOUSE_REPEAT is
// 0x20200000.
inline constexpr uint32_t MOUSE_LEFT_SINGLE = 0x20000000;
inline constexpr uint32_t MOUSE_REPEAT = 0x00200000;
inline constexpr uint32_t MOUSE_LEFT_DRAG = 0x00800000;

// The empty argument list of a tooltip: zero words, read as its end.
struct TooltipArguments {
    uint32_t words[8];
};

// One record shape serves all area types, and type decides which fields count. Nine words come
// before the two pointers, which puts target at 36 and arguments at 40 in a record of 44 bytes.
struct MouseArea {
    uint32_t type;
    int32_t x, y, width, height; // child areas only
    int32_t cursor;
    uint32_t help_id;
    uint32_t flags;
    uint32_t event_id;
    // Both members share one pointer-sized slot and nothing in it tells them apart; type must be
    // read first.
    union {
        MouseCallback callback; // child area
        const char* text;       // tooltip
    } target;
    const TooltipArguments* arguments; // tooltip only
};

#pragma pack(pop)

// ---- every field where the layouts put it -----------------------------------

#if GAUGE_POINTERS_ARE_32_BITS
#define GAUGE_CHECK_FIELD(Record, member, layout, name) \
    static_assert(offsetof(Record, member) == record_layout::offset_of(record_layout::layout, name))

// For each record the size is checked as well as the fields, because only the size covers reserved
// bytes after the last named field.
static_assert(sizeof(GaugeLinkage) == record_layout::LINKAGE.bytes);
GAUGE_CHECK_FIELD(GaugeLinkage, module_id, LINKAGE, "module_id");
GAUGE_CHECK_FIELD(GaugeLinkage, module_init, LINKAGE, "init_routine");
GAUGE_CHECK_FIELD(GaugeLinkage, module_deinit, LINKAGE, "deinit_routine");
GAUGE_CHECK_FIELD(GaugeLinkage, module_flags, LINKAGE, "module_flags");
GAUGE_CHECK_FIELD(GaugeLinkage, module_priority, LINKAGE, "module_priority");
GAUGE_CHECK_FIELD(GaugeLinkage, module_version, LINKAGE, "module_version");
GAUGE_CHECK_FIELD(GaugeLinkage, gauges[0], LINKAGE, "gauge_header");
GAUGE_CHECK_FIELD(GaugeLinkage, gauges[1], LINKAGE, "gauge_list_end");

static_assert(sizeof(GaugeImportTable) == record_layout::IMPORT_TABLE.bytes);
GAUGE_CHECK_FIELD(GaugeImportTable, entries[0].id, IMPORT_TABLE, "host_table_id");
GAUGE_CHECK_FIELD(GaugeImportTable, entries[0].host_table, IMPORT_TABLE, "host_table");
GAUGE_CHECK_FIELD(GaugeImportTable, entries[1].id, IMPORT_TABLE, "end_id");
GAUGE_CHECK_FIELD(GaugeImportTable, entries[1].host_table, IMPORT_TABLE, "end_pointer");

static_assert(sizeof(GaugeHeader) == record_layout::GAUGE_HEADER.bytes);
GAUGE_CHECK_FIELD(GaugeHeader, version, GAUGE_HEADER, "version");
GAUGE_CHECK_FIELD(GaugeHeader, name, GAUGE_HEADER, "name");
GAUGE_CHECK_FIELD(GaugeHeader, chain_root, GAUGE_HEADER, "chain_root");
GAUGE_CHECK_FIELD(GaugeHeader, default_width_mm, GAUGE_HEADER, "default_width_mm");
GAUGE_CHECK_FIELD(GaugeHeader, mouse_areas, GAUGE_HEADER, "mouse_areas");
GAUGE_CHECK_FIELD(GaugeHeader, service, GAUGE_HEADER, "service_routine");

// previous_x, previous_y and previous have no check of their own. The checks on offset_x and next
// catch a change of their size, but not previous_x and previous_y trading places.
static_assert(sizeof(ElementHeader) == record_layout::ELEMENT_HEADER.bytes);
GAUGE_CHECK_FIELD(ElementHeader, kind, ELEMENT_HEADER, "kind");
GAUGE_CHECK_FIELD(ElementHeader, bitmap, ELEMENT_HEADER, "bitmap");
GAUGE_CHECK_FIELD(ElementHeader, x, ELEMENT_HEADER, "x");
GAUGE_CHECK_FIELD(ElementHeader, y, ELEMENT_HEADER, "y");
GAUGE_CHECK_FIELD(ElementHeader, offset_x, ELEMENT_HEADER, "offset_x");
GAUGE_CHECK_FIELD(ElementHeader, offset_y, ELEMENT_HEADER, "offset_y");
GAUGE_CHECK_FIELD(ElementHeader, gauge, ELEMENT_HEADER, "gauge");
GAUGE_CHECK_FIELD(ElementHeader, next, ELEMENT_HEADER, "next");
GAUGE_CHECK_FIELD(ElementHeader, failures, ELEMENT_HEADER, "failures");
GAUGE_CHECK_FIELD(ElementHeader, image_flags, ELEMENT_HEADER, "image_flags");
// These two have only a size to compare: two pointers are 8 bytes, three words 12.
static_assert(sizeof(NextList) == record_layout::NEXT_LIST_BYTES);
static_assert(sizeof(FailureRecord) == record_layout::FAILURE_RECORD_BYTES);

// The own source variable of every kind but the static image.
GAUGE_CHECK_FIELD(SourcedHeader, source, NEEDLE, "source_token");
// Looks inside MODULE_VAR too, so a change to that type is caught here even when its start stays
// in place.
GAUGE_CHECK_FIELD(SourcedHeader, source.value, NEEDLE, "source_value");

static_assert(sizeof(StaticImageElement) == record_layout::STATIC_IMAGE.bytes);

static_assert(sizeof(NonlinearityEntry) == record_layout::TABLE_ENTRY.bytes);
GAUGE_CHECK_FIELD(NonlinearityEntry, x, TABLE_ENTRY, "x");
GAUGE_CHECK_FIELD(NonlinearityEntry, y, TABLE_ENTRY, "y");
GAUGE_CHECK_FIELD(NonlinearityEntry, value, TABLE_ENTRY, "value");
GAUGE_CHECK_FIELD(NonlinearityEntry, angle, TABLE_ENTRY, "angle");

static_assert(sizeof(NeedleElement) == record_layout::NEEDLE.bytes);
GAUGE_CHECK_FIELD(NeedleElement, head.source, NEEDLE, "source_token");
GAUGE_CHECK_FIELD(NeedleElement, table, NEEDLE, "table");
GAUGE_CHECK_FIELD(NeedleElement, table_entries, NEEDLE, "table_entries");
GAUGE_CHECK_FIELD(NeedleElement, update, NEEDLE, "update");

static_assert(sizeof(StringElement) == record_layout::STRING.bytes);
GAUGE_CHECK_FIELD(StringElement, head.source, STRING, "source_token");
GAUGE_CHECK_FIELD(StringElement, text_buffer, STRING, "text_buffer");
GAUGE_CHECK_FIELD(StringElement, box_width, STRING, "box_width");
GAUGE_CHECK_FIELD(StringElement, box_height, STRING, "box_height");
GAUGE_CHECK_FIELD(StringElement, text_colour, STRING, "text_colour");
GAUGE_CHECK_FIELD(StringElement, background_colour, STRING, "background_colour");
GAUGE_CHECK_FIELD(StringElement, highlight_colour, STRING, "highlight_colour");
GAUGE_CHECK_FIELD(StringElement, font_face, STRING, "font_face");
GAUGE_CHECK_FIELD(StringElement, font_weight, STRING, "font_weight");
GAUGE_CHECK_FIELD(StringElement, character_set, STRING, "character_set");
GAUGE_CHECK_FIELD(StringElement, text_flags, STRING, "text_flags");
GAUGE_CHECK_FIELD(StringElement, update, STRING, "update");

static_assert(sizeof(SliderElement) == record_layout::SLIDER.bytes);
GAUGE_CHECK_FIELD(SliderElement, head.source, SLIDER, "source_token");
GAUGE_CHECK_FIELD(SliderElement, x_scale, SLIDER, "x_scale");
// The second source is not part of SourcedHeader, so its start and its value need checks of their
// own.
GAUGE_CHECK_FIELD(SliderElement, source_y, SLIDER, "source_y_token");
GAUGE_CHECK_FIELD(SliderElement, source_y.value, SLIDER, "source_y_value");
GAUGE_CHECK_FIELD(SliderElement, y_scale, SLIDER, "y_scale");
GAUGE_CHECK_FIELD(SliderElement, update_x, SLIDER, "update_x");
GAUGE_CHECK_FIELD(SliderElement, update_y, SLIDER, "update_y");

static_assert(sizeof(IconElement) == record_layout::ICON.bytes);
GAUGE_CHECK_FIELD(IconElement, head.source, ICON, "source_token");
GAUGE_CHECK_FIELD(IconElement, switch_mode, ICON, "switch_mode");
GAUGE_CHECK_FIELD(IconElement, scale, ICON, "scale");
GAUGE_CHECK_FIELD(IconElement, offset, ICON, "offset");
GAUGE_CHECK_FIELD(IconElement, frame_count, ICON, "frames");
GAUGE_CHECK_FIELD(IconElement, update, ICON, "update");

static_assert(sizeof(MovingImageElement) == record_layout::MOVING_IMAGE.bytes);
GAUGE_CHECK_FIELD(MovingImageElement, head.source, MOVING_IMAGE, "source_token");
// Each end of a range has a name in the layouts, so the array elements are checked one by one.
GAUGE_CHECK_FIELD(MovingImageElement, x_range[0], MOVING_IMAGE, "x_range_first");
GAUGE_CHECK_FIELD(MovingImageElement, x_range[1], MOVING_IMAGE, "x_range_second");
GAUGE_CHECK_FIELD(MovingImageElement, y_range[0], MOVING_IMAGE, "y_range_first");
GAUGE_CHECK_FIELD(MovingImageElement, y_range[1], MOVING_IMAGE, "y_range_second");
GAUGE_CHECK_FIELD(MovingImageElement, update_x, MOVING_IMAGE, "update_x");
GAUGE_CHECK_FIELD(MovingImageElement, update_y, MOVING_IMAGE, "update_y");

static_assert(sizeof(SpriteElement) == record_layout::SPRITE.bytes);
GAUGE_CHECK_FIELD(SpriteElement, head.source, SPRITE, "source_token");
GAUGE_CHECK_FIELD(SpriteElement, x_scale, SPRITE, "x_scale");
GAUGE_CHECK_FIELD(SpriteElement, y_scale, SPRITE, "y_scale");
GAUGE_CHECK_FIELD(SpriteElement, rotation_scale, SPRITE, "rotation_scale");
GAUGE_CHECK_FIELD(SpriteElement, texture_scale_x, SPRITE, "texture_scale_x");
GAUGE_CHECK_FIELD(SpriteElement, texture_scale_y, SPRITE, "texture_scale_y");
GAUGE_CHECK_FIELD(SpriteElement, update_x, SPRITE, "update_x");
GAUGE_CHECK_FIELD(SpriteElement, update_y, SPRITE, "update_y");
GAUGE_CHECK_FIELD(SpriteElement, update_rotation, SPRITE, "update_rotation");

static_assert(sizeof(MouseArea) == record_layout::MOUSE_AREA.bytes);
GAUGE_CHECK_FIELD(MouseArea, type, MOUSE_AREA, "type");
GAUGE_CHECK_FIELD(MouseArea, x, MOUSE_AREA, "x");
GAUGE_CHECK_FIELD(MouseArea, y, MOUSE_AREA, "y");
GAUGE_CHECK_FIELD(MouseArea, width, MOUSE_AREA, "width");
GAUGE_CHECK_FIELD(MouseArea, height, MOUSE_AREA, "height");
GAUGE_CHECK_FIELD(MouseArea, cursor, MOUSE_AREA, "cursor");
GAUGE_CHECK_FIELD(MouseArea, help_id, MOUSE_AREA, "help_id");
GAUGE_CHECK_FIELD(MouseArea, flags, MOUSE_AREA, "flags");
GAUGE_CHECK_FIELD(MouseArea, event_id, MOUSE_AREA, "event_id");
// Covers callback and text together, since members of a union start at the same offset.
GAUGE_CHECK_FIELD(MouseArea, target, MOUSE_AREA, "target");
GAUGE_CHECK_FIELD(MouseArea, arguments, MOUSE_AREA, "arguments");

#undef GAUGE_CHECK_FIELD
#endif
