/*
 * Parses the rows of an expected-values text and holds them against an inspection.
 * parse_expectations cuts the text into lines and hands what follows the first equals sign to
 * parse_value; the first bad row ends the parse with an exception, so a caller gets no partial
 * list. compare flattens the report and checks it both ways, expected leaves against found ones
 * and then found against expected, after listing the inspection's errors and problems.
 */
#include "tools/expectations.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace gau {

namespace {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// An expected value: a JSON scalar, or an integer in hexadecimal (0x83, -0x10).
bool parse_value(std::string_view literal, Value& out) {
    // The sign is cut off first: -0x10 gives the digits 0x10, magnitude 16 and value -16. A bare
    // 0x is too short for the branch below and goes to read_scalar.
    const bool negative = literal.starts_with('-');
    const std::string digits(literal.substr(negative ? 1 : 0));
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        errno = 0;
        char* end = nullptr;
        const unsigned long long magnitude = std::strtoull(digits.c_str(), &end, 16);
        // A leftover character is a bad digit: for 0x1G parsing stops at G. The magnitude must fit
        // int64_t before the cast, which also keeps the negation from overflowing.
        if (*end || errno == ERANGE || magnitude > 0x7FFFFFFFFFFFFFFFull) return false;
        const int64_t value = static_cast<int64_t>(magnitude);
        out = Value::integer(negative ? -value : value);
        return true;
    }
    std::optional<Value> value = read_scalar(literal);
    if (!value) return false;
    out = std::move(*value);
    return true;
}

} // namespace

std::vector<Expectation> parse_expectations(std::string_view text, const std::string& file_name) {
    std::vector<Expectation> entries;
    std::map<std::string, int> seen;
    int line_number = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, newline));
        // Without the npos case, newline + 1 would wrap to 0 and the last line would be read again
        // forever.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = file_name + ":" + std::to_string(line_number) + ": ";
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) throw ExpectationsError(where + "expected 'path = value'");
        const std::string path(trimmed(line.substr(0, equals)));
        Value expected = Value::null();
        if (path.empty() || !parse_value(trimmed(line.substr(equals + 1)), expected))
            throw ExpectationsError(where + "cannot read '" + std::string(line) + "'");
        // emplace keeps the first entry, so it->second is the line that gave the path first.
        if (auto [it, fresh] = seen.emplace(path, line_number); !fresh)
            throw ExpectationsError(where + path + " is already given on line " + std::to_string(it->second));
        entries.push_back({path, std::move(expected), line_number});
    }
    return entries;
}

std::vector<std::string> compare(const Inspection& inspection, const std::vector<Expectation>& expectations) {
    std::vector<std::string> differences;
    for (const std::string& e : inspection.errors) differences.push_back("error: " + e);
    for (const std::string& p : inspection.problems) differences.push_back("problem: " + p);

    const std::vector<FlatEntry> found = flatten(inspection.report);
    std::map<std::string, const FlatEntry*> by_path;
    for (const FlatEntry& f : found) by_path.emplace(f.path, &f);
    std::map<std::string, bool> expected_paths;
    for (const Expectation& m : expectations) {
        expected_paths.emplace(m.path, true);
        const auto it = by_path.find(m.path);
        if (it == by_path.end())
            differences.push_back(m.path + ": expected " + scalar_text(m.expected) + ", not in the file");
        else if (!same_scalar(*it->second->leaf, m.expected))
            differences.push_back(m.path + ": expected " + scalar_text(m.expected) + ", found " +
                                  scalar_text(*it->second->leaf));
    }
    // Informational leaves are skipped only here; a row that names one is still compared above.
    for (const FlatEntry& f : found)
        if (!f.informational && !expected_paths.count(f.path))
            differences.push_back(f.path + ": found " + scalar_text(*f.leaf) + ", not expected");
    return differences;
}

} // namespace gau
