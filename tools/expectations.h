// The comparison of a module's inspection with its expected values: one
// "path = value" line per expected leaf of the report ("gauge.name =
// "Tarvek_EngRPM"", "elements[1].table[1].value = 4000.0"). Blank lines and
// lines starting with # are skipped. Values are JSON scalars; integers may
// also be written in hexadecimal (0x83).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/inspect.h"

namespace gau {

struct ExpectationsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Expectation {
    std::string path;
    Value expected;
    int line;
};

// Throws ExpectationsError naming the line of the first malformed row or a path
// given twice.
std::vector<Expectation> parse_expectations(std::string_view text, const std::string& file_name);

// One line per difference: a value that differs, an expected leaf the file
// lacks, a compared leaf of the file that the expectations do not name, and
// every problem and error of the inspection. Empty when all match.
std::vector<std::string> compare(const Inspection& inspection, const std::vector<Expectation>& expectations);

} // namespace gau
