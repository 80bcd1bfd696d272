/*
 * Parses a 32-bit Windows executable held in memory and throws FileError where its bytes do not
 * fit together. The constructor reads the headers, data directories and section table once; the
 * table walkers then start from data_directory() and fetch image-relative ranges through read()
 * and c_string(). Counts taken from the file are capped, and spend() draws the walks' work from
 * one budget that belongs to the image, so repeated calls keep using it up. Construction checks
 * only what reading needs: the loader's stricter rules are in check_loadable(), which the caller
 * has to ask for.
 */
#include "pe/pe_image.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace pe {

namespace {

// Bounds of the walks over lists whose end the file itself decides.
constexpr uint32_t MAX_SECTIONS = 96;
constexpr uint32_t MAX_EXPORTS = 4096;
// The terminating descriptor must be among these entries, so at most 255 DLLs are accepted.
constexpr uint32_t MAX_IMPORT_DLLS = 256;
constexpr uint32_t MAX_IMPORTED_FUNCTIONS = 4096;
constexpr uint32_t MAX_RESOURCE_ENTRIES = 4096; // per directory
constexpr uint32_t MAX_RESOURCES = 65536;
// Counted without the NUL: c_string() reads one byte more to find it.
constexpr uint32_t MAX_NAME_LENGTH = 512;

// The work a file may ask for: this many units per byte of the file, and a
// floor for the smallest files. A name costs its length, an entry or a
// directory visited a fixed amount.
constexpr uint64_t BUDGET_PER_FILE_BYTE = 16;
// A 1 MiB file gets 65536 + 16 * 1048576 = 16842752 units for the life of its PeImage.
constexpr uint64_t BUDGET_FLOOR = 1 << 16;
constexpr uint64_t COST_OF_ENTRY = 16;

constexpr uint32_t SECTION_CODE = 0x20;
constexpr uint32_t SECTION_EXECUTE = 0x20000000;
// The top bit of an entry's second word; the rest of that word is an offset from the resource
// root.
constexpr uint32_t RESOURCE_SUBDIRECTORY = 0x80000000;

// The second test subtracts instead of adding at + n, which could wrap round for a huge offset;
// the first test guarantees that the subtraction does not go below zero. Reading 0 bytes exactly
// at the end passes.
void need(std::span<const uint8_t> bytes, uint64_t at, uint64_t n) {
    if (at > bytes.size() || n > bytes.size() - at)
        throw FileError("read of " + std::to_string(n) + " bytes at " + hex(at) + " past the end (" +
                        std::to_string(bytes.size()) + " bytes)");
}

} // namespace

// The longest result is "0x", 16 digits and the NUL, 19 characters, so the buffer cannot cut a
// value short.
std::string hex(uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

uint16_t read_u16(std::span<const uint8_t> bytes, uint64_t at) {
    need(bytes, at, 2);
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Assembled byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of `at`. Each byte is widened to unsigned before its shift: a top byte of 0x80 or more
// shifted by 24 would not fit an int.
uint32_t read_u32(std::span<const uint8_t> bytes, uint64_t at) {
    need(bytes, at, 4);
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

int32_t read_i32(std::span<const uint8_t> bytes, uint64_t at) {
    return static_cast<int32_t>(read_u32(bytes, at));
}

// The low word comes first in the file. Each half is bounds-checked by read_u32(), so a value cut
// in the middle throws too.
double read_f64(std::span<const uint8_t> bytes, uint64_t at) {
    uint64_t low = read_u32(bytes, at);
    uint64_t high = read_u32(bytes, at + 4);
    return std::bit_cast<double>(high << 32 | low);
}

float read_f32(std::span<const uint8_t> bytes, uint64_t at) {
    return std::bit_cast<float>(read_u32(bytes, at));
}

// Either flag is enough: a section marked as code but not as executable counts as well, for
// is_code_address() and for the entry point check.
bool Section::executable() const {
    return (characteristics & (SECTION_CODE | SECTION_EXECUTE)) != 0;
}

// DOS header -> "PE\0\0" -> file header -> PE32 optional header -> sections.
PeImage::PeImage(std::span<const uint8_t> file)
    : file_(file), budget_(BUDGET_FLOOR + BUDGET_PER_FILE_BYTE * file.size()) {
    // 64 bytes is the whole DOS header; its last field, at 0x3C, is the offset of the PE header
    // read next.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z')
        throw FileError("not a Windows executable: no MZ header");
    const uint32_t pe = read_u32(file, 0x3C);
    // 24 is the 4-byte signature plus the 20-byte file header. The sum is made in 64 bits, since
    // an offset near 4 GiB would wrap and pass; the memcmp below relies on this test.
    if (uint64_t{pe} + 24 > file.size())
        throw FileError("PE header offset " + hex(pe) + " lies past the end of the file");
    if (std::memcmp(&file[pe], "PE\0\0", 4) != 0)
        throw FileError("no PE signature at " + hex(pe));
    machine_ = read_u16(file, pe + 4);
    const uint32_t section_count = read_u16(file, pe + 6);
    timestamp_ = read_u32(file, pe + 8);
    const uint32_t optional_size = read_u16(file, pe + 20);
    characteristics_ = read_u16(file, pe + 22);
    const uint64_t optional = uint64_t{pe} + 24;
    // 96 bytes is the fixed part of a PE32 optional header, up to and including the directory
    // count at offset 92; the data directories follow it.
    if (optional_size < 96 || optional + optional_size > file.size())
        throw FileError("optional header cut short");
    optional_magic_ = read_u16(file, optional);
    // The field offsets below hold for PE32 only: the 64-bit format has a wider image base, which
    // moves what follows.
    if (optional_magic_ != OPTIONAL_MAGIC_PE32)
        throw FileError("not a PE32 image (optional header magic " + hex(optional_magic_) + ")");
    entry_point_ = read_u32(file, optional + 16);
    image_base_ = read_u32(file, optional + 28);
    section_alignment_ = read_u32(file, optional + 32);
    file_alignment_ = read_u32(file, optional + 36);
    size_of_image_ = read_u32(file, optional + 56);
    size_of_headers_ = read_u32(file, optional + 60);
    // A count above 16 is cut to 16 rather than refused. The full 16 need 96 + 8 * 16 = 224 bytes
    // of optional header.
    const uint32_t directory_count = std::min(read_u32(file, optional + 92), uint32_t{16});
    if (96 + 8 * uint64_t{directory_count} > optional_size)
        throw FileError("optional header too small for its data directories");
    // Each directory is kept as a pair of address and size, at its own index, because
    // data_directory() looks it up by number.
    for (uint32_t i = 0; i < directory_count; ++i)
        directories_.emplace_back(read_u32(file, optional + 96 + 8 * i),
                                  read_u32(file, optional + 100 + 8 * i));

    if (section_count == 0 || section_count > MAX_SECTIONS)
        throw FileError("implausible section count " + std::to_string(section_count));
    // The section table starts where the declared header size ends, not after the last directory:
    // the two differ when the header carries extra bytes.
    const uint64_t table = optional + optional_size;
    if (table + 40 * uint64_t{section_count} > file.size())
        throw FileError("section table cut short");
    for (uint32_t i = 0; i < section_count; ++i) {
        const uint64_t at = table + 40 * uint64_t{i};
        Section s;
        const char* name = reinterpret_cast<const char*>(&file[at]);
        // A name that fills its 8 bytes has no NUL, so the length has to be bounded here.
        s.name.assign(name, strnlen(name, 8));
        s.virtual_size = read_u32(file, at + 8);
        s.virtual_address = read_u32(file, at + 12);
        s.raw_size = read_u32(file, at + 16);
        s.raw_offset = read_u32(file, at + 20);
        s.characteristics = read_u32(file, at + 36);
        // read() copies section bytes from the file without checking the file's end again, so this
        // test must stay ahead of it. A section without file data may carry any offset.
        if (s.raw_size && uint64_t{s.raw_offset} + s.raw_size > file.size())
            throw FileError("section " + s.name + " ends at " + hex(uint64_t{s.raw_offset} + s.raw_size) +
                            ", past the end of the file (" + std::to_string(file.size()) +
                            " bytes): the file is truncated");
        sections_.push_back(s);
    }
}

// Throws before subtracting, so the unsigned budget never wraps to a huge value. The caps bound
// one list each; this bounds their product, when many entries point at the same long name or
// directory.
void PeImage::spend(uint64_t units, const std::string& what) const {
    if (units > budget_)
        throw FileError(what + ": the file asks for more reading than its " + std::to_string(file_.size()) +
                        " bytes can hold (names, entries and directories visited over and over)");
    budget_ -= units;
}

// Returns the first match in table order; sections may overlap unless check_loadable() has passed.
// An address in none of them, such as one in the headers below the first section, gives null.
const Section* PeImage::section_of(uint32_t rva) const {
    for (const Section& s : sections_)
        if (rva >= s.virtual_address && uint64_t{rva} < uint64_t{s.virtual_address} + s.span()) return &s;
    return nullptr;
}

// Returns a copy of n bytes as the loaded image would hold them before relocation. The range must
// lie within one section, even if the next one follows directly.
std::vector<uint8_t> PeImage::read(uint32_t rva, uint32_t n, const std::string& what) const {
    const Section* s = section_of(rva);
    if (!s) throw FileError(what + ": address " + hex(rva) + " (image-relative) is outside every section");
    const uint64_t inside = rva - s->virtual_address;
    if (inside + n > s->span())
        throw FileError(what + ": " + std::to_string(n) + " bytes at " + hex(rva) +
                        " (image-relative) run past the end of section " + s->name);
    // Bytes past the section's file data stay zero, as the loader leaves them. With raw_size
    // 0x200, reading 0x20 bytes from 0x1F0 into the section copies 0x10 from the file and leaves
    // 0x10 zeros.
    std::vector<uint8_t> bytes(n, 0);
    if (n && inside < s->raw_size) {
        const uint64_t from_file = std::min<uint64_t>(n, s->raw_size - inside);
        std::memcpy(bytes.data(), file_.data() + s->raw_offset + inside, from_file);
    }
    return bytes;
}

// Turns an absolute address, as pointers inside the image hold it, into the image-relative form
// the other readers take. Only the lower bound is checked here; the later read checks the rest.
uint32_t PeImage::rva_of(uint32_t address, const std::string& what) const {
    if (address < image_base_)
        throw FileError(what + ": address " + hex(address) + " lies below the image base " + hex(image_base_));
    return address - image_base_;
}

std::string PeImage::c_string(uint32_t rva, uint32_t max_length, const std::string& what) const {
    const Section* s = section_of(rva);
    if (!s) throw FileError(what + ": address " + hex(rva) + " (image-relative) is outside every section");
    const uint64_t left = uint64_t{s->virtual_address} + s->span() - rva;
    // Clipped to the section's end, so a short string in its last bytes can be read without read()
    // refusing the full length. The extra byte leaves room for the NUL of a string of exactly
    // max_length.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, uint64_t{max_length} + 1));
    const std::vector<uint8_t> bytes = read(rva, n, what);
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    if (end == bytes.end())
        throw FileError(what + ": no NUL within " + std::to_string(max_length) + " bytes at " + hex(rva));
    // A three-letter name costs 16 + 3 = 19 units; the fixed part makes empty names cost something
    // too.
    spend(COST_OF_ENTRY + static_cast<uint64_t>(end - bytes.begin()), what);
    return std::string(bytes.begin(), end);
}

// Stricter than read(): an address in a section's zero-filled tail exists in memory but has no
// place in the file, so it throws.
uint64_t PeImage::file_offset(uint32_t rva, const std::string& what) const {
    const Section* s = section_of(rva);
    if (!s || rva - s->virtual_address >= s->raw_size)
        throw FileError(what + ": address " + hex(rva) + " (image-relative) has no bytes in the file");
    return uint64_t{s->raw_offset} + (rva - s->virtual_address);
}

// Takes an absolute address, not an image-relative one, and answers false instead of throwing when
// it lies outside the image.
bool PeImage::is_code_address(uint32_t address) const {
    if (address < image_base_) return false;
    const Section* s = section_of(address - image_base_);
    return s && s->executable();
}

// A directory the header does not list reads as {0, 0}, the same as one listed but empty, so
// callers test the address alone.
std::pair<uint32_t, uint32_t> PeImage::data_directory(uint32_t index) const {
    return index < directories_.size() ? directories_[index] : std::pair<uint32_t, uint32_t>{0, 0};
}

// Throws when there is no export directory, as exports() does, while imports() and resources()
// return an empty list for theirs.
std::string PeImage::export_dll_name() const {
    const uint32_t rva = data_directory(0).first;
    if (!rva) throw FileError("no export directory");
    const std::vector<uint8_t> directory = read(rva, 40, "export directory");
    return c_string(read_u32(directory, 12), MAX_NAME_LENGTH, "export directory's DLL name");
}

// The name pointer table, each name with the address its ordinal leads to.
std::vector<Export> PeImage::exports() const {
    const uint32_t rva = data_directory(0).first;
    if (!rva) throw FileError("no export directory");
    const std::vector<uint8_t> directory = read(rva, 40, "export directory");
    const uint32_t function_count = read_u32(directory, 20);
    const uint32_t name_count = read_u32(directory, 24);
    // Checked before the tables are read: it bounds the allocations and keeps 4 * count far from
    // 32-bit overflow (at most 16384 bytes).
    if (function_count > MAX_EXPORTS || name_count > MAX_EXPORTS)
        throw FileError("export directory claims " + std::to_string(name_count) + " names and " +
                        std::to_string(function_count) + " functions");
    const std::vector<uint8_t> functions = read(read_u32(directory, 28), 4 * function_count, "export address table");
    const std::vector<uint8_t> names = read(read_u32(directory, 32), 4 * name_count, "export name table");
    const std::vector<uint8_t> ordinals = read(read_u32(directory, 36), 2 * name_count, "export ordinal table");
    std::vector<Export> out;
    for (uint32_t i = 0; i < name_count; ++i) {
        // The ordinal table holds plain indexes into the address table, without the directory's
        // ordinal base. Functions exported by number alone have no name entry and so do not appear
        // in the result.
        const uint16_t ordinal = read_u16(ordinals, 2 * i);
        if (ordinal >= function_count)
            throw FileError("export " + std::to_string(i) + " names function " + std::to_string(ordinal) +
                            " of " + std::to_string(function_count));
        out.push_back({c_string(read_u32(names, 4 * i), MAX_NAME_LENGTH, "export name"),
                       read_u32(functions, 4 * ordinal)});
    }
    return out;
}

// Import descriptors up to the all-zero one; function names from the lookup
// table (or the address table where the lookup table is absent).
std::vector<Import> PeImage::imports() const {
    const uint32_t rva = data_directory(1).first;
    std::vector<Import> out;
    if (!rva) return out;
    // The directory's declared size is not used: the all-zero descriptor ends the list, and the
    // cap stops a file that has none.
    for (uint32_t i = 0;; ++i) {
        if (i == MAX_IMPORT_DLLS) throw FileError("import directory has no end within " + std::to_string(i) + " entries");
        const std::vector<uint8_t> descriptor = read(rva + 20 * i, 20, "import descriptor");
        if (std::all_of(descriptor.begin(), descriptor.end(), [](uint8_t b) { return b == 0; })) break;
        Import import;
        import.dll = c_string(read_u32(descriptor, 12), MAX_NAME_LENGTH, "imported DLL name");
        uint32_t thunk = read_u32(descriptor, 0);
        if (!thunk) thunk = read_u32(descriptor, 16);
        for (uint32_t k = 0;; ++k) {
            if (k == MAX_IMPORTED_FUNCTIONS)
                throw FileError("imports from " + import.dll + " have no end within " + std::to_string(k) + " entries");
            const uint32_t entry = read_u32(read(thunk + 4 * k, 4, "import lookup table of " + import.dll), 0);
            if (!entry) break;
            // Charged here because an import by ordinal reads no name and would otherwise cost
            // nothing; a named one pays for its string on top.
            spend(COST_OF_ENTRY, "import lookup table of " + import.dll);
            // The top bit marks an import by ordinal, kept in the low 16 bits: 0x80000011 becomes
            // "#17". Otherwise the entry is the address of a 2-byte hint followed by the name,
            // hence the + 2.
            if (entry & 0x80000000u)
                import.functions.push_back(std::string(1, '#').append(std::to_string(entry & 0xFFFF)));
            else
                import.functions.push_back(c_string(entry + 2, MAX_NAME_LENGTH, "imported function name"));
        }
        out.push_back(std::move(import));
    }
    return out;
}

// Three fixed levels (type, id, language), each directory's entries bounded;
// entries with string names are skipped. No recursion, so a directory that
// points back at an ancestor cannot loop.
std::vector<Resource> PeImage::resources() const {
    const uint32_t root = data_directory(2).first;
    std::vector<Resource> out;
    if (!root) return out;

    struct Entry {
        uint32_t id;
        uint32_t target;
        bool named;
        bool subdirectory;
    };
    // Reads one directory: a 16-byte head with the counts of named and numbered entries at 12 and
    // 14, then 8 bytes an entry. Offsets are relative to the resource root, not to the directory
    // or the image.
    auto entries_of = [&](uint32_t offset, const std::string& what) {
        const std::vector<uint8_t> head = read(root + offset, 16, what);
        const uint32_t count = uint32_t{read_u16(head, 12)} + read_u16(head, 14);
        if (count > MAX_RESOURCE_ENTRIES)
            throw FileError(what + " claims " + std::to_string(count) + " entries");
        // Paid at each visit and before the list is read, so a directory shared by many parents is
        // charged once for each of them.
        spend(COST_OF_ENTRY * (1 + uint64_t{count}), what);
        const std::vector<uint8_t> list = read(root + offset + 16, 8 * count, what);
        std::vector<Entry> entries;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t name = read_u32(list, 8 * i);
            const uint32_t target = read_u32(list, 8 * i + 4);
            entries.push_back({name, target & ~RESOURCE_SUBDIRECTORY, (name & 0x80000000u) != 0,
                               (target & RESOURCE_SUBDIRECTORY) != 0});
        }
        return entries;
    };
    auto subdirectory = [](const Entry& e, const std::string& what) {
        if (!e.subdirectory) throw FileError(what + " is a data entry where a directory belongs");
        return e.target;
    };

    for (const Entry& type : entries_of(0, "resource root directory")) {
        if (type.named) continue;
        const std::string type_what = "resource type " + std::to_string(type.id);
        for (const Entry& name : entries_of(subdirectory(type, type_what), type_what + " directory")) {
            if (name.named) continue;
            const std::string name_what = type_what + " id " + std::to_string(name.id);
            for (const Entry& language : entries_of(subdirectory(name, name_what), name_what + " directory")) {
                if (language.subdirectory) throw FileError(name_what + ": a directory where its data belongs");
                const std::vector<uint8_t> data = read(root + language.target, 16, name_what + " data entry");
                if (out.size() == MAX_RESOURCES) throw FileError("more than " + std::to_string(MAX_RESOURCES) + " resources");
                // The data entry's first word is an image-relative address, unlike the offsets
                // that led to it, so it goes to read() as it is.
                out.push_back({type.id, name.id, language.id, read_u32(data, 0), read_u32(data, 4)});
            }
        }
    }
    return out;
}

// Returns an empty string when the resource is large enough for what its header announces, or a
// sentence saying why not. A missing header throws instead, since there is nothing to measure.
std::string PeImage::bitmap_fault(const Resource& resource) const {
    constexpr uint64_t MAX_DIMENSION = 65536;
    const std::string what = "bitmap " + std::to_string(resource.id);
    const std::vector<uint8_t> header = read(resource.rva, std::min<uint32_t>(resource.size, 40), what);
    if (header.size() < 40 || read_u32(header, 0) < 40)
        throw FileError(what + ": no BITMAPINFOHEADER (" + std::to_string(resource.size) + " bytes)");
    const int32_t width = read_i32(header, 4);
    const int32_t height = read_i32(header, 8);
    const uint32_t depth = read_u16(header, 14);
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in 32 bits. A negative height is legal: it marks rows stored top down.
    const uint64_t w = width < 0 ? -int64_t{width} : width;
    const uint64_t h = height < 0 ? -int64_t{height} : height;
    if (w > MAX_DIMENSION || h > MAX_DIMENSION || depth > 32)
        return what + ": implausible size " + std::to_string(width) + " x " + std::to_string(height) + " x " +
               std::to_string(depth);
    const uint64_t colours_used = read_u32(header, 32);
    // Up to 8 bits a pixel, a colour count of 0 means the full palette: 16 entries at depth 4, 256
    // at depth 8. At greater depths 0 means no palette.
    const uint64_t palette = depth <= 8 ? (colours_used ? colours_used : uint64_t{1} << depth) : colours_used;
    // Rows are padded to 4 bytes. For 10 x 10 at depth 4, a row is 40 bits, so 8 bytes; with a
    // 40-byte header and 16 colours the total is 40 + 64 + 80 = 184.
    const uint64_t stride = (w * depth + 31) / 32 * 4;
    const uint64_t needed = read_u32(header, 0) + 4 * palette + stride * h;
    if (resource.size < needed)
        return what + ": " + std::to_string(resource.size) + " bytes, its header announces " + std::to_string(needed);
    return "";
}

// The file header made again: its size, and its pixel offset past the info
// header, the bit masks of a BI_BITFIELDS picture and the palette.
std::vector<uint8_t> PeImage::bitmap_file(uint32_t id) const {
    // Takes the first match in directory order, so of a bitmap present in several languages the
    // first listed wins. An id that is not found gives an empty vector, not an exception.
    for (const Resource& r : resources()) {
        if (r.type != RESOURCE_TYPE_BITMAP || r.id != id) continue;
        const std::vector<uint8_t> dib = read(r.rva, r.size, "bitmap resource " + std::to_string(id));
        const uint32_t info = read_u32(dib, 0);
        const uint32_t bits = read_u16(dib, 14);
        const uint32_t compression = read_u32(dib, 16);
        uint64_t colours = read_u32(dib, 32);
        if (colours == 0 && bits <= 8) colours = uint64_t{1} << bits;
        // The three masks (12 bytes) follow only a 40-byte header; longer headers hold them
        // inside. An 8-bit picture with colour count 0 gets 14 + 40 + 4 * 256 = 1078.
        const uint64_t offset = 14 + uint64_t{info} + 4 * colours + (compression == 3 && info == 40 ? 12 : 0);
        const uint64_t size = 14 + uint64_t{r.size};
        if (offset > size) throw FileError("bitmap resource " + std::to_string(id) + " ends before its pixels");
        std::vector<uint8_t> file = {'B', 'M'};
        // Three little-endian 32-bit words, the middle one reserved, complete the 14-byte file
        // header after "BM".
        for (uint64_t word : {size, uint64_t{0}, offset})
            for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(word >> shift));
        file.insert(file.end(), dib.begin(), dib.end());
        return file;
    }
    return {};
}

namespace {

constexpr bool power_of_two(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Rounds up to the next multiple, in 64 bits: 0x2234 with alignment 0x1000 gives 0x3000. The
// alignment must not be 0.
constexpr uint64_t align_up(uint64_t n, uint32_t alignment) { return (n + alignment - 1) / alignment * alignment; }

constexpr uint32_t PAGE = 4096;
constexpr uint16_t RELOCATION_ABSOLUTE = 0; // padding
constexpr uint16_t RELOCATION_HIGHLOW = 3;  // the one kind a 32-bit x86 image uses

} // namespace

void PeImage::check_loadable() const {
    // Must come first: the checks below divide by both alignments, and this is what rules out
    // zero.
    if (!power_of_two(section_alignment_) || !power_of_two(file_alignment_) ||
        file_alignment_ > section_alignment_ || file_alignment_ < 512 || file_alignment_ > 65536)
        throw FileError("section alignment " + hex(section_alignment_) + " and file alignment " +
                        hex(file_alignment_) + " are not ones the loader maps");
    if (size_of_image_ % section_alignment_ != 0)
        throw FileError("SizeOfImage " + hex(size_of_image_) + " is not a multiple of the section alignment");
    // Ending exactly at 4 GiB is allowed, hence the 64-bit sum and the strict comparison.
    if (uint64_t{image_base_} + size_of_image_ > (uint64_t{1} << 32))
        throw FileError("SizeOfImage " + hex(size_of_image_) + " from the image base " + hex(image_base_) +
                        " reaches past 4 GiB");
    if (size_of_headers_ == 0 || size_of_headers_ % file_alignment_ != 0 || size_of_headers_ >= size_of_image_)
        throw FileError("SizeOfHeaders " + hex(size_of_headers_) + " does not fit the image");
    // The lowest address the next section may take. Sections must therefore ascend in table order;
    // gaps between them are accepted.
    uint64_t next = align_up(size_of_headers_, section_alignment_);
    for (const Section& s : sections_) {
        if (s.virtual_address % section_alignment_ != 0 || s.virtual_address < next)
            throw FileError("section " + s.name + " at " + hex(s.virtual_address) +
                            " is not aligned or overlaps what comes before it");
        if (s.raw_size && s.raw_offset % file_alignment_ != 0)
            throw FileError("section " + s.name + "'s file data at " + hex(s.raw_offset) + " is not aligned");
        next = align_up(uint64_t{s.virtual_address} + s.span(), section_alignment_);
        if (next > size_of_image_)
            throw FileError("section " + s.name + " ends at " + hex(next) + ", past SizeOfImage " +
                            hex(size_of_image_));
    }
    // An entry point of 0 means the image has none, which a DLL may do.
    if (entry_point_ != 0) {
        const Section* s = section_of(entry_point_);
        if (entry_point_ >= size_of_image_ || !s || !s->executable())
            throw FileError("entry point " + hex(entry_point_) + " is not in the image's code");
    }

    // Called for its checks alone; the list is dropped. It still spends budget, and a later call
    // spends it again.
    base_relocations();
}

// Read from the file's copy of the table, the one the loader applies: a
// loaded image's table may be rewritten by its own entries, the file's not.
std::vector<uint32_t> PeImage::base_relocations() const {
    std::vector<uint32_t> out;
    const auto [relocations, size] = data_directory(5);
    if (!relocations) return out;
    const uint64_t table_end = uint64_t{relocations} + size;
    for (uint64_t at = 0; at < size;) {
        const std::vector<uint8_t> head = read(static_cast<uint32_t>(relocations + at), 8, "base relocation block");
        const uint32_t page = read_u32(head, 0);
        const uint32_t block = read_u32(head, 4);
        // A block counts its own 8-byte head, so a smaller size is false; a size of 0 would also
        // keep the loop at the same place for ever. Entries are 2 bytes, so an odd size cannot be
        // right.
        if (block < 8 || block % 2 != 0 || at + block > size)
            throw FileError("base relocation block at " + hex(relocations + at) + " has size " + std::to_string(block));
        if (page % PAGE != 0 || page >= size_of_image_)
            throw FileError("base relocation block at " + hex(relocations + at) + " names page " + hex(page) +
                            ", not a page of the image");
        spend(COST_OF_ENTRY * block, "base relocations");
        const std::vector<uint8_t> entries =
            read(static_cast<uint32_t>(relocations + at + 8), block - 8, "base relocation block");
        for (uint32_t i = 0; i + 1 < entries.size(); i += 2) {
            const uint16_t entry = read_u16(entries, i);
            // The top 4 bits are the type, the low 12 the offset in the page: 0x3A04 in the block
            // of page 0x2000 is type 3 at 0x2A04.
            const uint16_t type = entry >> 12;
            if (type == RELOCATION_ABSOLUTE) continue;
            if (type != RELOCATION_HIGHLOW)
                throw FileError("base relocation of unknown type " + std::to_string(type) + " in the block at " +
                                hex(relocations + at));
            const uint64_t word = uint64_t{page} + (entry & 0xFFF);
            if (word + 4 > size_of_image_)
                throw FileError("base relocation at " + hex(word) + " lies outside the image");
            // Tests whether the 4-byte word overlaps the table, not just whether it starts there:
            // with a table at 0x5000, a word at 0x4FFC passes and one at 0x4FFD is refused.
            if (word + 4 > relocations && word < table_end)
                throw FileError("base relocation at " + hex(word) + " in the block at " + hex(relocations + at) +
                                " lands on the relocation table itself (" + hex(relocations) + " to " +
                                hex(table_end) + ")");
            // Image-relative addresses of the words to adjust, in table order; a word listed twice
            // is returned twice.
            out.push_back(static_cast<uint32_t>(word));
        }
        at += block;
    }
    return out;
}

} // namespace pe
