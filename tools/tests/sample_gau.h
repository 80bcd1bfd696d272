// A small gauge module file built byte by byte: a PE32 DLL with a code
// section and a data section holding the exports, imports, resources (an
// 8-bit and a 24-bit bitmap, the version resource) and the records of one
// gauge with an element of every kind and a child mouse area. Tests damage
// it at the places it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

inline constexpr uint32_t IMAGE_BASE = 0x10000000;

struct SampleFile {
    std::vector<uint8_t> bytes;

    // Image-relative addresses of the parts a test may damage.
    uint32_t export_directory;
    uint32_t linkage;
    uint32_t import_table;
    uint32_t gauge_header;
    uint32_t elements[7]; // static image, needle, string, slider, icon, moving image, sprite
    uint32_t next_lists[6];
    uint32_t failure_list;
    uint32_t needle_table;
    uint32_t mouse_areas; // parent, tooltip, child, end of parent, end of list
    uint32_t resource_root;
    uint32_t bitmap_data_entry; // of bitmap 256: its data's address and size
    uint32_t version_data;
    uint32_t data_end; // first address past the records

    // File offset of an address in the data section.
    size_t at(uint32_t rva) const;
    void put_u32(uint32_t rva, uint32_t value);
    void put_u16(uint32_t rva, uint16_t value);
};

SampleFile build();

} // namespace sample
