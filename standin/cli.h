// What the standin program's commands share: usage errors and the strict
// reading of numbers from arguments; and a module's commands (frame, click,
// render), which the program's main (panel/standin_main.cpp) calls.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace standin::cli {

// Bad arguments: the program prints the message and its usage, and exits 2.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A whole number, decimal or 0x hexadecimal, that fits T; nothing else.
// An argument that is a negative number (a coordinate left of or above the
// gauge), not an option.
inline bool is_negative_number(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
}

template <class T> T parse_integer(const std::string& text, const char* what) {
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    auto [end, error] = std::from_chars(first, last, value, base);
    if (first == last || error != std::errc() || end != last)
        throw UsageError(std::string("bad ") + what + " '" + text + "'");
    return value;
}

// A number as strtod reads it: "inf" and "nan" are taken as written, but a
// finite number too large for a double (1e999) is an error, not infinity.
inline double parse_double(const std::string& text, const char* what) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size())
        throw UsageError(std::string("bad ") + what + " '" + text + "'");
    if (errno == ERANGE && std::isinf(value))
        throw UsageError(std::string("bad ") + what + " '" + text + "': beyond the range of a double");
    return value;
}

// `standin frame|click|render <module file> ...`, the program's own argv.
int run_module_command(int argc, char** argv);
extern const char MODULE_USAGE[]; // its lines, from "usage: "

} // namespace standin::cli
