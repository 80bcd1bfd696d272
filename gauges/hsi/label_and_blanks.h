// Format strings of fixed legends: the legend, a run of blanks and one number
// conversion. The blanks push the printed number past the right edge of the
// text box, so only the legend is seen; their count is part of the format.
#pragma once

#include <array>
#include <cstddef>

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
