// Records the host reads from a module: registration, element chain, mouse
// areas. Little-endian 32-bit words; every offset below is checked wherever
// pointers are 32 bits wide. The 64-bit build keeps the field order with wider
// pointers. Reserved fields are named by their 32-bit offset and stay 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/gauge_host.h"

#if UINTPTR_MAX == 0xFFFFFFFFu
// Switches on the block of layout checks at the end. The byte sizes and offsets there hold for
// 4-byte pointers, so a build with wider ones skips them and a layout mistake has to be caught by
// a 32-bit build.
#define GAUGE_POINTERS_ARE_32_BITS 1
#else
#define GAUGE_POINTERS_ARE_32_BITS 0
#endif

#pragma pack(push, 4)

// Declared ahead because the callback types and records below point at one another: an element
// names its gauge, and the gauge reaches its elements and mouse areas.
struct GaugeHeader;
struct ElementHeader;
struct MouseArea;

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
inline constexpr uint32_t LINKAGE_MODULE_VERSION = 0x800;
// Decimal 800, whereas the linkage's version above is hexadecimal 0x800, which is 2048. The two
// are not interchangeable.
inline constexpr uint32_t GAUGE_HEADER_VERSION = 800;
inline constexpr uint32_t GAUGE_DEFAULT_WIDTH_MM = 100;

// Eight words on 32 bits: six single ones, then the two-word gauge list at offset 24, 32 bytes in
// all.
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
    // Since the host stores into this field, the table holding it must be writable and cannot be
    // declared const.
    GaugeHostTable* host_table; // written by the host
};

struct GaugeImportTable {
    ImportEntry entries[2]; // the host table, then the 0 entry
};

struct GaugeHeader {
    uint32_t version;
    const char* name;
    // A pointer to an element pointer, not to an element: reaching the first record takes two
    // dereferences.
    ElementHeader** chain_root;
    uint32_t reserved_12[8];
    uint32_t default_width_mm;
    uint32_t reserved_48[8];
    // Points at the first record of an array. No length is stored with it; a record of type
    // MOUSE_END_OF_LIST closes the array.
    MouseArea* mouse_areas;
    ServiceRoutine service;
    uint32_t reserved_88[27];
};

// ---- elements -------------------------------------------------------------

enum ElementKind : uint32_t {
    // These numbers also index element_record_bytes, so a kind's number and its place in that
    // table must change together.
    ELEMENT_STATIC_IMAGE = 0,
    ELEMENT_NEEDLE = 1,
    ELEMENT_STRING = 2,
    ELEMENT_SLIDER = 3,
    ELEMENT_ICON = 4,
    ELEMENT_MOVING_IMAGE = 5,
    ELEMENT_SPRITE = 6,
    // Not a kind but their number. It must stay last, since the length of the size table is
    // checked against it.
    ELEMENT_KIND_COUNT = 7,
};

// The bits 0x80, 0x02 and 0x01. Neither IMAGE_BRIGHT nor IMAGE_HIDDEN is among them; adding
// bright, for example, gives 0x87.
inline constexpr uint32_t IMAGE_FLAGS_AT_LOAD = 0x83;
inline constexpr uint32_t IMAGE_HIDDEN = 0x40000000;
inline constexpr uint32_t IMAGE_BRIGHT = 0x4;

// Two words: the following element, then 0.
struct NextList {
    // An element's next field points at this list, not at the following element itself, so a chain
    // needs one such list stored beside each element that leads on, and it must live as long as
    // the chain.
    ElementHeader* elements[2];
};

// A failure list is a run of these ended by one whose first word is 0.
struct FailureRecord {
    // The run carries no count, so an empty list still needs one record with a zero first word.
    uint32_t words[3];
};

// The common start of every kind. Update callbacks receive a pointer to this part whatever the
// element is, so it has to remain the first member of each record; kind tells which full record
// surrounds it.
struct ElementHeader {
    uint32_t kind;
    int32_t bitmap;
    int32_t x, y;
    int32_t previous_x, previous_y; // for the host
    int32_t offset_x, offset_y;     // needle pivot, sprite texture centre
    GaugeHeader* gauge;
    ElementHeader* previous; // for the host
    // Points at a list of pointers, in contrast to previous, which points straight at an element.
    NextList* next;
    FailureRecord* failures;
    uint32_t image_flags;
    uint32_t reserved_52[2];
};

// The first 88 bytes of every kind but the static image: the header and the
// element's own source variable.
struct SourcedHeader {
    // Must stay first: a pointer to the header is then also a pointer to the whole record. The
    // source follows at 60 and fills the 28 bytes up to 88.
    ElementHeader header;
    MODULE_VAR source;
};

// Has neither a source variable nor a callback. The 36 reserved bytes bring the 60-byte header to
// the full 96.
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

struct NeedleElement {
    SourcedHeader head;
    uint8_t reserved_88[24];
    NonlinearityEntry* table;
    // The table has no closing entry, so this count has to match the number of entries table
    // points at.
    uint32_t table_entries;
    uint8_t reserved_120[104];
    UpdateCallback update;
    uint8_t reserved_228[8];
};

struct StringElement {
    SourcedHeader head;
    uint8_t reserved_88[96];
    // May be null when a readout is written: write_text then writes nothing and returns 0.
    // Otherwise it treats the buffer as GAUGE_STRING_BUFFER_BYTES long and cuts longer text.
    char* text_buffer; // provided by the host
    uint32_t reserved_188;
    int32_t box_width, box_height;
    uint32_t reserved_200[2];
    // Red sits in the lowest byte, the reverse of the usual RRGGBB notation: the word 0x00ecff is
    // red ff, green ec, blue 00, a yellow.
    uint32_t text_colour; // 0x00BBGGRR
    uint32_t background_colour;
    uint32_t highlight_colour;
    uint8_t reserved_220[28];
    // Stored inside the record, not pointed at, so a face name has room for 31 characters and its
    // NUL.
    char font_face[32];
    uint32_t font_weight;
    uint32_t character_set;
    uint32_t reserved_288;
    uint32_t text_flags;
    uint8_t reserved_296[16];
    UpdateCallback update;
    uint8_t reserved_316[8];
};

struct SliderElement {
    SourcedHeader head;
    uint32_t reserved_88;
    // Lies at offset 92, which is not a multiple of 8. The 4-byte packing keeps it there; with
    // 8-byte alignment it would move to 96 and push every later field along.
    double x_scale; // pixels per unit
    uint32_t reserved_100;
    // A second variable besides head.source, giving the slider one for each axis.
    MODULE_VAR source_y;
    uint32_t reserved_132;
    double y_scale;
    uint8_t reserved_144[24];
    UpdateCallback update_x;
    UpdateCallback update_y;
    uint8_t reserved_176[16];
};

struct IconElement {
    SourcedHeader head;
    uint32_t reserved_88;
    uint32_t switch_mode;
    double scale;
    double offset;
    uint32_t frame_count;
    uint8_t reserved_116[16];
    // Returns the frame to show as a double. A two-frame light, for instance, returns 0.0 for
    // unlit and 1.0 for lit.
    UpdateCallback update;
    uint32_t reserved_136;
};

struct MovingImageElement {
    SourcedHeader head;
    // Two doubles side by side, at 88 and 96; the pair for y follows at 144 and 152.
    double x_range[2];
    uint8_t reserved_104[40];
    double y_range[2];
    uint8_t reserved_160[84];
    UpdateCallback update_x;
    UpdateCallback update_y;
    uint8_t reserved_252[16];
};

struct SpriteElement {
    SourcedHeader head;
    uint32_t reserved_88;
    double x_scale;
    uint8_t reserved_100[32];
    double y_scale;
    uint8_t reserved_140[32];
    double rotation_scale; // degrees per unit, counter-clockwise when positive
    // Single precision, unlike the scales above. As doubles the two would take 8 more bytes and
    // shift the three callbacks.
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
    // Zero, so a record left entirely zero-initialised ends the list.
    MOUSE_END_OF_LIST = 0,
    // Opens a group that MOUSE_END_OF_PARENT closes. The annunciator, for one, puts its tooltip
    // and its child area between the two, then ends the list.
    MOUSE_PARENT = 1,
    MOUSE_CHILD = 2,
    MOUSE_END_OF_PARENT = 3,
    MOUSE_TOOLTIP = 4,
};

inline constexpr int32_t CURSOR_NONE = -1;
inline constexpr int32_t CURSOR_UP_ARROW = 1;
inline constexpr int32_t CURSOR_DOWN_ARROW = 2;
inline constexpr int32_t CURSOR_HAND = 5;

// The three event flags are separate bits and can be joined with |: a left click with repeat is
// 0x20200000.
inline constexpr uint32_t MOUSE_LEFT_SINGLE = 0x20000000;
inline constexpr uint32_t MOUSE_REPEAT = 0x00200000;
inline constexpr uint32_t MOUSE_LEFT_DRAG = 0x00800000;

// The empty argument list of a tooltip: zero words, read as its end.
struct TooltipArguments {
    uint32_t words[8];
};

struct MouseArea {
    uint32_t type;
    int32_t x, y, width, height; // child areas only
    int32_t cursor;
    uint32_t help_id;
    uint32_t flags;
    uint32_t event_id;
    // One word shared by two meanings, with type deciding which applies. Setting text on a child
    // area would overwrite its callback.
    union {
        MouseCallback callback; // child area
        const char* text;       // tooltip
    } target;
    const TooltipArguments* arguments; // tooltip only
};

#pragma pack(pop)

// Record size of every element kind, by kind number.
inline constexpr std::size_t element_record_bytes[] = {96, 236, 324, 192, 140, 268, 352};
// Checks the number of sizes but not their order. The order is covered by the sizeof checks below,
// which compare each record with the entry of its own kind.
static_assert(std::size(element_record_bytes) == ELEMENT_KIND_COUNT);

#if GAUGE_POINTERS_ARE_32_BITS
static_assert(sizeof(GaugeLinkage) == 32);
static_assert(offsetof(GaugeLinkage, module_init) == 4);
static_assert(offsetof(GaugeLinkage, module_deinit) == 8);
static_assert(offsetof(GaugeLinkage, module_flags) == 12);
static_assert(offsetof(GaugeLinkage, module_priority) == 16);
static_assert(offsetof(GaugeLinkage, module_version) == 20);
static_assert(offsetof(GaugeLinkage, gauges) == 24);
static_assert(sizeof(GaugeImportTable) == 16);
// The second entry's offset is also the size of one entry: an id and a pointer, 4 + 4 bytes.
static_assert(offsetof(GaugeImportTable, entries[1]) == 8);
static_assert(offsetof(ImportEntry, host_table) == 4);

static_assert(sizeof(GaugeHeader) == 196);
static_assert(offsetof(GaugeHeader, name) == 4);
static_assert(offsetof(GaugeHeader, chain_root) == 8);
static_assert(offsetof(GaugeHeader, default_width_mm) == 44);
static_assert(offsetof(GaugeHeader, mouse_areas) == 80);
static_assert(offsetof(GaugeHeader, service) == 84);

static_assert(sizeof(ElementHeader) == 60);
static_assert(offsetof(ElementHeader, bitmap) == 4);
static_assert(offsetof(ElementHeader, x) == 8);
static_assert(offsetof(ElementHeader, y) == 12);
static_assert(offsetof(ElementHeader, previous_x) == 16);
static_assert(offsetof(ElementHeader, offset_x) == 24);
static_assert(offsetof(ElementHeader, offset_y) == 28);
static_assert(offsetof(ElementHeader, gauge) == 32);
static_assert(offsetof(ElementHeader, previous) == 36);
static_assert(offsetof(ElementHeader, next) == 40);
static_assert(offsetof(ElementHeader, failures) == 44);
static_assert(offsetof(ElementHeader, image_flags) == 48);
static_assert(sizeof(NextList) == 8);
static_assert(sizeof(FailureRecord) == 12);

static_assert(offsetof(SourcedHeader, source) == 60);
// The value lies 12 bytes into a variable, hence 60 + 12 = 72 from the start of the element.
static_assert(offsetof(SourcedHeader, source) + offsetof(MODULE_VAR, value) == 72);

static_assert(sizeof(StaticImageElement) == element_record_bytes[ELEMENT_STATIC_IMAGE]);

static_assert(sizeof(NonlinearityEntry) == 24);
static_assert(sizeof(NeedleElement) == element_record_bytes[ELEMENT_NEEDLE]);
static_assert(offsetof(NeedleElement, table) == 112);
static_assert(offsetof(NeedleElement, table_entries) == 116);
static_assert(offsetof(NeedleElement, update) == 224);

static_assert(sizeof(StringElement) == element_record_bytes[ELEMENT_STRING]);
static_assert(offsetof(StringElement, text_buffer) == 184);
static_assert(offsetof(StringElement, box_width) == 192);
static_assert(offsetof(StringElement, box_height) == 196);
static_assert(offsetof(StringElement, text_colour) == 208);
static_assert(offsetof(StringElement, background_colour) == 212);
static_assert(offsetof(StringElement, highlight_colour) == 216);
static_assert(offsetof(StringElement, font_face) == 248);
static_assert(offsetof(StringElement, font_weight) == 280);
static_assert(offsetof(StringElement, character_set) == 284);
static_assert(offsetof(StringElement, text_flags) == 292);
static_assert(offsetof(StringElement, update) == 312);

static_assert(sizeof(SliderElement) == element_record_bytes[ELEMENT_SLIDER]);
static_assert(offsetof(SliderElement, x_scale) == 92);
static_assert(offsetof(SliderElement, source_y) == 104);
// The same 12 bytes inside the second variable: 104 + 12 = 116.
static_assert(offsetof(SliderElement, source_y) + offsetof(MODULE_VAR, value) == 116);
static_assert(offsetof(SliderElement, y_scale) == 136);
static_assert(offsetof(SliderElement, update_x) == 168);
static_assert(offsetof(SliderElement, update_y) == 172);

static_assert(sizeof(IconElement) == element_record_bytes[ELEMENT_ICON]);
static_assert(offsetof(IconElement, switch_mode) == 92);
static_assert(offsetof(IconElement, scale) == 96);
static_assert(offsetof(IconElement, offset) == 104);
static_assert(offsetof(IconElement, frame_count) == 112);
static_assert(offsetof(IconElement, update) == 132);

static_assert(sizeof(MovingImageElement) == element_record_bytes[ELEMENT_MOVING_IMAGE]);
static_assert(offsetof(MovingImageElement, x_range) == 88);
static_assert(offsetof(MovingImageElement, x_range[1]) == 96);
static_assert(offsetof(MovingImageElement, y_range) == 144);
static_assert(offsetof(MovingImageElement, y_range[1]) == 152);
static_assert(offsetof(MovingImageElement, update_x) == 244);
static_assert(offsetof(MovingImageElement, update_y) == 248);

static_assert(sizeof(SpriteElement) == element_record_bytes[ELEMENT_SPRITE]);
static_assert(offsetof(SpriteElement, x_scale) == 92);
static_assert(offsetof(SpriteElement, y_scale) == 132);
static_assert(offsetof(SpriteElement, rotation_scale) == 172);
static_assert(offsetof(SpriteElement, texture_scale_x) == 180);
static_assert(offsetof(SpriteElement, texture_scale_y) == 184);
static_assert(offsetof(SpriteElement, update_x) == 316);
static_assert(offsetof(SpriteElement, update_y) == 320);
static_assert(offsetof(SpriteElement, update_rotation) == 324);

// Also the stride of the array: the second area starts at byte 44, the third at 88. A field added
// here would displace every record after the first.
static_assert(sizeof(MouseArea) == 44);
static_assert(offsetof(MouseArea, x) == 4);
static_assert(offsetof(MouseArea, height) == 16);
static_assert(offsetof(MouseArea, cursor) == 20);
static_assert(offsetof(MouseArea, help_id) == 24);
static_assert(offsetof(MouseArea, flags) == 28);
static_assert(offsetof(MouseArea, event_id) == 32);
static_assert(offsetof(MouseArea, target) == 36);
static_assert(offsetof(MouseArea, arguments) == 40);
#endif
