// gau-mangle FILE OUTDIR: writes damaged copies of a module file into OUTDIR,
// one per case below (truncations, then corrupted words of the headers, the
// directories and the records), and prints their paths. Each copy is one
// that a reader must reject with a message rather than crash on. Exit 1 when
// a case cannot be made from FILE.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pe/pe_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put_u32(Bytes& bytes, uint64_t at, uint32_t value) {
    if (at + 4 > bytes.size()) throw pe::FileError("word at " + pe::hex(at) + " lies outside the file");
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_u16(Bytes& bytes, uint64_t at, uint16_t value) {
    if (at + 2 > bytes.size()) throw pe::FileError("half-word at " + pe::hex(at) + " lies outside the file");
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Offsets in the file of the structures the corruptions aim at.
struct Landmarks {
    const Bytes& file;
    pe::PeImage image;
    uint32_t pe = pe::read_u32(file, 0x3C);

    uint64_t optional_header() const { return pe + 24; }
    uint64_t data_directory(uint32_t i) const { return optional_header() + 96 + 8 * i; }
    uint64_t section_table() const { return optional_header() + pe::read_u16(file, pe + 20); }

    uint64_t at_address(uint32_t address, const char* what) const {
        return image.file_offset(image.rva_of(address, what), what);
    }
    uint32_t word_at_address(uint32_t address, const char* what) const {
        return pe::read_u32(file, at_address(address, what));
    }
    uint64_t linkage() const {
        for (const pe::Export& e : image.exports())
            if (e.name == "Linkage") return image.file_offset(e.rva, "Linkage");
        throw pe::FileError("no Linkage export");
    }
    uint32_t gauge_header() const { return pe::read_u32(file, linkage() + 24); }
    uint32_t first_element() const {
        return word_at_address(word_at_address(gauge_header() + 8, "chain root"), "chain root word");
    }
    uint64_t resource_root() const { return image.file_offset(image.data_directory(2).first, "resources"); }

    // The section with the most file data: room for structures written over
    // what it holds (the pictures, in a module).
    const pe::Section& largest_section() const {
        const pe::Section* largest = &image.sections().front();
        for (const pe::Section& s : image.sections())
            if (s.raw_size > largest->raw_size) largest = &s;
        return *largest;
    }
    uint64_t base_relocations() const {
        return image.file_offset(image.data_directory(5).first, "base relocations");
    }
    uint64_t version_resource() const {
        for (const pe::Resource& r : image.resources())
            if (r.type == pe::RESOURCE_TYPE_VERSION) return image.file_offset(r.rva, "version");
        throw pe::FileError("no version resource");
    }
};

struct Corruption {
    const char* name;
    std::function<void(const Landmarks&, Bytes&)> apply;
};

// Writes words at image-relative addresses of the largest section.
struct Writer {
    const Landmarks& m;
    Bytes& b;
    uint32_t rva(uint32_t offset) const { return m.largest_section().virtual_address + offset; }
    void u32(uint32_t offset, uint32_t value) const { put_u32(b, m.largest_section().raw_offset + offset, value); }
    void u16(uint32_t offset, uint16_t value) const { put_u16(b, m.largest_section().raw_offset + offset, value); }
    // Bytes both in the file and in the section's span.
    uint32_t available() const {
        return std::min(m.largest_section().raw_size, m.largest_section().span());
    }
    void room(uint32_t bytes) const {
        if (available() < bytes) throw pe::FileError("no section has room for the structure");
    }
};

// 255 import descriptors sharing one lookup table of up to 4095 entries, each
// the same 511-character name: a few kilobytes that would name a million
// imports (fewer where the file has less room).
void import_flood(const Landmarks& m, Bytes& b) {
    constexpr uint32_t DESCRIPTORS = 255;
    const Writer w{m, b};
    const uint32_t dll_name = 20 * (DESCRIPTORS + 1), name = dll_name + 16, table = name + 516;
    const uint32_t ENTRIES = std::min<uint32_t>(4095, (w.available() - table) / 4 - 1);
    w.room(table + 4 * (ENTRIES + 1));
    for (uint32_t i = 0; i < DESCRIPTORS; ++i) {
        w.u32(20 * i, w.rva(table));
        w.u32(20 * i + 4, 0);
        w.u32(20 * i + 8, 0);
        w.u32(20 * i + 12, w.rva(dll_name));
        w.u32(20 * i + 16, w.rva(table));
    }
    for (uint32_t i = 0; i < 20; ++i) b[m.largest_section().raw_offset + 20 * DESCRIPTORS + i] = 0;
    for (uint32_t i = 0; i < 16; ++i) b[m.largest_section().raw_offset + dll_name + i] = i < 9 ? "FLOOD.dll"[i] : 0;
    w.u16(name, 0);
    for (uint32_t i = 0; i < 514; ++i) b[m.largest_section().raw_offset + name + 2 + i] = i < 511 ? 'A' : 0;
    for (uint32_t i = 0; i < ENTRIES; ++i) w.u32(table + 4 * i, w.rva(name));
    w.u32(table + 4 * ENTRIES, 0);
    put_u32(b, m.data_directory(1), w.rva(0));
}

// A resource root of up to 4096 types all leading to one directory of as
// many named entries: the walk would visit 16.7 million entries of a 64 KB
// tree (fewer where the file has less room, still far beyond its size).
void resource_flood(const Landmarks& m, Bytes& b) {
    const Writer w{m, b};
    const uint32_t ENTRIES = std::min<uint32_t>(4096, (w.available() - 64) / 16);
    const uint32_t shared = 16 + 8 * ENTRIES, name = shared + 16 + 8 * ENTRIES;
    w.room(name + 4);
    for (uint32_t directory : {0u, shared}) {
        for (uint32_t i = 0; i < 12; i += 4) w.u32(directory + i, 0);
        w.u16(directory + 12, directory == 0 ? 0 : ENTRIES); // named entries
        w.u16(directory + 14, directory == 0 ? ENTRIES : 0); // id entries
    }
    for (uint32_t i = 0; i < ENTRIES; ++i) {
        w.u32(16 + 8 * i, 1000 + i);
        w.u32(16 + 8 * i + 4, 0x80000000u | shared);
        w.u32(shared + 16 + 8 * i, 0x80000000u | name);
        w.u32(shared + 16 + 8 * i + 4, 0x80000000u | shared);
    }
    w.u32(name, 0x00410001); // a one-letter name
    put_u32(b, m.data_directory(2), w.rva(0));
}

const Corruption corruptions[] = {
    {"dos-magic", [](const Landmarks&, Bytes& b) { b[0] = 'X'; }},
    {"pe-offset-past-end", [](const Landmarks&, Bytes& b) { put_u32(b, 0x3C, 0xFFFFFFF0); }},
    {"pe-signature", [](const Landmarks& m, Bytes& b) { b[m.pe + 2] = 'X'; }},
    {"not-pe32", [](const Landmarks& m, Bytes& b) { put_u16(b, m.optional_header(), 0x20B); }},
    {"section-count", [](const Landmarks& m, Bytes& b) { put_u16(b, m.pe + 6, 0xFFFF); }},
    {"section-past-end", [](const Landmarks& m, Bytes& b) { put_u32(b, m.section_table() + 16, 0x7FFFFFF0); }},
    {"export-directory-outside", [](const Landmarks& m, Bytes& b) { put_u32(b, m.data_directory(0), 0xFFFFFF00); }},
    {"import-directory-outside", [](const Landmarks& m, Bytes& b) { put_u32(b, m.data_directory(1), 0xFFFFFF00); }},
    {"resource-directory-outside", [](const Landmarks& m, Bytes& b) { put_u32(b, m.data_directory(2), 0xFFFFFF00); }},
    {"resource-entry-count", [](const Landmarks& m, Bytes& b) { put_u16(b, m.resource_root() + 14, 0xFFFF); }},
    {"version-block-length", [](const Landmarks& m, Bytes& b) { put_u16(b, m.version_resource(), 0xFFFF); }},
    {"gauge-header-below-base", [](const Landmarks& m, Bytes& b) { put_u32(b, m.linkage() + 24, 0x10); }},
    {"gauge-name-outside", [](const Landmarks& m, Bytes& b) {
         put_u32(b, m.at_address(m.gauge_header() + 4, "gauge name"), 0xFFFFFFF0);
     }},
    {"element-kind", [](const Landmarks& m, Bytes& b) {
         put_u32(b, m.at_address(m.first_element(), "first element"), 99);
     }},
    // The first element's next list becomes the chain root word, which leads
    // back to the first element: a loop in chains of any length.
    {"chain-loop", [](const Landmarks& m, Bytes& b) {
         const uint32_t chain_root = m.word_at_address(m.gauge_header() + 8, "chain root");
         put_u32(b, m.at_address(m.first_element() + 40, "first element"), chain_root);
     }},
    {"failure-list-outside", [](const Landmarks& m, Bytes& b) {
         put_u32(b, m.at_address(m.first_element() + 44, "failure list"), 0xFFFFFFF0);
     }},
    {"mouse-list-outside", [](const Landmarks& m, Bytes& b) {
         put_u32(b, m.at_address(m.gauge_header() + 80, "mouse area list"), 0xFFFFFFF0);
     }},
    // What the system's loader refuses before it maps the file.
    {"size-of-image-short", [](const Landmarks& m, Bytes& b) { put_u32(b, m.optional_header() + 56, 0x1000); }},
    // Aligned, covering every section, but reaching past the 4 GiB a 32-bit
    // image can span from its base.
    {"size-of-image-past-4gib", [](const Landmarks& m, Bytes& b) { put_u32(b, m.optional_header() + 56, 0xFFFFF000); }},
    {"file-alignment", [](const Landmarks& m, Bytes& b) { put_u32(b, m.optional_header() + 36, 0x300); }},
    {"section-misaligned", [](const Landmarks& m, Bytes& b) {
         put_u32(b, m.section_table() + 40 + 12, pe::read_u32(b, m.section_table() + 40 + 12) + 0x10);
     }},
    {"entry-point-outside", [](const Landmarks& m, Bytes& b) { put_u32(b, m.optional_header() + 16, 0x7FFFFFF0); }},
    {"relocation-page-outside", [](const Landmarks& m, Bytes& b) { put_u32(b, m.base_relocations(), 0x7FFFF000); }},
    {"relocation-type", [](const Landmarks& m, Bytes& b) {
         put_u16(b, m.base_relocations() + 8, static_cast<uint16_t>(0xA000 | (pe::read_u16(b, m.base_relocations() + 8) & 0xFFF)));
     }},
    // Files that ask for far more reading than their size: refused by the
    // reader's budget, with its message.
    {"import-flood", import_flood},
    {"resource-flood", resource_flood},
};

// Lengths to cut the file to: inside each header, at the section table and
// in the middle and at the end of the data.
std::set<uint64_t> truncation_lengths(const Bytes& file) {
    const uint64_t pe = file.size() >= 64 ? pe::read_u32(file, 0x3C) : 0;
    std::set<uint64_t> lengths = {0, 1, 2, 63, 64, pe + 2, pe + 24, pe + 24 + 50, pe + 24 + 224,
                                  file.size() / 2, file.size() - 1};
    std::erase_if(lengths, [&](uint64_t n) { return n >= file.size(); });
    return lengths;
}

bool write(const std::string& path, const Bytes& bytes, size_t length) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
    if (!out) std::fprintf(stderr, "gau-mangle: cannot write %s\n", path.c_str());
    else std::printf("%s\n", path.c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs("usage: gau-mangle FILE OUTDIR\n"
                   "  writes damaged copies of a module file into OUTDIR (truncated, bytes and fields\n"
                   "  changed), one path a line, for the reader's tests and its fuzzer's seeds\n",
                   stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-') {
        std::fputs("usage: gau-mangle FILE OUTDIR\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "gau-mangle: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string out = argv[2];
    bool complete = true;
    for (uint64_t length : truncation_lengths(file))
        complete &= write(out + "/truncated-" + std::to_string(length) + ".gau", file, length);
    try {
        const Landmarks landmarks{file, pe::PeImage(file)};
        for (const Corruption& c : corruptions) {
            Bytes copy = file;
            try {
                c.apply(landmarks, copy);
                complete &= write(out + "/" + c.name + ".gau", copy, copy.size());
            } catch (const pe::FileError& e) {
                std::fprintf(stderr, "gau-mangle: %s: case %s: %s\n", argv[1], c.name, e.what());
                complete = false;
            }
        }
    } catch (const pe::FileError& e) {
        std::fprintf(stderr, "gau-mangle: %s: %s\n", argv[1], e.what());
        complete = false;
    }
    return complete ? 0 : 1;
}
