// The version resource: a tree of blocks (length, value length, type, UTF-16
// key, value, children), read with a depth limit.
#pragma once

#include <cstdint>
#include <span>

#include "tools/value.h"

namespace gau {

// The version resource as a report: the fixed part, every string table with
// its strings in file order, and the translation entries. Throws FileError.
Value read_version_info(std::span<const uint8_t> resource, std::vector<std::string>& problems);

} // namespace gau
