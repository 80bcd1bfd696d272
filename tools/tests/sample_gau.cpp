/*
 * Builds a small PE32 module file in memory for the tests, with filler as its code and one data
 * section for the exports, imports, gauge records and resources. Each builder places its
 * structures in a growing Data buffer and links them by RVA, or by RVA plus image base inside the
 * gauge records. build() runs the builders, fills in the export addresses once the records have
 * their places, and makes the headers after that, because they need the final sizes. The RVAs kept
 * in SampleFile let a test overwrite a chosen field afterwards through put_u32() and put_u16().
 */
#include "tools/tests/sample_gau.h"

#include <bit>
#include <cstring>

namespace sample {

namespace {

// Sections start at multiples of 0x1000 in memory but of 0x200 in the file, so the two positions
// differ: RVA 0x2000 is file offset 0x400.
constexpr uint32_t TEXT_RVA = 0x1000;
constexpr uint32_t DATA_RVA = 0x2000;
constexpr uint32_t TEXT_FILE_OFFSET = 0x200;
constexpr uint32_t DATA_FILE_OFFSET = 0x400;
constexpr uint32_t FILE_ALIGNMENT = 0x200;
// Stands in every routine field that is set. It must lie inside .text, whose 0x20 bytes start at
// TEXT_RVA.
constexpr uint32_t CALLBACK = IMAGE_BASE + TEXT_RVA + 0x10;

using Bytes = std::vector<uint8_t>;

// Writes the low n bytes of value, lowest first, and grows the buffer when it is too short, so a
// call with at equal to b.size() appends. n is at most 8.
void put(Bytes& b, size_t at, uint64_t value, int n) {
    if (b.size() < at + n) b.resize(at + n);
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The data section as it is laid out: places records 4-aligned, writes them.
struct Data {
    Bytes bytes;

    // Returns an RVA and not a pointer, because a later call may move the buffer. New bytes are 0,
    // so callers write only the other fields, and end records need no code. With 77 bytes in use
    // the next record starts at 80, RVA 0x2050.
    uint32_t place(size_t n) {
        const uint32_t rva = DATA_RVA + static_cast<uint32_t>((bytes.size() + 3) & ~size_t{3});
        bytes.resize(rva - DATA_RVA + n);
        return rva;
    }
    void u16(uint32_t rva, uint16_t v) { put(bytes, rva - DATA_RVA, v, 2); }
    void u32(uint32_t rva, uint32_t v) { put(bytes, rva - DATA_RVA, v, 4); }
    void f64(uint32_t rva, double v) { put(bytes, rva - DATA_RVA, std::bit_cast<uint64_t>(v), 8); }
    void f32(uint32_t rva, float v) { put(bytes, rva - DATA_RVA, std::bit_cast<uint32_t>(v), 4); }
    // Does not grow the buffer as the writers above do: the space must have been placed first.
    void raw(uint32_t rva, const Bytes& b) { std::memcpy(&bytes[rva - DATA_RVA], b.data(), b.size()); }
    uint32_t text(const std::string& s) {
        const uint32_t rva = place(s.size() + 1);
        std::memcpy(&bytes[rva - DATA_RVA], s.c_str(), s.size() + 1);
        return rva;
    }
    uint32_t blob(const Bytes& b) {
        const uint32_t rva = place(b.size());
        raw(rva, b);
        return rva;
    }
};

// For links inside the gauge records, which hold absolute addresses; the PE directories hold RVAs.
uint32_t address(uint32_t rva) { return IMAGE_BASE + rva; }

// Widens each char to one 16-bit unit, which is correct for ASCII text only, and adds the closing
// 0.
void utf16(Bytes& b, const std::string& s) {
    for (char c : s) put(b, b.size(), static_cast<uint8_t>(c), 2);
    put(b, b.size(), 0, 2);
}

void pad4(Bytes& b) { b.resize((b.size() + 3) & ~size_t{3}); }

// A version block: length, value length, type, key, value, children.
Bytes version_block(const std::string& key, uint16_t type, const Bytes& value, uint16_t value_length,
                    const std::vector<Bytes>& children) {
    Bytes b(6, 0);
    utf16(b, key);
    // Padding is counted from the block's own start. This also aligns it within the resource,
    // since every child begins at a multiple of 4 in its parent.
    pad4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        pad4(b);
        b.insert(b.end(), child.begin(), child.end());
    }
    // The length is known only now, and leaves out the padding a parent adds before the next
    // child: the CompanyName block has length 42 and is followed by 2 uncounted bytes.
    put(b, 0, b.size(), 2);
    put(b, 2, value_length, 2);
    put(b, 4, type, 2);
    return b;
}

Bytes version_string(const std::string& key, const std::string& text) {
    Bytes value;
    utf16(value, text);
    // For text the value length counts 16-bit units, closing 0 included, and not bytes: 7 for
    // "Sample".
    return version_block(key, 1, value, static_cast<uint16_t>(text.size() + 1), {});
}

Bytes version_resource() {
    Bytes fixed(52, 0);
    put(fixed, 0, 0xFEEF04BD, 4);
    put(fixed, 4, 0x10000, 4);
    put(fixed, 8, 0x20003, 4);  // 2.3
    put(fixed, 12, 0x40005, 4); // .4.5
    put(fixed, 16, 0x10000, 4);
    put(fixed, 32, 0x10004, 4);
    put(fixed, 36, 1, 4);
    const Bytes table = version_block("040904b0", 1, {}, 0,
                                      {version_string("CompanyName", "none"),
                                       version_string("FileDescription", "Sample")});
    Bytes translation;
    // Language 0x0409 in the lower half, code page 0x04B0 in the upper, the same pair as in the
    // string table's key.
    put(translation, 0, 0x04B00409, 4);
    return version_block("VS_VERSION_INFO", 0, fixed, 52,
                         {version_block("StringFileInfo", 1, {}, 0, {table}),
                          version_block("VarFileInfo", 1, {}, 0,
                                        {version_block("Translation", 0, translation, 4, {})})});
}

Bytes bitmap(int32_t width, int32_t height, uint16_t depth) {
    Bytes b(40, 0);
    put(b, 0, 40, 4);
    put(b, 4, static_cast<uint32_t>(width), 4);
    put(b, 8, static_cast<uint32_t>(height), 4);
    put(b, 12, 1, 2);
    put(b, 14, depth, 2);
    const size_t palette = depth <= 8 ? 4u << depth : 0;
    // Rows are rounded up to 4 bytes: 3 pixels of 24 bits make 72 bits, stored as 96, so that
    // bitmap takes 40 + 12 = 52 bytes. The 4 by 2 bitmap of 8 bits has a palette of 256 four-byte
    // colours and takes 40 + 1024 + 8 = 1072.
    b.resize(40 + palette + (width * depth + 31) / 32 * 4 * height, 0x11);
    return b;
}

// Directory with id entries: each (id, target offset, subdirectory?).
struct DirectoryEntry {
    uint32_t id;
    // Counted from the start of the root directory; not an RVA.
    uint32_t target;
    bool subdirectory;
};

void resource_directory(Data& d, uint32_t rva, const std::vector<DirectoryEntry>& entries) {
    // Sets the count of id entries only; the count of named entries at 12 stays 0.
    d.u16(rva + 14, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        d.u32(rva + 16 + 8 * static_cast<uint32_t>(i), entries[i].id);
        d.u32(rva + 20 + 8 * static_cast<uint32_t>(i), entries[i].target | (entries[i].subdirectory ? 0x80000000u : 0));
    }
}

// Three-level tree: (type, id) -> language 1033 -> data.
uint32_t resources(Data& d, SampleFile& f) {
    struct Leaf {
        uint32_t type, id;
        Bytes data;
    };
    const Leaf leaves[] = {{2, 256, bitmap(4, 2, 8)}, {2, 512, bitmap(3, 1, 24)}, {16, 1, version_resource()}};
    // The directories and data entries are placed before any is written, because each directory
    // needs the offsets of those below it.
    const uint32_t root = d.place(16 + 8 * 2);
    const uint32_t bitmap_types = d.place(16 + 8 * 2);
    const uint32_t version_types = d.place(16 + 8);
    uint32_t languages[3], entries[3];
    for (int i = 0; i < 3; ++i) {
        languages[i] = d.place(16 + 8);
        entries[i] = d.place(16);
    }
    resource_directory(d, root, {{2, bitmap_types - root, true}, {16, version_types - root, true}});
    resource_directory(d, bitmap_types, {{256, languages[0] - root, true}, {512, languages[1] - root, true}});
    resource_directory(d, version_types, {{1, languages[2] - root, true}});
    for (int i = 0; i < 3; ++i) {
        resource_directory(d, languages[i], {{1033, entries[i] - root, false}});
        const uint32_t data = d.blob(leaves[i].data);
        if (leaves[i].type == 16) f.version_data = data;
        if (i == 0) f.bitmap_data_entry = entries[i];
        // Unlike the directory entries, a data entry gives the RVA of its data.
        d.u32(entries[i], data);
        d.u32(entries[i] + 4, static_cast<uint32_t>(leaves[i].data.size()));
    }
    return root;
}

uint32_t exports(Data& d) {
    const uint32_t directory = d.place(40);
    // Must directly follow the 40-byte directory: build() finds it at that distance and fills it
    // in after records() has run.
    const uint32_t functions = d.place(8);
    const uint32_t names = d.place(8);
    const uint32_t ordinals = d.place(4);
    d.u32(directory + 12, d.text("Sample_Gauge.gau"));
    d.u32(directory + 16, 1);
    d.u32(directory + 20, 2);
    d.u32(directory + 24, 2);
    d.u32(directory + 28, functions);
    d.u32(directory + 32, names);
    d.u32(directory + 36, ordinals);
    d.u32(names, d.text("ImportTable"));
    d.u32(names + 4, d.text("Linkage"));
    // Indexes into functions, without the ordinal base of 1 added.
    d.u16(ordinals, 0);
    d.u16(ordinals + 2, 1);
    return directory;
}

// Functions named in the address table too, as a bound-free image has them.
uint32_t imports(Data& d) {
    // Room for two descriptors, and below for two lookup words; the second of each stays 0 and
    // ends its list.
    const uint32_t descriptors = d.place(40);
    const uint32_t lookup = d.place(8);
    const uint32_t hint_name = d.place(2 + sizeof "LoadLibraryA");
    std::memcpy(&d.bytes[hint_name + 2 - DATA_RVA], "LoadLibraryA", sizeof "LoadLibraryA");
    d.u32(lookup, hint_name);
    d.u32(descriptors, lookup);
    d.u32(descriptors + 12, d.text("KERNEL32.dll"));
    d.u32(descriptors + 16, lookup);
    return descriptors;
}

// Record sizes indexed by kind. The chain holds one element of each kind, in this order, so
// element k has kind k.
constexpr uint32_t RECORD_BYTES[] = {96, 236, 324, 192, 140, 268, 352};

// Linkage, ImportTable, the gauge header, the chain and the mouse areas.
void records(Data& d, SampleFile& f) {
    f.linkage = d.place(32);
    const uint32_t import_table = f.import_table = d.place(16);
    f.gauge_header = d.place(196 + 4);
    const uint32_t chain_root = d.place(4);
    // Left all 0: a bare end record, which the seven elements share.
    const uint32_t failures = f.failure_list = d.place(12);
    for (int k = 0; k < 7; ++k) {
        f.elements[k] = d.place(RECORD_BYTES[k]);
        // The last element gets no next list, and its address at 40 stays 0, which ends the chain.
        if (k < 6) f.next_lists[k] = d.place(8);
    }
    f.needle_table = d.place(48);
    f.mouse_areas = d.place(5 * 44);
    const uint32_t tooltip_arguments = d.place(32);

    d.u32(f.linkage, 0x13);
    d.u32(f.linkage + 4, CALLBACK);
    d.u32(f.linkage + 8, CALLBACK);
    d.u32(f.linkage + 20, 0x800);
    d.u32(f.linkage + 24, address(f.gauge_header));
    d.u32(import_table, 0x0F);

    d.u32(f.gauge_header, 800);
    d.u32(f.gauge_header + 4, address(d.text("Sample_Gauge")));
    d.u32(f.gauge_header + 8, address(chain_root));
    d.u32(f.gauge_header + 44, 100);
    d.u32(f.gauge_header + 80, address(f.mouse_areas));
    d.u32(f.gauge_header + 84, CALLBACK);
    d.u32(chain_root, address(f.elements[0]));

    for (uint32_t k = 0; k < 7; ++k) {
        const uint32_t e = f.elements[k];
        d.u32(e, k);
        // Elements 0 and 1 get 256 and 512, the ids of the two bitmaps that resources() stores;
        // the string element gets -1.
        d.u32(e + 4, k == 2 ? 0xFFFFFFFF : 256 * (k + 1));
        d.u32(e + 8, 10 + k);
        d.u32(e + 12, 20 + k);
        d.u32(e + 32, address(f.gauge_header));
        d.u32(e + 44, address(failures));
        d.u32(e + 48, 0x83);
        if (k < 6) {
            d.u32(e + 40, address(f.next_lists[k]));
            d.u32(f.next_lists[k], address(f.elements[k + 1]));
        }
    }
    const uint32_t* e = f.elements;
    d.u32(e[1] + 24, 9); // needle pivot
    d.u32(e[1] + 28, 15);
    d.u32(e[1] + 112, address(f.needle_table));
    d.u32(e[1] + 116, 2);
    d.u32(e[1] + 224, CALLBACK);
    d.u32(f.needle_table, 78);
    d.u32(f.needle_table + 4, 228);
    // Entry 1 starts 24 bytes after entry 0 and has its value as a double 8 bytes in.
    d.u32(f.needle_table + 24, 275);
    d.u32(f.needle_table + 28, 226);
    d.f64(f.needle_table + 32, 4000.0);

    d.u32(e[2] + 192, 60); // string box, colour, font
    d.u32(e[2] + 196, 12);
    d.u32(e[2] + 208, 0x00FFFFFF);
    std::memcpy(&d.bytes[e[2] + 248 - DATA_RVA], "Quartz", 6);
    d.u32(e[2] + 280, 400);
    d.u32(e[2] + 284, 1);
    d.u32(e[2] + 292, 0x4240);
    d.u32(e[2] + 312, CALLBACK);

    d.f64(e[3] + 92, 0.5); // slider
    d.u32(e[3] + 104, 769);
    d.f64(e[3] + 136, -2.25);
    d.u32(e[3] + 168, CALLBACK);
    d.u32(e[3] + 172, CALLBACK);

    d.u32(e[4] + 60, 769); // icon with its own source variable
    d.u32(e[4] + 92, 3);
    d.u32(e[4] + 112, 4);
    d.u32(e[4] + 132, CALLBACK);

    d.f64(e[5] + 144, 100.0); // moving image
    d.f64(e[5] + 152, -100.0);
    d.u32(e[5] + 244, CALLBACK);
    d.u32(e[5] + 248, CALLBACK);

    d.u32(e[6] + 24, 30); // sprite
    d.u32(e[6] + 28, 40);
    d.f64(e[6] + 132, 1.5);
    d.f64(e[6] + 172, -1.0);
    d.f32(e[6] + 180, 1.0f);
    d.f32(e[6] + 184, 1.0f);
    for (uint32_t at : {316u, 320u, 324u}) d.u32(e[6] + at, CALLBACK);

    // Type 0 ends the list, so it must stay last. The fields written below belong to the areas at
    // index 1 (type 4, a tooltip) and index 2 (type 2, a child).
    const uint32_t types[] = {1, 4, 2, 3, 0};
    for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t m = f.mouse_areas + 44 * i;
        d.u32(m, types[i]);
        d.u32(m + 20, 0xFFFFFFFF);
    }
    const uint32_t tooltip = f.mouse_areas + 44, child = f.mouse_areas + 88;
    d.u32(tooltip + 36, address(d.text("Sample tip")));
    d.u32(tooltip + 40, address(tooltip_arguments));
    d.u32(child + 4, 5);
    d.u32(child + 8, 6);
    d.u32(child + 12, 70);
    d.u32(child + 16, 80);
    d.u32(child + 20, 5);
    d.u32(child + 28, 0x20000000);
    d.u32(child + 36, CALLBACK);
}

// DOS stub, PE signature, file header, PE32 optional header, two sections.
Bytes headers(uint32_t data_size, uint32_t data_raw_size, const SampleFile& f, uint32_t import_directory) {
    Bytes h(0x200, 0);
    h[0] = 'M';
    h[1] = 'Z';
    put(h, 0x3C, 0x40, 4);
    std::memcpy(&h[0x40], "PE\0\0", 4);
    // With the signature at 0x40 the section table starts at 0x138, and its two rows of 40 bytes
    // end at 0x188, inside the 0x200 bytes of headers.
    const size_t coff = 0x44, optional = coff + 20, sections = optional + 224;
    put(h, coff, 0x14C, 2);
    put(h, coff + 2, 2, 2);
    put(h, coff + 16, 224, 2);
    put(h, coff + 18, 0x2102, 2); // executable, 32-bit, DLL
    put(h, optional, 0x10B, 2);
    put(h, optional + 28, IMAGE_BASE, 4);
    put(h, optional + 32, 0x1000, 4);
    put(h, optional + 36, FILE_ALIGNMENT, 4);
    // The image size covers whole 0x1000 pages: 4080 bytes of data round up to 0x1000, giving
    // 0x3000.
    put(h, optional + 56, DATA_RVA + ((data_size + 0xFFF) & ~0xFFFu), 4);
    put(h, optional + 60, 0x200, 4);
    put(h, optional + 92, 16, 4);
    put(h, optional + 96, f.export_directory, 4);
    put(h, optional + 100, 40, 4);
    put(h, optional + 104, import_directory, 4);
    put(h, optional + 108, 40, 4);
    put(h, optional + 112, f.resource_root, 4);
    put(h, optional + 116, 0x100, 4);
    const struct {
        const char* name;
        uint32_t rva, virtual_size, raw_offset, raw_size, characteristics;
    } table[] = {{".text", TEXT_RVA, 0x20, TEXT_FILE_OFFSET, FILE_ALIGNMENT, 0x60000020},
                 {".data", DATA_RVA, data_size, DATA_FILE_OFFSET, data_raw_size, 0xC0000040}};
    for (size_t i = 0; i < 2; ++i) {
        const size_t s = sections + 40 * i;
        std::memcpy(&h[s], table[i].name, std::strlen(table[i].name));
        put(h, s + 8, table[i].virtual_size, 4);
        put(h, s + 12, table[i].rva, 4);
        put(h, s + 16, table[i].raw_size, 4);
        put(h, s + 20, table[i].raw_offset, 4);
        put(h, s + 36, table[i].characteristics, 4);
    }
    return h;
}

} // namespace

// Holds for RVAs of the data section only: 0x2010 gives 0x400 + 0x10.
size_t SampleFile::at(uint32_t rva) const { return DATA_FILE_OFFSET + (rva - DATA_RVA); }

// The RVA must lie within the stored data, as a write past the end would lengthen the file.
void SampleFile::put_u32(uint32_t rva, uint32_t value) { put(bytes, at(rva), value, 4); }
void SampleFile::put_u16(uint32_t rva, uint16_t value) { put(bytes, at(rva), value, 2); }

SampleFile build() {
    SampleFile f{};
    Data d;
    f.export_directory = exports(d);
    const uint32_t import_directory = imports(d);
    records(d, f);
    const uint32_t functions = f.export_directory + 40; // ImportTable, Linkage
    d.u32(functions, f.import_table);
    d.u32(functions + 4, f.linkage);
    f.resource_root = resources(d, f);
    // Placing 0 bytes pads to a multiple of 4 and returns the RVA just past the data.
    f.data_end = d.place(0);
    const uint32_t data_size = static_cast<uint32_t>(d.bytes.size());
    // Rounds up to whole file blocks, 4080 to 4096. The section keeps the unrounded size as its
    // virtual size.
    const uint32_t raw_size = (data_size + FILE_ALIGNMENT - 1) & ~(FILE_ALIGNMENT - 1);
    // Reads the directory RVAs from f, so exports() and resources() must have run.
    f.bytes = headers(data_size, raw_size, f, import_directory);
    f.bytes.resize(TEXT_FILE_OFFSET + FILE_ALIGNMENT, 0xC3); // code: returns
    // The zero padding brings the file to the length its section table announces.
    d.bytes.resize(raw_size, 0);
    f.bytes.insert(f.bytes.end(), d.bytes.begin(), d.bytes.end());
    return f;
}

} // namespace sample
