/*
 * Reads a whole file into memory and decides whether it is an ELF shared object that this build
 * can load, returning the reason for the first check that fails. The order of the checks matters,
 * because each one makes the next read possible: the file size covers the header, the header
 * places the program headers, and a segment's range is known to be good before its dynamic entries
 * are read.
 */
#include "standin/module_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace standin {

namespace {

#if UINTPTR_MAX == 0xFFFFFFFFu
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
using DynamicEntry = Elf32_Dyn;
constexpr unsigned char CLASS = ELFCLASS32;
constexpr uint16_t MACHINE = EM_386;
constexpr const char* BUILD = "32-bit x86";
#else
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
using DynamicEntry = Elf64_Dyn;
constexpr unsigned char CLASS = ELFCLASS64;
constexpr uint16_t MACHINE = EM_X86_64;
constexpr const char* BUILD = "x86-64";
#endif

// More than any module has; a file with more is not one of ours.
constexpr uint64_t MAX_PROGRAM_HEADERS = 64;
constexpr uint64_t MAX_FILE_BYTES = uint64_t{1} << 30;

// Copies the value out because a file offset need not be aligned for T. There is no bounds check
// here: callers first establish that offset plus sizeof(T) lies within bytes.
template <class T> T at(const std::vector<char>& bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Subtracts rather than adding offset and size, since the sum of two values from the file could
// wrap round. With offset 90, size 20 and file_size 100, 20 <= 10 fails; an empty range exactly at
// the end passes.
bool inside(uint64_t offset, uint64_t size, uint64_t file_size) {
    return offset <= file_size && size <= file_size - offset;
}

} // namespace

std::string module_file_fault(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open the file";
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0) return "cannot read the file";
    // Tested before the buffer is allocated, so the file's length cannot demand more than this
    // limit. An empty file passes here and is refused by the header size check.
    if (static_cast<uint64_t>(length) > MAX_FILE_BYTES) return "far larger than any module";
    in.seekg(0);
    std::vector<char> bytes(static_cast<size_t>(length));
    if (!in.read(bytes.data(), length)) return "cannot read the file";

    const uint64_t size = bytes.size();
    if (size < sizeof(Header)) return "too short for an ELF header (" + std::to_string(size) + " bytes)";
    const auto header = at<Header>(bytes, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
    if (header.e_ident[EI_CLASS] != CLASS || header.e_machine != MACHINE)
        return std::string("an ELF file for another machine than this ") + BUILD + " host";
    if (header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_type != ET_DYN) return "not a shared object";
    // The loop below steps by sizeof(ProgramHeader), so the entry size the file states has to
    // match it exactly.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 || header.e_phnum > MAX_PROGRAM_HEADERS ||
        !inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ProgramHeader), size))
        return "its program headers lie outside the file (truncated?)";
    // The section headers sit at the end of the file: beyond its end, it was cut short.
    if (header.e_shnum != 0 && !inside(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize, size))
        return "its section headers lie past the end of the file (" + std::to_string(size) +
               " bytes): the file is truncated";

    bool loads = false;
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        const auto segment = at<ProgramHeader>(bytes, header.e_phoff + i * sizeof(ProgramHeader));
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        // A segment may take more memory than file bytes, the rest being zero-filled, but not
        // fewer.
        if (!inside(segment.p_offset, segment.p_filesz, size) || segment.p_filesz > segment.p_memsz)
            return "segment " + std::to_string(i) + " runs past the end of the file (" + std::to_string(size) +
                   " bytes): the file is truncated";
        loads |= segment.p_type == PT_LOAD;
        if (segment.p_type == PT_DYNAMIC) {
            // The loader walks the dynamic table to its end: it must have one.
            bool ended = false;
            // Only whole entries are read: with 16-byte entries and p_filesz 40, those at 0 and 16
            // are looked at and the last 8 bytes are ignored.
            for (uint64_t d = 0; d + sizeof(DynamicEntry) <= segment.p_filesz && !ended; d += sizeof(DynamicEntry))
                ended = at<DynamicEntry>(bytes, segment.p_offset + d).d_tag == DT_NULL;
            if (!ended) return "its dynamic table has no end";
            // Reading the first entry is in range, because finding an end proved that at least one
            // whole entry exists.
            if (at<DynamicEntry>(bytes, segment.p_offset).d_tag == DT_NULL) return "its dynamic table is empty";
        }
    }
    if (!loads) return "no loadable segment";
    return "";
}

} // namespace standin
