// What a string element shows besides its number: the colours of its text
// and the format strings of fixed legends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Text colours, as the host's colour words 0x00BBGGRR.
inline constexpr uint32_t WHITE = 0xffffff;
inline constexpr uint32_t MAGENTA = 0xff00ff;
inline constexpr uint32_t GREEN = 0x00ff00;
inline constexpr uint32_t YELLOW = 0x00ecff;
inline constexpr uint32_t BLUE = 0xff8700;

// A fixed legend is a format of the legend, a run of blanks and one number
// conversion. The blanks push the printed number past the right edge of the
// text box, so only the legend is seen; their count is part of the format.

// A string literal as a template argument.
template <std::size_t N> struct FormatText {
    char chars[N];
    constexpr FormatText(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
    }
    static constexpr std::size_t length = N - 1;
};

// legend, then exactly `blanks` blanks, then conversion, NUL-terminated.
template <FormatText legend, std::size_t blanks, FormatText conversion>
inline constexpr auto label_and_blanks_text = [] {
    std::array<char, legend.length + blanks + conversion.length + 1> format{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < legend.length; ++i) format[at++] = legend.chars[i];
    for (std::size_t i = 0; i < blanks; ++i) format[at++] = ' ';
    for (std::size_t i = 0; i < conversion.length; ++i) format[at++] = conversion.chars[i];
    return format;
}();

template <FormatText legend, std::size_t blanks, FormatText conversion>
inline constexpr const char* label_and_blanks = label_and_blanks_text<legend, blanks, conversion>.data();
