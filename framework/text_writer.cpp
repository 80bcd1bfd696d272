#include "framework/text_writer.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "host/gauge_host.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
// The Windows runtime's printf works out digits with x87 arithmetic, which
// assumes double precision. A host may lower the x87 precision (a Direct3D
// host runs its main thread, where gauges run, at 24 bits): while a readout
// is formatted it is double precision, and the host's setting comes back.
class X87DoublePrecision {
public:
    X87DoublePrecision() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        const uint16_t wanted = static_cast<uint16_t>((saved_ & ~0x300u) | 0x200u);
        asm volatile("fldcw %0" : : "m"(wanted));
    }
    ~X87DoublePrecision() { asm volatile("fldcw %0" : : "m"(saved_)); }
    X87DoublePrecision(const X87DoublePrecision&) = delete;
    X87DoublePrecision& operator=(const X87DoublePrecision&) = delete;

private:
    uint16_t saved_ = 0;
};
#else
struct X87DoublePrecision {};
#endif

// A host may have set a C locale whose decimal point is a comma: a readout
// keeps the point. The separator is the first one after the first digit.
// Written out by hand: the modules import no more of the runtime for it.
std::size_t with_decimal_point(char* text, std::size_t length) {
    const char* point = std::localeconv()->decimal_point;
    if (point == nullptr || point[0] == '\0' || (point[0] == '.' && point[1] == '\0')) return length;
    std::size_t wide = 0;
    while (point[wide] != '\0') ++wide;
    std::size_t at = 0;
    while (at < length && !(text[at] >= '0' && text[at] <= '9')) ++at;
    for (; at + wide <= length; ++at) {
        std::size_t matched = 0;
        while (matched < wide && text[at + matched] == point[matched]) ++matched;
        if (matched < wide) continue;
        text[at] = '.';
        for (std::size_t from = at + wide; from <= length; ++from) text[from - wide + 1] = text[from];
        return length - (wide - 1);
    }
    return length;
}

} // namespace

std::size_t write_text(char* buffer, const char* format, double value) {
    if (buffer == nullptr) return 0;
    // A NaN reads "nan" whatever its sign, in every build: the sign that x86
    // arithmetic gives a NaN says nothing, and only glibc would print it.
    double shown = narrow_to_float(value);
    if (std::isnan(shown)) shown = std::fabs(shown);
    int wanted;
    {
        X87DoublePrecision double_precision;
        wanted = std::snprintf(buffer, GAUGE_STRING_BUFFER_BYTES, format, shown);
    }
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t written = static_cast<std::size_t>(wanted);
    written = written < GAUGE_STRING_BUFFER_BYTES ? written : GAUGE_STRING_BUFFER_BYTES - 1;
    return with_decimal_point(buffer, written);
}
