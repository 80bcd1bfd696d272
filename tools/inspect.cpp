/*
 * Turns the bytes of a PE file into a report tree and two lists: errors for parts that could not
 * be read, problems for values that were read but break a layout rule. inspect builds the image
 * and read_everything goes through its parts, most of them under attempt, so that a FileError ends
 * one part and not the rest. Exports come first, because the Linkage and ImportTable parts find
 * their addresses there. Linkage leads to the gauge header, and that to the element chain and the
 * mouse areas. The walks fill the report as they go, so what came before a fault stays.
 */
#include "tools/inspect.h"

#include <algorithm>
#include <functional>
#include <set>

#include "host/element_kinds.h"
#include "pe/pe_image.h"
#include "tools/version_info.h"

namespace gau {

// The image reader's names, used throughout.
using pe::Export, pe::FILE_CHARACTERISTIC_DLL, pe::FileError, pe::Import, pe::PeImage, pe::RESOURCE_TYPE_BITMAP,
    pe::RESOURCE_TYPE_VERSION, pe::Resource, pe::Section, pe::hex, pe::read_f32, pe::read_f64, pe::read_i32,
    pe::read_u16, pe::read_u32;

namespace {

using namespace record_layout;

// Bounds of the walks through the records.
constexpr uint32_t MAX_ELEMENTS = 1024;
// The ending record counts too, so at most 63 failure records can come before it.
constexpr uint32_t MAX_FAILURE_RECORDS = 64;
// Checked before the table is read, so a damaged count cannot ask for a huge block.
constexpr uint32_t MAX_TABLE_ENTRIES = 64;
// The end-of-list record is one of these.
constexpr uint32_t MAX_MOUSE_AREAS = 256;
constexpr uint32_t MAX_TEXT_LENGTH = 1024;

using Bytes = std::vector<uint8_t>;

// What the walks share: the image and the list of rule breaks.
struct Reader {
    const PeImage& image;
    // A reference, so even the const Reader that the walks pass around can add to the list. Both
    // referenced objects must outlive the Reader.
    std::vector<std::string>& problems;

    // Takes an absolute address, as the records store them, and converts it to an image-relative
    // one for the read. A caller that starts from an image-relative address must add the image
    // base first.
    Bytes record(uint32_t address, uint32_t bytes, const std::string& what) const {
        return image.read(image.rva_of(address, what), bytes, what);
    }
    uint32_t word(uint32_t address, const std::string& what) const { return read_u32(record(address, 4, what), 0); }
    std::string text(uint32_t address, const std::string& what) const {
        return image.c_string(image.rva_of(address, what), MAX_TEXT_LENGTH, what);
    }
};

// Marked informational, so that compare does not report an address which the expectations leave
// out.
Value address_value(uint32_t address) { return Value::text(hex(address)).informational(); }

// The field's value as shown; a callback as present or not, checked to be code.
Value field_value(const Reader& r, const Bytes& bytes, const FieldLayout& f, const std::string& what) {
    switch (f.type) {
    case Field::U32: return Value::integer(read_u32(bytes, f.offset));
    case Field::I32: return Value::integer(read_i32(bytes, f.offset));
    case Field::F64: return Value::real(read_f64(bytes, f.offset));
    case Field::F32: return Value::real(read_f32(bytes, f.offset));
    // A fixed field of 32 bytes that must hold a NUL and only zeros after it. For "Arial" the NUL
    // is at byte 5, and bytes 5 to 31 must be 0. With no NUL, all 32 bytes become the text and a
    // problem is added.
    case Field::Font: {
        const auto first = bytes.begin() + f.offset;
        const auto last = first + 32;
        const auto nul = std::find(first, last, 0);
        if (nul == last) r.problems.push_back(what + ": " + f.name + " has no NUL");
        else if (std::any_of(nul, last, [](uint8_t b) { return b != 0; }))
            r.problems.push_back(what + ": " + f.name + " is not NUL-padded");
        return Value::text(std::string(first, nul));
    }
    // Address 0 means no callback and is no problem. An address outside the code is reported but
    // still shown as true, since the field is set.
    case Field::Callback: {
        const uint32_t address = read_u32(bytes, f.offset);
        if (address && !r.image.is_code_address(address))
            r.problems.push_back(what + ": " + f.name + " " + hex(address) + " does not point at code");
        return Value::boolean(address != 0);
    }
    case Field::AreaType: {
        const uint32_t type = read_u32(bytes, f.offset);
        // The bound is tested before the name table is indexed. An unknown type is kept as text
        // with its number, so the walk can go on.
        if (type < std::size(MOUSE_AREA_TYPES)) return Value::text(MOUSE_AREA_TYPES[type]);
        r.problems.push_back(what + ": unknown type " + std::to_string(type));
        return Value::text("unknown " + std::to_string(type));
    }
    // add_fields filters these two out before it calls here; the null is for completeness of the
    // switch.
    case Field::Link:
    case Field::HostWord: break;
    }
    return Value::null();
}

// Adds every shown field of a table to out; a word the host writes must be 0.
void add_fields(const Reader& r, Value& out, const Bytes& bytes, std::span<const FieldLayout> fields,
                const std::string& what) {
    for (const FieldLayout& f : fields) {
        // A host word is tested but not shown; a link is neither tested nor shown here.
        if (f.type == Field::HostWord && read_u32(bytes, f.offset))
            r.problems.push_back(what + ": " + f.name + ", the host's to write, is not 0");
        if (f.type != Field::Link && f.type != Field::HostWord) out.add(f.name, field_value(r, bytes, f, what));
    }
}

// The word of a record at the named field of its layout.
uint32_t word_at(const Bytes& bytes, const RecordLayout& layout, std::string_view field) {
    return read_u32(bytes, offset_of(layout, field));
}

// Reports the runs of non-zero bytes that no table lists.
void check_unlisted_zero(const Reader& r, const Bytes& bytes,
                         std::initializer_list<std::span<const FieldLayout>> tables, const std::string& what) {
    // One flag for each byte of the record. The fields of all the tables are marked in it before
    // the scan, because an element is described by two tables that share the same bytes.
    std::vector<bool> listed(bytes.size(), false);
    for (auto table : tables)
        for (const FieldLayout& f : table)
            for (uint32_t i = 0; i < field_bytes(f.type) && f.offset + i < bytes.size(); ++i) listed[f.offset + i] = true;
    for (size_t i = 0; i < bytes.size();) {
        // A zero or listed byte ends a run. If the unlisted bytes 8 to 11 hold 01 02 00 03 and
        // byte 12 is listed, the reports are 8 to 9 and 11 to 11.
        if (listed[i] || bytes[i] == 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < bytes.size() && !listed[end] && bytes[end] != 0) ++end;
        r.problems.push_back(what + ": unlisted bytes " + std::to_string(i) + " to " + std::to_string(end - 1) +
                             " are not 0");
        // end is at least i + 1, since byte i itself passed the test, so the scan moves forward.
        i = end;
    }
}

// Failure records before the ending one (first word 0, the rest 0 too).
Value failure_list(const Reader& r, uint32_t address, const std::string& what) {
    // A missing list is a problem and not an error: the count becomes null and the element chain
    // is still followed.
    if (!address) {
        r.problems.push_back(what + ": no failure list");
        return Value::null();
    }
    for (uint32_t i = 0; i < MAX_FAILURE_RECORDS; ++i) {
        // Records are read one at a time, so nothing after the ending record has to be readable.
        const Bytes record = r.record(address + i * FAILURE_RECORD_BYTES, FAILURE_RECORD_BYTES, what + " failure list");
        if (read_u32(record, 0) == 0) {
            if (read_u32(record, 4) || read_u32(record, 8))
                r.problems.push_back(what + ": failure list's end record is not all 0");
            // The index of the ending record is the number of records before it: an end at index 2
            // gives 2, and an end at once gives 0.
            return Value::integer(i);
        }
    }
    // This leaves the whole chain walk, not just this element, because read_chain runs under a
    // single attempt.
    throw FileError(what + ": failure list has no end within " + std::to_string(MAX_FAILURE_RECORDS) + " records");
}

// The needle's nonlinearity table: screen point and value of each entry.
Value needle_table(const Reader& r, const Bytes& bytes, const std::string& what) {
    const uint32_t address = word_at(bytes, NEEDLE, "table");
    const uint32_t entries = word_at(bytes, NEEDLE, "table_entries");
    Value table = Value::array();
    // The order of the checks matters: the count is bounded before it is multiplied into a size,
    // and an empty table returns before its address is looked at, so address 0 is a fault only
    // when there are entries.
    if (entries > MAX_TABLE_ENTRIES) throw FileError(what + ": " + std::to_string(entries) + " table entries");
    if (!entries) return table;
    if (!address) throw FileError(what + ": table of " + std::to_string(entries) + " entries at address 0");
    const Bytes data = r.record(address, entries * TABLE_ENTRY.bytes, what + " nonlinearity table");
    for (uint32_t i = 0; i < entries; ++i) {
        // Each entry is copied out so that the layout's offsets, which count from the start of an
        // entry, apply unchanged.
        const Bytes one(data.begin() + i * TABLE_ENTRY.bytes, data.begin() + (i + 1) * TABLE_ENTRY.bytes);
        Value& entry = table.push(Value::object());
        entry.add("x", Value::integer(read_i32(one, offset_of(TABLE_ENTRY, "x"))));
        entry.add("y", Value::integer(read_i32(one, offset_of(TABLE_ENTRY, "y"))));
        entry.add("value", Value::real(read_f64(one, offset_of(TABLE_ENTRY, "value"))));
        const uint32_t angle = offset_of(TABLE_ENTRY, "angle");
        // The field's eight bytes are tested as two raw words, so a single set bit is enough to be
        // reported.
        if (read_u32(one, angle) || read_u32(one, angle + 4))
            r.problems.push_back(what + ": table entry " + std::to_string(i) + " has a non-zero angle field");
    }
    return table;
}

// One element record: its fields by kind, failure list and needle table.
// Returns the address of its next list (0 at the last element).
uint32_t read_element(const Reader& r, uint32_t address, uint32_t gauge_header, Value& elements) {
    // Numbered from 1; the size is taken before this element is pushed.
    const std::string what = "element " + std::to_string(elements.items().size() + 1) + " at " + hex(address);
    // The first word is read alone because it selects the layout, and only the layout tells how
    // long the record is. An unknown kind therefore ends the walk.
    const ElementKindInfo* kind = element_kind(r.word(address, what));
    if (!kind) throw FileError(what + ": unknown kind " + std::to_string(r.word(address, what)));
    const RecordLayout& layout = *kind->layout;
    const Bytes bytes = r.record(address, layout.bytes, what);
    const std::string named = what + " (" + layout.name + ")";

    // Pushed before its fields are read, so a fault in the needle table or the failure list leaves
    // a partly filled element in the report.
    Value& element = elements.push(Value::object());
    element.add("address", address_value(address));
    element.add("kind", Value::text(layout.name));
    // The common header and the kind's own fields both use offsets from the start of the same
    // record.
    add_fields(r, element, bytes, ELEMENT_HEADER.fields, named);
    add_fields(r, element, bytes, layout.fields, named);
    if (kind->kind == ELEMENT_NEEDLE) element.add("table", needle_table(r, bytes, named));
    // Each element must point back to the gauge header that the chain was reached from. A mismatch
    // is only reported, since the walk does not depend on this word.
    const uint32_t gauge = word_at(bytes, ELEMENT_HEADER, "gauge");
    if (gauge != gauge_header)
        r.problems.push_back(named + ": gauge header address " + hex(gauge) + ", not " + hex(gauge_header));
    element.add("failure_records", failure_list(r, word_at(bytes, ELEMENT_HEADER, "failures"), named));
    check_unlisted_zero(r, bytes, {ELEMENT_HEADER.fields, layout.fields}, named);
    return word_at(bytes, ELEMENT_HEADER, "next");
}

// The chain from the root word through the next lists, bounded and
// checked for loops. Elements read before a fault stay in the report.
void read_chain(const Reader& r, uint32_t chain_root, uint32_t gauge_header, Value& elements) {
    // chain_root is the address of a word that holds the first element's address. If that word is
    // 0, the chain is empty and no problem is added.
    uint32_t address = r.word(chain_root, "chain root word");
    std::set<uint32_t> visited;
    while (address) {
        if (visited.size() == MAX_ELEMENTS)
            throw FileError("element chain longer than " + std::to_string(MAX_ELEMENTS));
        // The address is recorded before the element is read, so a chain A, B, A stops at the
        // second A without listing it twice.
        if (!visited.insert(address).second)
            throw FileError("element chain loops back to the element at " + hex(address));
        const uint32_t next_list = read_element(r, address, gauge_header, elements);
        // The regular end of the chain: the last element has no next list.
        if (!next_list) break;
        const Bytes next = r.record(next_list, NEXT_LIST_BYTES, "next list at " + hex(next_list));
        if (read_u32(next, 4)) r.problems.push_back("next list at " + hex(next_list) + ": second word is not 0");
        address = read_u32(next, 0);
        // An address of 0 also ends the loop, but here it is a problem, because a chain should end
        // by naming no next list at all.
        if (!address) r.problems.push_back("next list at " + hex(next_list) + " names no element");
    }
}

// The mouse area records up to and including the end-of-list record.
void read_mouse_areas(const Reader& r, uint32_t list, Value& areas) {
    for (uint32_t i = 0; i < MAX_MOUSE_AREAS; ++i) {
        // The records lie back to back, so the address follows from the index and no links are
        // followed.
        const uint32_t address = list + i * MOUSE_AREA.bytes;
        const std::string what = "mouse area " + std::to_string(i + 1) + " at " + hex(address);
        const Bytes bytes = r.record(address, MOUSE_AREA.bytes, what);
        Value& area = areas.push(Value::object());
        add_fields(r, area, bytes, MOUSE_AREA.fields, what);
        const uint32_t type = word_at(bytes, MOUSE_AREA, "type");
        const uint32_t target = word_at(bytes, MOUSE_AREA, "target");
        const uint32_t arguments = word_at(bytes, MOUSE_AREA, "arguments");
        // The type decides how target and arguments are read. For a tooltip, target is the address
        // of a text, or 0 for null. Arguments at address 0 show as none; otherwise the word found
        // there makes them present if non-zero and empty if zero.
        if (type == MOUSE_TOOLTIP) {
            area.add("text", target ? Value::text(r.text(target, what + " tooltip text")) : Value::null());
            area.add("arguments", Value::text(!arguments ? "none"
                                              : r.word(arguments, what + " tooltip arguments") ? "present"
                                                                                                : "empty"));
        } else if (type == MOUSE_CHILD) {
            // Here target is the address of code, so a layout made on the spot sends the same word
            // through the callback check of field_value.
            area.add("callback", field_value(r, bytes, {"callback", offset_of(MOUSE_AREA, "target"), Field::Callback}, what));
            area.add("arguments", Value::integer(arguments));
        } else {
            area.add("target", Value::integer(target));
            area.add("arguments", Value::integer(arguments));
        }
        // Tested after the area was added, so the end record is part of the report and its fields
        // are checked like the others.
        if (type == MOUSE_END_OF_LIST) return;
    }
    throw FileError("mouse area list has no end record within " + std::to_string(MAX_MOUSE_AREAS) + " records");
}

// Runs one part of the reading; a fault there is recorded and the rest goes on.
void attempt(Inspection& out, const std::function<void()>& part) {
    // Only FileError is caught here; running out of memory passes through to inspect and ends the
    // whole reading. Anything the part added to the report before the fault stays.
    try {
        part();
    } catch (const FileError& e) {
        out.errors.push_back(e.what());
    }
}

// Linkage, the gauge header it lists, the chain and the mouse areas.
void read_gauge(Inspection& out, const Reader& r, uint32_t linkage_rva) {
    // Made absolute, because Reader takes absolute addresses.
    const uint32_t linkage_address = r.image.image_base() + linkage_rva;
    const Bytes linkage = r.record(linkage_address, LINKAGE.bytes, "Linkage");
    Value& l = out.report.add("linkage", Value::object());
    l.add("address", address_value(linkage_address));
    add_fields(r, l, linkage, LINKAGE.fields, "Linkage");

    const uint32_t header_address = word_at(linkage, LINKAGE, "gauge_header");
    // Nothing further can be found without the header, so this ends the gauge part and leaves only
    // linkage in the report.
    if (!header_address) throw FileError("Linkage lists no gauge header");
    const Bytes header = r.record(header_address, GAUGE_HEADER.bytes, "gauge header");
    Value& g = out.report.add("gauge", Value::object());
    g.add("address", address_value(header_address));
    // The name has its own attempt: if its text cannot be read, the name is left out and the
    // header's fields, elements and mouse areas still follow.
    attempt(out, [&] { g.add("name", Value::text(r.text(word_at(header, GAUGE_HEADER, "name"), "gauge name"))); });
    add_fields(r, g, header, GAUGE_HEADER.fields, "gauge header");
    check_unlisted_zero(r, header, {GAUGE_HEADER.fields}, "gauge header");
    attempt(out, [&] {
        // This word lies directly after the header and not in it, so it needs a read of its own.
        g.add("first_draw_flag", Value::integer(r.word(header_address + GAUGE_HEADER.bytes, "first-draw flag")));
    });

    // Added outside the attempt, so the report has an elements array even if the walk fails at its
    // first step. The same holds for mouse_areas.
    Value& elements = out.report.add("elements", Value::array());
    attempt(out, [&] { read_chain(r, word_at(header, GAUGE_HEADER, "chain_root"), header_address, elements); });
    Value& areas = out.report.add("mouse_areas", Value::array());
    attempt(out, [&] {
        const uint32_t list = word_at(header, GAUGE_HEADER, "mouse_areas");
        if (!list) throw FileError("gauge header names no mouse area list");
        read_mouse_areas(r, list, areas);
    });
}

Value pe_summary(const PeImage& image) {
    Value pe = Value::object();
    pe.add("machine", Value::integer(image.machine()));
    pe.add("format", Value::text("PE32"));
    pe.add("dll", Value::boolean(image.characteristics() & FILE_CHARACTERISTIC_DLL));
    pe.add("timestamp", Value::integer(image.timestamp()));
    pe.add("image_base", address_value(image.image_base()));
    pe.add("entry_point", address_value(image.entry_point()));
    Value& sections = pe.add("sections", Value::array()).informational();
    for (const Section& s : image.sections()) {
        Value& section = sections.push(Value::object());
        section.add("name", Value::text(s.name));
        section.add("virtual_address", Value::integer(s.virtual_address));
        section.add("virtual_size", Value::integer(s.virtual_size));
        section.add("raw_size", Value::integer(s.raw_size));
        section.add("characteristics", Value::integer(s.characteristics));
    }
    return pe;
}

// Imports sorted by DLL name, the order being the linker's choice.
Value import_list(const PeImage& image) {
    std::vector<Import> imports = image.imports();
    // A fixed order keeps positions in the list, and so the paths that expectations name,
    // independent of the order in the file.
    std::sort(imports.begin(), imports.end(), [](const Import& a, const Import& b) { return a.dll < b.dll; });
    Value list = Value::array();
    for (const Import& import : imports) {
        Value& entry = list.push(Value::object());
        entry.add("dll", Value::text(import.dll));
        Value& functions = entry.add("functions", Value::array()).informational();
        for (const std::string& f : import.functions) functions.push(Value::text(f));
    }
    return list;
}

// Id, size and depth of a bitmap from its BITMAPINFOHEADER; its data must
// hold the palette and the pixels that the header announces.
Value bitmap_entry(const Reader& r, const Resource& resource) {
    const std::string fault = r.image.bitmap_fault(resource);
    // 40 bytes is the size of a BITMAPINFOHEADER. Width is at offset 4, height at 8 and bit count
    // at 14; the height is signed because a negative one marks a top-down bitmap.
    const Bytes header = r.image.read(resource.rva, 40, "bitmap " + std::to_string(resource.id));
    Value bitmap = Value::object();
    bitmap.add("id", Value::integer(resource.id));
    bitmap.add("width", Value::integer(read_i32(header, 4)));
    bitmap.add("height", Value::integer(read_i32(header, 8)));
    bitmap.add("bits_per_pixel", Value::integer(read_u16(header, 14)));
    // Added only after the header was read. If that read throws, the bitmap gives one error and
    // not a problem as well.
    if (!fault.empty()) r.problems.push_back(fault);
    return bitmap;
}

void read_resources(Inspection& out, const Reader& r) {
    std::vector<Resource> resources = r.image.resources();
    Value& bitmaps = out.report.add("bitmaps", Value::array());
    for (const Resource& resource : resources)
        if (resource.type == RESOURCE_TYPE_BITMAP)
            attempt(out, [&] { bitmaps.push(bitmap_entry(r, resource)); });
    const auto version = std::find_if(resources.begin(), resources.end(),
                                      [](const Resource& x) { return x.type == RESOURCE_TYPE_VERSION; });
    // Thrown after the bitmaps were added, so they stay in the report.
    if (version == resources.end()) throw FileError("no version resource");
    // At most 65536 bytes are read, whatever size the resource claims: 70000 is cut to 65536.
    const uint32_t size = std::min<uint32_t>(version->size, 0x10000);
    const Bytes data = r.image.read(version->rva, size, "version resource");
    out.report.add("version", read_version_info(data, out.problems));
}

// The named export's address (image-relative), or a FileError.
uint32_t export_rva(const std::vector<Export>& exports, const std::string& name) {
    // The name must match exactly, and the first match wins.
    for (const Export& e : exports)
        if (e.name == name) return e.rva;
    throw FileError("no export named " + name);
}

void read_everything(Inspection& out, const PeImage& image) {
    const Reader r{image, out.problems};
    // Not under attempt: a FileError here would go to inspect and end the reading.
    out.report.add("pe", pe_summary(image));
    // A fault found by this check is recorded as an error, and the parts below are still read.
    attempt(out, [&] { image.check_loadable(); });
    // Declared outside the attempt because two later parts search it. If reading the exports
    // fails, it stays empty, and the Linkage and ImportTable parts each add an error of their own.
    std::vector<Export> exports;
    attempt(out, [&] {
        Value e = Value::object();
        e.add("dll_name", Value::text(image.export_dll_name()));
        exports = image.exports();
        Value& names = e.add("names", Value::array());
        for (const Export& x : exports) names.push(Value::text(x.name));
        // Added only when complete, so after a fault the report has no exports member at all.
        out.report.add("exports", std::move(e));
    });
    attempt(out, [&] { out.report.add("imports", import_list(image)); });
    attempt(out, [&] { read_gauge(out, r, export_rva(exports, "Linkage")); });
    attempt(out, [&] {
        const uint32_t address = image.image_base() + export_rva(exports, "ImportTable");
        const Bytes table = r.record(address, IMPORT_TABLE.bytes, "ImportTable");
        Value& t = out.report.add("import_table", Value::object());
        t.add("address", address_value(address));
        add_fields(r, t, table, IMPORT_TABLE.fields, "ImportTable");
    });
    attempt(out, [&] { read_resources(out, r); });
}

} // namespace

Inspection inspect(std::span<const uint8_t> file, const std::string& file_name) {
    Inspection out;
    out.report.add("file", Value::text(file_name)).informational();
    try {
        // If the image cannot be built, the report holds just the file name and the two lists.
        const PeImage image(file);
        read_everything(out, image);
    } catch (const FileError& e) {
        out.errors.push_back(e.what());
    } catch (const std::bad_alloc&) {
        out.errors.push_back("out of memory");
    }
    // The lists are copied last, when all parts have had their chance to add to them. They are
    // informational because compare takes them from the Inspection itself and would otherwise
    // report them twice.
    Value& problems = out.report.add("problems", Value::array()).informational();
    for (const std::string& p : out.problems) problems.push(Value::text(p));
    Value& errors = out.report.add("errors", Value::array()).informational();
    for (const std::string& e : out.errors) errors.push(Value::text(e));
    return out;
}

} // namespace gau
