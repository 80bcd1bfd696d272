// A 32-bit Windows DLL read as bytes: headers, sections, the mapping from
// addresses to file bytes, exports, imports and the resource tree. Nothing
// is loaded or run. Every read is bounds-checked; a structure that cannot be
// read throws FileError with a message naming what and where.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pe {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Little-endian reads at a byte offset of a span; out of bounds throws.
uint16_t read_u16(std::span<const uint8_t> bytes, uint64_t at);
uint32_t read_u32(std::span<const uint8_t> bytes, uint64_t at);
int32_t read_i32(std::span<const uint8_t> bytes, uint64_t at);
double read_f64(std::span<const uint8_t> bytes, uint64_t at);
float read_f32(std::span<const uint8_t> bytes, uint64_t at);

std::string hex(uint64_t value);

struct Section {
    std::string name;
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_offset;
    uint32_t raw_size;
    uint32_t characteristics;

    // Bytes the section spans in memory.
    uint32_t span() const { return virtual_size ? virtual_size : raw_size; }
    bool executable() const;
};

struct Export {
    std::string name;
    uint32_t rva;
};

struct Import {
    std::string dll;
    std::vector<std::string> functions; // "#n" for an import by ordinal
};

// One data leaf of the resource tree: type, name and language ids.
struct Resource {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    uint32_t rva;
    uint32_t size;
};

inline constexpr uint16_t MACHINE_I386 = 0x14C;
inline constexpr uint16_t OPTIONAL_MAGIC_PE32 = 0x10B;
inline constexpr uint16_t FILE_CHARACTERISTIC_DLL = 0x2000;
inline constexpr uint32_t RESOURCE_TYPE_BITMAP = 2;
inline constexpr uint32_t RESOURCE_TYPE_VERSION = 16;

class PeImage {
public:
    // Reads the headers and the section table; throws FileError when they are
    // missing, cut short or not those of a PE32 image.
    explicit PeImage(std::span<const uint8_t> file);

    uint16_t machine() const { return machine_; }
    uint16_t optional_magic() const { return optional_magic_; }
    uint16_t characteristics() const { return characteristics_; }
    uint32_t timestamp() const { return timestamp_; }
    uint32_t image_base() const { return image_base_; }
    uint32_t entry_point() const { return entry_point_; }
    uint32_t size_of_image() const { return size_of_image_; }
    uint32_t size_of_headers() const { return size_of_headers_; }
    const std::vector<Section>& sections() const { return sections_; }

    // n bytes at an image-relative address; bytes past a section's file data
    // but inside its span read as 0. Throws unless one section holds them all.
    std::vector<uint8_t> read(uint32_t rva, uint32_t n, const std::string& what) const;

    // The image-relative address of a preferred-base address (as the records
    // hold them); throws for an address below the image base.
    uint32_t rva_of(uint32_t address, const std::string& what) const;

    // A NUL-terminated string of at most max_length characters at an rva.
    std::string c_string(uint32_t rva, uint32_t max_length, const std::string& what) const;

    // Where an image-relative address's byte lies in the file; throws when
    // no section's file data holds it.
    uint64_t file_offset(uint32_t rva, const std::string& what) const;

    // Whether a preferred-base address lies in an executable section.
    bool is_code_address(uint32_t address) const;

    // Directory entry i (0 exports, 1 imports, 2 resources, 5 base
    // relocations, 9 thread-local storage): rva and size.
    std::pair<uint32_t, uint32_t> data_directory(uint32_t index) const;

    // The export directory: the DLL name it records and its named exports.
    std::string export_dll_name() const;
    std::vector<Export> exports() const;

    std::vector<Import> imports() const;

    // Every leaf of the resource tree (type / id / language), in tree order.
    std::vector<Resource> resources() const;

    // What a bitmap resource's header says that its data cannot be: a size
    // beyond 65536 a side or 32 bits a pixel ("bitmap 256: implausible size
    // 65535 x 65535 x 33"), or more bytes than the resource holds ("bitmap
    // 256: 1078 bytes, its header announces 17179738152"); "" when they agree.
    // Throws FileError when it has no BITMAPINFOHEADER.
    std::string bitmap_fault(const Resource& resource) const;

    // The bitmap resource of an id as the bytes of a BMP file (the resource
    // is one without its 14-byte file header); empty when there is none.
    std::vector<uint8_t> bitmap_file(uint32_t id) const;

    // What the system's loader checks before it maps the image: the section
    // and file alignments, the sections lying in order inside SizeOfImage,
    // the entry point in code, and every base relocation block (its page
    // inside the image, its entries of known types). Throws FileError at the
    // first fault.
    void check_loadable() const;

    // The image-relative address of every word a base relocation moves, in
    // table order, read from the file; throws FileError for a block or entry
    // that check_loadable refuses, and for an entry that lands on the table.
    std::vector<uint32_t> base_relocations() const;

private:
    const Section* section_of(uint32_t rva) const;
    // Charges reading work to the file's budget: names, entries and
    // directories visited. A file may ask for a small multiple of its own
    // size, no more; beyond that, FileError.
    void spend(uint64_t units, const std::string& what) const;

    std::span<const uint8_t> file_;
    uint16_t machine_ = 0;
    uint16_t optional_magic_ = 0;
    uint16_t characteristics_ = 0;
    uint32_t timestamp_ = 0;
    uint32_t image_base_ = 0;
    uint32_t entry_point_ = 0;
    uint32_t section_alignment_ = 0;
    uint32_t file_alignment_ = 0;
    uint32_t size_of_image_ = 0;
    uint32_t size_of_headers_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> directories_;
    std::vector<Section> sections_;
    mutable uint64_t budget_ = 0;
};

} // namespace pe
