// Text shown between double quotes, as the command lines print it and as JSON
// carries it: quotes and backslashes escaped, each byte outside printable
// ASCII written as an escape (\xNN on a command line; \u00nn in JSON, the
// byte read as Latin-1).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

enum class QuoteStyle { command_line, json };

inline std::string quoted_text(std::string_view text, QuoteStyle style = QuoteStyle::command_line) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            if (style == QuoteStyle::json)
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            else
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
