/*
 * Decodes a Windows version resource in two passes. The first turns the bytes into a tree of
 * blocks, checking each length against the enclosing block; the second walks that tree and builds
 * the report. Broken structure throws FileError, while unexpected content is added to problems and
 * reading goes on. Block values are views into the caller's bytes, so those must stay alive until
 * the report is built.
 */
#include "tools/version_info.h"

#include <cstdio>

#include "pe/pe_image.h"

namespace gau {

// The image reader's names, used throughout.
using pe::FileError, pe::hex, pe::read_u16, pe::read_u32;

namespace {

constexpr uint32_t FIXED_INFO_SIGNATURE = 0xFEEF04BD;
// Thirteen 32-bit fields; the last one read starts at offset 48.
constexpr uint32_t FIXED_INFO_BYTES = 52;
constexpr int MAX_DEPTH = 4; // root, StringFileInfo, table, string
constexpr size_t MAX_CHILDREN = 256;

struct Block {
    std::string key;
    uint16_t type;                // 1 text, 0 binary
    std::span<const uint8_t> value;
    std::vector<Block> children;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
uint64_t align4(uint64_t at) { return (at + 3) & ~uint64_t{3}; }

// UTF-16LE text from at up to a NUL or end; characters past 0xFF become '?'.
std::string utf16_text(std::span<const uint8_t> bytes, uint64_t at, uint64_t end, uint64_t* after) {
    std::string out;
    for (; at + 2 <= end; at += 2) {
        const uint16_t c = read_u16(bytes, at);
        if (c == 0) {
            at += 2;
            break;
        }
        // One byte per UTF-16 unit, the Latin-1 form that Value text uses: 0x00E9 becomes byte
        // 0xE9, and a surrogate pair becomes two question marks.
        out += c < 0x100 ? static_cast<char>(c) : '?';
    }
    // Just past the NUL if there was one, otherwise where reading stopped.
    if (after) *after = at;
    return out;
}

// The block at offset, its children read to the given depth. Offsets count
// from the start of the resource, which is where the 4-byte alignment starts.
Block read_block(std::span<const uint8_t> bytes, uint64_t at, uint64_t limit, int depth) {
    const uint16_t length = read_u16(bytes, at);
    // Six bytes are the three header fields. For a child, limit is its parent's end, so it cannot
    // reach beyond the parent.
    if (length < 6 || at + length > limit)
        throw FileError("version block at " + hex(at) + " has length " + std::to_string(length) +
                        " (room for " + std::to_string(limit - at) + ")");
    const uint64_t end = at + length;
    const uint16_t value_length = read_u16(bytes, at + 2);
    Block block;
    block.type = read_u16(bytes, at + 4);
    uint64_t cursor = 0;
    block.key = utf16_text(bytes, at + 6, end, &cursor);
    cursor = align4(cursor);
    // Text values count their length in 16-bit units, binary ones in bytes: a length of 5 means 10
    // bytes for text.
    const uint64_t value_bytes = block.type == 1 ? 2 * uint64_t{value_length} : value_length;
    // The cursor is tested first because end - cursor would wrap round if alignment had carried it
    // past the end.
    if (cursor > end || value_bytes > end - cursor)
        throw FileError("version block \"" + block.key + "\" value runs past its block");
    block.value = bytes.subspan(cursor, value_bytes);
    cursor = align4(cursor + value_bytes);
    // A tail too short for another header is taken as padding.
    while (cursor + 6 <= end) {
        // Tested before descending, which bounds the recursion. The root has depth 0, so a block
        // at depth 4 may have no children.
        if (depth == MAX_DEPTH) throw FileError("version blocks nest deeper than " + std::to_string(MAX_DEPTH));
        if (block.children.size() == MAX_CHILDREN)
            throw FileError("version block \"" + block.key + "\" has over " + std::to_string(MAX_CHILDREN) + " children");
        block.children.push_back(read_block(bytes, cursor, end, depth + 1));
        // read_block has just accepted this length as at least 6, so the loop moves forward every
        // time. A child at 40 of length 30 puts the next at 72.
        cursor = align4(cursor + read_u16(bytes, cursor));
    }
    return block;
}

// Each argument holds two 16-bit numbers, high half first: 0x00010002 and 0x00030004 give 1.2.3.4.
std::string dotted_version(uint32_t most, uint32_t least) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF);
    return buffer;
}

Value fixed_part(const Block& root, std::vector<std::string>& problems) {
    Value fixed = Value::object();
    // A short part gives an empty object and a problem, so the report still has its "fixed"
    // member.
    if (root.value.size() < FIXED_INFO_BYTES) {
        problems.push_back("version resource: fixed part has " + std::to_string(root.value.size()) + " bytes, not 52");
        return fixed;
    }
    const auto v = root.value;
    // A wrong signature is only noted; the fields are read all the same.
    if (read_u32(v, 0) != FIXED_INFO_SIGNATURE)
        problems.push_back("version resource: fixed part signature " + hex(read_u32(v, 0)));
    fixed.add("file_version", Value::text(dotted_version(read_u32(v, 8), read_u32(v, 12))));
    fixed.add("product_version", Value::text(dotted_version(read_u32(v, 16), read_u32(v, 20))));
    // The mark is set through the reference add returns, so it lands on the stored copy.
    fixed.add("file_flags_mask", Value::integer(read_u32(v, 24))).informational();
    fixed.add("file_flags", Value::integer(read_u32(v, 28))).informational();
    fixed.add("file_os", Value::integer(read_u32(v, 32)));
    fixed.add("file_type", Value::integer(read_u32(v, 36)));
    fixed.add("file_subtype", Value::integer(read_u32(v, 40))).informational();
    // The high half comes first and is widened before the shift, since shifting a 32-bit value by
    // 32 is undefined: halves 1 and 2 give 4294967298.
    fixed.add("file_date", Value::integer(uint64_t{read_u32(v, 44)} << 32 | read_u32(v, 48))).informational();
    return fixed;
}

// Text of a string entry: its value up to the first NUL.
std::string string_value(const Block& entry) {
    uint64_t unused;
    // Binary values may have an odd size; the mask leaves out the last byte.
    return utf16_text(entry.value, 0, entry.value.size() & ~uint64_t{1}, &unused);
}

} // namespace

Value read_version_info(std::span<const uint8_t> resource, std::vector<std::string>& problems) {
    const Block root = read_block(resource, 0, resource.size(), 0);
    if (root.key != "VS_VERSION_INFO") problems.push_back("version resource: root key \"" + root.key + "\"");
    Value version = Value::object();
    version.add("fixed", fixed_part(root, problems));
    // Both references are held while the tree grows, which relies on add and push never moving
    // stored values. Both arrays are present even when empty.
    Value& tables = version.add("string_tables", Value::array());
    Value& translations = version.add("translations", Value::array());
    for (const Block& child : root.children) {
        if (child.key == "StringFileInfo") {
            for (const Block& table : child.children) {
                Value& entry = tables.push(Value::object());
                entry.add("key", Value::text(table.key));
                Value& strings = entry.add("strings", Value::object());
                for (const Block& s : table.children) strings.add(s.key, Value::text(string_value(s)));
            }
        } else if (child.key == "VarFileInfo") {
            for (const Block& var : child.children) {
                // Other variables are passed over without a problem, unlike unknown blocks under
                // the root.
                if (var.key != "Translation") continue;
                // Four bytes per entry, language first: 09 04 B0 04 gives 1033 and 1200. A shorter
                // tail is ignored.
                for (size_t at = 0; at + 4 <= var.value.size(); at += 4) {
                    Value& t = translations.push(Value::object());
                    t.add("language", Value::integer(read_u16(var.value, at)));
                    t.add("code_page", Value::integer(read_u16(var.value, at + 2)));
                }
            }
        } else {
            problems.push_back("version resource: unknown block \"" + child.key + "\"");
        }
    }
    return version;
}

} // namespace gau
