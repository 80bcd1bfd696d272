// Text shown between double quotes, as the command lines print it: quotes
// and backslashes escaped, each byte outside printable ASCII written as \xNN.
// The UTF-8 style keeps each well-formed UTF-8 character that is not a
// control character as it is (text written by people: window titles) and
// escapes the rest byte by byte as above.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

enum class QuoteStyle { command_line, command_line_utf8 };

// The length of the well-formed UTF-8 sequence of a printable character
// (no C0 or C1 control, no surrogate, no overlong form) at the start of
// text, 0 when there is none there.
inline size_t printable_utf8_length(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    constexpr uint32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0) return 0;
    return length;
}

inline std::string quoted_text(std::string_view text, QuoteStyle style = QuoteStyle::command_line) {
    const bool utf8 = style == QuoteStyle::command_line_utf8;
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t kept = utf8 && c >= 0x80 ? printable_utf8_length(text.substr(i)) : 0;
        if (kept > 0) {
            out += text.substr(i, kept);
            i += kept;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

// The text in UTF-8 for a JSON library to write: each printable UTF-8
// character kept, each other byte above 0x7F read as Latin-1 (text in a code
// page: a panel.cfg's window titles), so that any text can be written; the
// same characters the UTF-8 style above keeps.
inline std::string utf8_or_latin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t kept = c >= 0x80 ? printable_utf8_length(text.substr(i)) : 1;
        if (kept > 0) {
            out += text.substr(i, kept);
            i += kept;
        } else { // U+0080 to U+00FF, in two bytes
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}
