/*
 * Turns the text of expected values into entries and lists how an inspection departs from them.
 * parse_expectations cuts the text into lines and hands what follows the first equals sign to
 * parse_value, which picks the type from the spelling of the literal and leaves quoted strings to
 * parse_string. Both of these report bad input by returning false, which parse_expectations turns
 * into an exception with the file name and line number. compare flattens the report into leaves
 * and checks in both directions, from expectation to leaf and then from leaf to expectation.
 */
#include "tools/expectations.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

namespace gau {

namespace {

// The carriage return is in the set so that lines ending in CRLF parse like lines ending in LF. A
// string of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A JSON string literal's content; only the escapes this format needs.
bool parse_string(std::string_view literal, std::string& out) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return false;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        char c = literal[i];
        // A bare quote before the last character means that text follows the closing quote, as in
        // "a" "b".
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the escaped character and requires one more after it. In the three characters
        // "\" the final quote is the escaped one, so the string has no end and is refused.
        if (++i + 1 >= literal.size()) return false;
        switch (literal[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'u': {
            if (i + 5 >= literal.size()) return false;
            const std::string digits(literal.substr(i + 1, 4));
            char* end = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
            if (end != digits.c_str() + 4 || code > 0xFF) return false;
            out += static_cast<char>(code);
            i += 4;
            break;
        }
        default: return false;
        }
    }
    return true;
}

// An expected value: string, true, false, null, integer (decimal or 0x) or real.
bool parse_value(std::string_view literal, Value& out) {
    if (literal.empty()) return false;
    if (literal.front() == '"') {
        std::string text;
        if (!parse_string(literal, text)) return false;
        out = Value::text(std::move(text));
        return true;
    }
    if (literal == "true" || literal == "false") {
        out = Value::boolean(literal == "true");
        return true;
    }
    if (literal == "null") {
        out = Value::null();
        return true;
    }
    const std::string s(literal);
    const bool negative = s[0] == '-';
    // The sign is set aside before the base is chosen, so -0x10 counts as hexadecimal and gives
    // -16.
    const std::string digits = negative ? s.substr(1) : s;
    const bool hexadecimal = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // The spelling decides the type: 4000 becomes an integer, 4000.0 goes on to strtod and becomes
    // a real.
    if (hexadecimal || digits.find_first_not_of("0123456789") == std::string::npos) {
        if (digits.empty()) return false;
        errno = 0;
        char* end = nullptr;
        const unsigned long long magnitude = std::strtoull(digits.c_str(), &end, hexadecimal ? 16 : 10);
        // The cap at the largest int64_t keeps the cast and the negation below from overflowing.
        // It also means that -9223372036854775808 is refused.
        if (*end || errno == ERANGE || magnitude > 0x7FFFFFFFFFFFFFFFull) return false;
        const int64_t value = static_cast<int64_t>(magnitude);
        out = Value::integer(negative ? -value : value);
        return true;
    }
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // strtod accepts inf and nan, which isfinite turns away. The test of *end refuses trailing
    // text, such as a # remark after a number.
    if (*end || errno == ERANGE || !std::isfinite(d)) return false;
    out = Value::real(d);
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
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = file_name + ":" + std::to_string(line_number) + ": ";
        // The first equals sign splits the line, so a value may contain one but a path can't.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) throw ExpectationsError(where + "expected 'path = value'");
        const std::string path(trimmed(line.substr(0, equals)));
        Value expected = Value::null();
        if (path.empty() || !parse_value(trimmed(line.substr(equals + 1)), expected))
            throw ExpectationsError(where + "cannot read '" + std::string(line) + "'");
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

    // by_path points into this vector, so it must stay alive and unchanged until the last lookup.
    const std::vector<FlatEntry> found = flatten(inspection.report);
    std::map<std::string, const FlatEntry*> by_path;
    for (const FlatEntry& f : found) by_path.emplace(f.path, &f);
    std::map<std::string, bool> expected_paths;
    for (const Expectation& m : expectations) {
        expected_paths.emplace(m.path, true);
        // Informational leaves are in the map too: an expectation may name one and is then
        // compared, while the last loop doesn't demand that it be named.
        const auto it = by_path.find(m.path);
        if (it == by_path.end())
            differences.push_back(m.path + ": expected " + scalar_text(m.expected) + ", not in the file");
        else if (!same_scalar(*it->second->leaf, m.expected))
            differences.push_back(m.path + ": expected " + scalar_text(m.expected) + ", found " +
                                  scalar_text(*it->second->leaf));
    }
    for (const FlatEntry& f : found)
        if (!f.informational && !expected_paths.count(f.path))
            differences.push_back(f.path + ": found " + scalar_text(*f.leaf) + ", not expected");
    return differences;
}

} // namespace gau
