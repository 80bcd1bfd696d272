// Text shown between double quotes, as the command line prints it and as
// JSON carries it: quotes and backslashes escaped, bytes outside printable
// ASCII written as hexadecimal escapes in the given format ("\\x%02X" or
// "\\u%04x").
#pragma once

#include <cstdio>
#include <string>

namespace standin {

inline std::string quoted(const std::string& text, const char* byte_escape = "\\x%02X") {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, byte_escape, c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace standin
