// A .gau file read as data: its headers, exports, imports, the records that
// Linkage leads to, its bitmaps and its version resource.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/value.h"

namespace gau {

struct Inspection {
    Value report = Value::object();
    // What could not be read: the file is invalid or damaged there.
    std::vector<std::string> errors;
    // What was read but breaks a layout rule (a non-zero unlisted byte,
    // a callback that does not point at code).
    std::vector<std::string> problems;
};

// Never throws for any input bytes; errors and problems are also listed in
// the report ("errors", "problems").
Inspection inspect(std::span<const uint8_t> file, const std::string& file_name);

} // namespace gau
