// What a gauge file is written with: the records' constant builders, the
// registration of the module's one gauge, and the helpers its callbacks use.
// Every record is constant-initialised static data (declare them constinit);
// the host writes into some of their fields, so none of them is const.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/text_writer.h"
#include "framework/units.h"
#include "host/records.h"
#include "host/tokens.h"

// A gauge state slot computed by the service routine after each refresh and
// cleared at the first draw. A slot without a compute function is only
// cleared (a slot a mouse callback keeps, say).
struct ComputedSlot {
    int32_t* slot;
    const MODULE_VAR* source;
    int32_t (*compute)(const MODULE_VAR* source, int32_t current);
};

// The module's one gauge: its header, the first-draw flag in the word right
// after it, the chain root word, and what the service routine works on.
struct GaugeRegistration {
    GaugeHeader header;
    int32_t first_draw_flag;
    ElementHeader* chain_root;
    std::span<MODULE_VAR> module_vars;
    std::span<const ComputedSlot> computed_slots;
};
static_assert(offsetof(GaugeRegistration, first_draw_flag) == sizeof(GaugeHeader));

// Defined by each gauge file's registration line.
extern GaugeRegistration gauge;

// Framework data shared by every element and tooltip of the module.
extern FailureRecord empty_failure_list[1];
extern const TooltipArguments no_tooltip_arguments;

// The standard slot of every powered gauge: token 769 truncated toward zero.
extern int32_t power_flag;

void GAUGE_CALL standard_service_routine(GaugeHeader* header, int32_t phase, uint32_t extra);

// ---- computed slots -------------------------------------------------------

int32_t truncated(const MODULE_VAR* source, int32_t current);

constexpr ComputedSlot power_flag_from(const MODULE_VAR& electrical_power) {
    return {&power_flag, &electrical_power, truncated};
}

// ---- registration ---------------------------------------------------------

constexpr GaugeRegistration registration(const char* name, StaticImageElement& background,
                                         std::span<MouseArea> mouse_areas,
                                         std::span<MODULE_VAR> module_vars = {},
                                         std::span<const ComputedSlot> computed_slots = {}) {
    GaugeRegistration r{};
    r.header.version = GAUGE_HEADER_VERSION;
    r.header.name = name;
    r.header.chain_root = &gauge.chain_root;
    r.header.default_width_mm = GAUGE_DEFAULT_WIDTH_MM;
    r.header.mouse_areas = mouse_areas.data();
    r.header.service = standard_service_routine;
    r.chain_root = &background.header;
    r.module_vars = module_vars;
    r.computed_slots = computed_slots;
    return r;
}

// ---- elements -------------------------------------------------------------

// The header every element record starts with, whatever its kind.
constexpr ElementHeader& header_of(ElementHeader& header) { return header; }
constexpr ElementHeader& header_of(StaticImageElement& element) { return element.header; }
template <class Element>
    requires requires(Element& e) { e.head.header; }
constexpr ElementHeader& header_of(Element& element) {
    return element.head.header;
}

// The next list that leads to the following element of the chain.
template <class Element> constexpr NextList next(Element& following) {
    return {{&header_of(following), nullptr}};
}

// Whether a table's rows name the listed constants one for one, in order: it
// ties a chain built from a table to the list its artwork shares.
template <class Row, std::size_t N, class Item, std::size_t M>
constexpr bool in_order(const Row (&rows)[N], const Item* Row::*member, const Item* const (&items)[M]) {
    if (N != M) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].*member != items[i]) return false;
    return true;
}

constexpr ElementHeader element_header(ElementKind kind, int32_t bitmap, Point position,
                                       Point offset, NextList* next_list) {
    ElementHeader h{};
    h.kind = kind;
    h.bitmap = bitmap;
    h.x = position.x;
    h.y = position.y;
    h.offset_x = offset.x;
    h.offset_y = offset.y;
    h.gauge = &gauge.header;
    h.next = next_list;
    h.failures = empty_failure_list;
    h.image_flags = IMAGE_FLAGS_AT_LOAD;
    return h;
}

constexpr SourcedHeader sourced_header(ElementKind kind, int32_t bitmap, Point position,
                                       Point offset, NextList* next_list) {
    return {element_header(kind, bitmap, position, offset, next_list), {}};
}

constexpr StaticImageElement static_image(int32_t bitmap, Point position,
                                          NextList* next_list = nullptr) {
    return {element_header(ELEMENT_STATIC_IMAGE, bitmap, position, {0, 0}, next_list), {}};
}

// A needle turned through its own nonlinearity table (the host writes into
// the entries, so the table is the module's static data, not a constant).
template <std::size_t N>
constexpr NeedleElement needle(int32_t bitmap, Point position, Point pivot,
                               std::span<NonlinearityEntry, N> table, UpdateCallback update,
                               NextList* next_list = nullptr) {
    static_assert(N == 2 || N == 3, "a needle table has two or three entries");
    NeedleElement e{};
    e.head = sourced_header(ELEMENT_NEEDLE, bitmap, position, pivot, next_list);
    e.table = table.data();
    e.table_entries = N;
    e.update = update;
    return e;
}

template <std::size_t N>
constexpr NeedleElement needle(int32_t bitmap, Point position, Point pivot,
                               NonlinearityEntry (&table)[N], UpdateCallback update,
                               NextList* next_list = nullptr) {
    return needle(bitmap, position, pivot, std::span<NonlinearityEntry, N>(table), update, next_list);
}

template <std::size_t N>
constexpr NeedleElement needle(int32_t bitmap, Point position, Point pivot,
                               std::array<NonlinearityEntry, N>& table, UpdateCallback update,
                               NextList* next_list = nullptr) {
    return needle(bitmap, position, pivot, std::span<NonlinearityEntry, N>(table), update, next_list);
}

// A module's own copy of a constant nonlinearity table, for its needles.
template <const auto& entries>
inline constinit std::array<NonlinearityEntry, std::size(entries)> table_copy = [] {
    std::array<NonlinearityEntry, std::size(entries)> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = entries[i];
    return table;
}();

inline constexpr char TEXT_FONT_FACE[] = "Quartz";
inline constexpr uint32_t TEXT_FONT_WEIGHT = 400;
inline constexpr uint32_t TEXT_CHARACTER_SET = 1;
inline constexpr uint32_t TEXT_FLAGS = 0x4240;

constexpr StringElement text(Point position, Size box, uint32_t colour, UpdateCallback update,
                             NextList* next_list = nullptr) {
    StringElement e{};
    e.head = sourced_header(ELEMENT_STRING, -1, position, {0, 0}, next_list);
    e.box_width = box.width;
    e.box_height = box.height;
    e.text_colour = colour;
    for (std::size_t i = 0; i < sizeof TEXT_FONT_FACE; ++i) e.font_face[i] = TEXT_FONT_FACE[i];
    e.font_weight = TEXT_FONT_WEIGHT;
    e.character_set = TEXT_CHARACTER_SET;
    e.text_flags = TEXT_FLAGS;
    e.update = update;
    return e;
}

constexpr SliderElement slider(int32_t bitmap, Point position, double x_scale, double y_scale,
                               UpdateCallback update_x, UpdateCallback update_y,
                               NextList* next_list = nullptr) {
    SliderElement e{};
    e.head = sourced_header(ELEMENT_SLIDER, bitmap, position, {0, 0}, next_list);
    e.x_scale = x_scale;
    e.y_scale = y_scale;
    e.update_x = update_x;
    e.update_y = update_y;
    return e;
}

// An icon whose value names its frame directly (switch mode 3).
inline constexpr uint32_t ICON_SWITCH_FRAME = 3;

constexpr IconElement icon(int32_t bitmap, Point position, uint32_t frames, UpdateCallback update,
                           NextList* next_list = nullptr) {
    IconElement e{};
    e.head = sourced_header(ELEMENT_ICON, bitmap, position, {0, 0}, next_list);
    e.switch_mode = ICON_SWITCH_FRAME;
    e.frame_count = frames;
    e.update = update;
    return e;
}

struct Range {
    double first;
    double second;
};

constexpr MovingImageElement moving_image(int32_t bitmap, Point position, Range y_range,
                                          UpdateCallback update_x, UpdateCallback update_y,
                                          NextList* next_list = nullptr) {
    MovingImageElement e{};
    e.head = sourced_header(ELEMENT_MOVING_IMAGE, bitmap, position, {0, 0}, next_list);
    e.y_range[0] = y_range.first;
    e.y_range[1] = y_range.second;
    e.update_x = update_x;
    e.update_y = update_y;
    return e;
}

constexpr SpriteElement sprite(int32_t bitmap, Point position, Point texture_centre, double y_scale,
                               double rotation_scale, UpdateCallback update_x,
                               UpdateCallback update_y, UpdateCallback update_rotation,
                               NextList* next_list = nullptr) {
    SpriteElement e{};
    e.head = sourced_header(ELEMENT_SPRITE, bitmap, position, texture_centre, next_list);
    e.x_scale = 0.0;
    e.y_scale = y_scale;
    e.rotation_scale = rotation_scale;
    e.texture_scale_x = 1.0f;
    e.texture_scale_y = 1.0f;
    e.update_x = update_x;
    e.update_y = update_y;
    e.update_rotation = update_rotation;
    return e;
}

// ---- rules beside records ---------------------------------------------------

// An element record followed by the rule its callbacks read. The host reads
// only the record; a callback reaches the rule from the element header it is
// given through rule_of. A rule names the kind of record it sits beside as
// Rule::Record.
template <class Record, class Rule>
struct Ruled {
    Record record;
    Rule rule;
};

template <class Record, class Rule> constexpr bool ruled_layout_holds() {
    using Pair = Ruled<Record, Rule>;
    static_assert(std::is_standard_layout_v<Pair>, "a ruled record is plain data");
    static_assert(offsetof(Pair, record) == 0, "the record comes first: its header is the pair's address");
    static_assert(std::is_same_v<typename Rule::Record, Record>, "the rule sits beside its own kind of record");
    return true;
}

template <class Record, class Rule> constexpr Ruled<Record, Rule> ruled(Record record, Rule rule) {
    static_assert(ruled_layout_holds<Record, Rule>());
    return {record, rule};
}

template <class Record, class Rule> constexpr ElementHeader& header_of(Ruled<Record, Rule>& element) {
    return header_of(element.record);
}

// The rule beside the record whose header the host passed to a callback.
template <class Rule> const Rule& rule_of(const ElementHeader* element) {
    using Pair = Ruled<typename Rule::Record, Rule>;
    static_assert(ruled_layout_holds<typename Rule::Record, Rule>());
    return reinterpret_cast<const Pair*>(element)->rule;
}

// ---- chains of elements of any kinds ------------------------------------------

// The elements of a chain, of any kinds, in drawing order: each with the next
// list that leads to the following one. A gauge lists its records once,
//     constexpr auto ELEMENTS = in_drawing_order(static_image(...), needle(...), ...);
//     constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);
// and linked ties each record to the next; the last leads nowhere. Among the
// records may stand runs made from a table, one record per row
// (one_per_row(LIGHTS, light_of)), so no row names a next list.
template <class... Elements> struct ElementChain;

template <class Last> struct ElementChain<Last> {
    Last element;
};

template <class First, class... Rest> struct ElementChain<First, Rest...> {
    First element;
    NextList next;
    ElementChain<Rest...> rest;
};

// Records made from the rows of a table, in the rows' order, for in_drawing_order.
template <class... Records> struct RecordRun {
    std::tuple<Records...> records;
};

template <class Row, std::size_t N, class Make> constexpr auto one_per_row(const Row (&rows)[N], Make make) {
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
        return RecordRun<decltype(make(rows[i]))...>{{make(rows[i])...}};
    }(std::make_index_sequence<N>{});
}

// One record, or a run of them, as the records it stands for.
template <class Record> constexpr std::tuple<Record> records_of(const Record& record) { return {record}; }
template <class... Records> constexpr std::tuple<Records...> records_of(const RecordRun<Records...>& run) {
    return run.records;
}

template <class Last> constexpr ElementChain<Last> chained(Last last) { return {last}; }

template <class First, class Second, class... Rest>
constexpr ElementChain<First, Second, Rest...> chained(First first, Second second, Rest... rest) {
    return {first, {}, chained(second, rest...)};
}

// The records in drawing order, not yet tied to one another.
template <class... Parts> constexpr auto in_drawing_order(Parts... parts) {
    return std::apply([](auto... records) { return chained(records...); }, std::tuple_cat(records_of(parts)...));
}

template <const auto& elements> using ChainOf = std::remove_cvref_t<decltype(elements)>;

// The records at their place in the chain (self), each leading to the next.
template <class Last> constexpr ElementChain<Last> linked(ElementChain<Last>&, const ElementChain<Last>& records) {
    ElementChain<Last> chain = records;
    header_of(chain.element).next = nullptr;
    return chain;
}

template <class First, class Second, class... Rest>
constexpr ElementChain<First, Second, Rest...> linked(ElementChain<First, Second, Rest...>& self,
                                                      const ElementChain<First, Second, Rest...>& records) {
    ElementChain<First, Second, Rest...> chain{records.element, next(self.rest.element),
                                               linked(self.rest, records.rest)};
    header_of(chain.element).next = &self.next;
    return chain;
}

// The element with its own source variable naming a token, which the host
// refreshes before calling the element's callbacks.
template <class Element> constexpr Element with_source(Element element, uint32_t token) {
    element.head.source.id = token;
    return element;
}

// ---- mouse areas ----------------------------------------------------------

constexpr MouseArea mouse_record(MouseAreaType type) {
    MouseArea m{};
    m.type = type;
    m.cursor = CURSOR_NONE;
    return m;
}

constexpr MouseArea parent_area() { return mouse_record(MOUSE_PARENT); }
constexpr MouseArea end_of_parent() { return mouse_record(MOUSE_END_OF_PARENT); }
constexpr MouseArea end_of_list() { return mouse_record(MOUSE_END_OF_LIST); }

constexpr MouseArea tooltip(const char* text) {
    MouseArea m = mouse_record(MOUSE_TOOLTIP);
    m.target.text = text;
    m.arguments = &no_tooltip_arguments;
    return m;
}

// The mouse areas of a gauge that shows its tooltip while the pointer is over
// it: the parent area, the tooltip, the child areas in order (none: the gauge
// reacts to no mouse event), the ends of the parent and of the list.
template <std::size_t N = 0>
constexpr std::array<MouseArea, N + 4> with_tooltip(const char* text, const std::array<MouseArea, N>& children = {}) {
    std::array<MouseArea, N + 4> areas{parent_area(), tooltip(text)};
    for (std::size_t i = 0; i < N; ++i) areas[2 + i] = children[i];
    areas[N + 2] = end_of_parent();
    areas[N + 3] = end_of_list();
    return areas;
}

constexpr std::array<MouseArea, 4> tooltip_only(const char* text) { return with_tooltip(text); }

constexpr MouseArea child_area(Box box, int32_t cursor, uint32_t flags, MouseCallback callback) {
    MouseArea m = mouse_record(MOUSE_CHILD);
    m.x = box.x;
    m.y = box.y;
    m.width = box.width;
    m.height = box.height;
    m.cursor = cursor;
    m.flags = flags;
    m.target.callback = callback;
    return m;
}

// One child area for each row of a constant table, in the rows' order:
// area_of.operator()<i>() makes row i's, so that the row's key event or slot
// can be a constant of the area's own callback.
template <const auto& rows, class AreaOf> constexpr auto one_area_per_row(AreaOf area_of) {
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
        return std::array<MouseArea, sizeof...(i)>{area_of.template operator()<i>()...};
    }(std::make_index_sequence<std::size(rows)>{});
}

// ---- for update and mouse callbacks ---------------------------------------

// A module variable read as a flag: "exactly 1" and "exactly 0" are what a
// legend or a marker tests, so a value between is neither.
inline bool is_1(const MODULE_VAR& var) { return var.value == 1.0; }
inline bool is_0(const MODULE_VAR& var) { return var.value == 0.0; }

// An element's value straight from one module variable:
// `value_of<module_vars[PITCH]>`.
template <const MODULE_VAR& var> double value_of(ElementHeader*) { return var.value; }

// Sets the hidden flag when the element is not to be drawn, clears it otherwise.
inline void show_when(ElementHeader* element, bool shown) {
    if (shown)
        element->image_flags &= ~IMAGE_HIDDEN;
    else
        element->image_flags |= IMAGE_HIDDEN;
}

inline void set_bright(ElementHeader* element) { element->image_flags |= IMAGE_BRIGHT; }

// The value of the element's own source variable (every kind but the static image).
inline double own_source_value(ElementHeader* element) {
    return reinterpret_cast<SourcedHeader*>(element)->source.value;
}

// Writes a string element's text: value narrowed to single precision, then
// formatted, never more than the host's buffer.
inline void write_text(ElementHeader* element, const char* format, double value) {
    write_text(reinterpret_cast<StringElement*>(element)->text_buffer, format, value);
}

// Sends a key event through the host table; no call while the host has not
// written ImportTable.
void send_key_event(uint32_t event_id, uint32_t value);

// A mouse callback that sends one key event with the value 0; the areas of a
// gauge differ only in the event they name.
template <uint32_t EventId> int32_t GAUGE_CALL send_key_event_area(MousePosition*, uint32_t) {
    send_key_event(EventId, 0);
    return 0;
}

// A child area that sends one key event with the value 0 at each click, or at
// each repeat while held where its flags say so.
struct KeyEventArea {
    Box box;
    int32_t cursor;
    uint32_t flags;
    uint32_t event;
};

// The child areas of a table of key-event areas, in its order.
template <const auto& areas> constexpr auto key_event_areas() {
    return one_area_per_row<areas>([]<std::size_t i> {
        return child_area(areas[i].box, areas[i].cursor, areas[i].flags, send_key_event_area<areas[i].event>);
    });
}
