// The one float-to-integer conversion and the bounded text writer.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/text_writer.h"
#include "host/gauge_host.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t MIN = std::numeric_limits<int32_t>::min();

// The fraction is dropped before the range matters: 2147483647.9 still truncates to MAX, while
// 2147483648.0 is one too many and saturates there. NaN of either sign gives 0.
TEST(TruncateToInt32, TowardZeroAndSaturating) {
    struct Row {
        double value;
        int32_t expected;
    } rows[] = {
        {0.99, 0},  {1.0, 1},   {1.7, 1},          {-0.5, 0},        {-1.7, -1},
        {-0.0, 0},  {NaN, 0},   {-NaN, 0},         {1e300, MAX},     {-1e300, MIN},
        {INF, MAX}, {-INF, MIN}, {2147483647.9, MAX}, {2147483648.0, MAX},
        {-2147483648.9, MIN}, {-2147483649.0, MIN}, {3500.999, 3500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(truncate_to_int32(row.value), row.expected);
    }
}

// A float holds 24 significant bits, so 16777217 (2^24 + 1) lies halfway between two floats and
// goes to the even one, 16777216. Beyond the float range the result is an infinity, not the
// largest float.
TEST(NarrowToFloat, RoundsThroughSinglePrecision) {
    EXPECT_EQ(narrow_to_float(16777217.0), 16777216.0);
    EXPECT_EQ(narrow_to_float(0.1), static_cast<double>(0.1f));
    EXPECT_EQ(narrow_to_float(1e300), INF);
    EXPECT_EQ(narrow_to_float(-1e300), -INF);
    EXPECT_TRUE(std::isnan(narrow_to_float(NaN)));
}

// A host buffer with guard bytes after it: the writer must never touch them.
struct GuardedBuffer {
    static constexpr int GUARD = 16;
    char bytes[GAUGE_STRING_BUFFER_BYTES + GUARD];
    // The text area is filled too, so a missing terminator would leave '#' characters behind the
    // text.
    GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
    bool guard_intact() const {
        for (int i = 0; i < GUARD; ++i)
            if (bytes[GAUGE_STRING_BUFFER_BYTES + i] != '#') return false;
        return true;
    }
};

// The value is narrowed first, then printed, so 1e308 comes out as infinity. The width of 5 counts
// the minus sign (-0.4 gives "-0000"), and the zero flag does not apply to inf and nan, which are
// padded with blanks.
TEST(WriteText, FormatsTheNarrowedValue) {
    const std::string off_legend = std::string("OFF") + std::string(12, ' ') + "%.0f";
    struct Row {
        std::string format;
        double value;
        std::string expected;
    } rows[] = {
        {"%.0f", 1.7, "2"},
        {"%.0f", 16777217.0, "16777216"},
        {"%05.0f", -0.4, "-0000"},
        {"%05.0f", 2340.0, "02340"},
        {"%03.0f\xB0/", 5.0, "005\xB0/"},
        {off_legend, 0.0, std::string("OFF") + std::string(12, ' ') + "0"},
        {"%05.0f", 1e308, "  inf"},
        {"%05.0f", -INF, " -inf"},
        {"%05.2f", 29.92, "29.92"},
        {"%05.0f", NaN, "  nan"},
        {"HDG %03.0f", -NaN, "HDG nan"}, // the sign x86 arithmetic gives a NaN is not shown
        {"%.0f", std::copysign(NaN, -1.0), "nan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        GuardedBuffer buffer;
        // The returned length leaves out the terminating NUL.
        EXPECT_EQ(write_text(buffer.bytes, row.format.c_str(), row.value), row.expected.size());
        EXPECT_EQ(std::string(buffer.bytes), row.expected);
        EXPECT_TRUE(buffer.guard_intact());
    }
}

TEST(WriteText, NeverWritesPastTheBuffer) {
    // The blanks alone outnumber 299 characters, so the legend is long before its number is even
    // printed; the other formats grow by width, by precision or by the value's own digits.
    const std::string long_legend = "HDG OFF" + std::string(300, ' ') + "%.0f";
    const char* formats[] = {long_legend.c_str(), "%0300.0f", "%.200f", "%f"};
    const double values[] = {0.0, NaN, INF, 1e308, 3.4e38, -3.4e38};
    for (const char* format : formats) {
        for (double value : values) {
            SCOPED_TRACE(std::string(format).substr(0, 12) + " " + std::to_string(value));
            GuardedBuffer buffer;
            std::size_t written = write_text(buffer.bytes, format, value);
            // Unlike snprintf, which returns the length the whole text would need, the writer
            // returns what it stored.
            EXPECT_EQ(written, std::strlen(buffer.bytes)) << "what is written is NUL-terminated";
            EXPECT_LE(written, GAUGE_STRING_BUFFER_BYTES - 1);
            EXPECT_TRUE(buffer.guard_intact());
        }
    }
}

// A host that gave no buffer: nothing is written anywhere, and the readout
// returns normally.
TEST(WriteText, NullBufferGetsNothing) {
    EXPECT_EQ(write_text(nullptr, "%05.0f", 1.0), 0u);
    EXPECT_EQ(write_text(nullptr, "%0300.0f", 1e308), 0u);
}

} // namespace

namespace {

// The volatile keeps each read a real one: without it the compiler could reuse an earlier result
// and the later check would prove nothing.
uint16_t x87_control_word() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void set_x87_control_word(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// The buffer starts uninitialised, so the returned string relies on write_text ending its text
// with a NUL.
std::string written(const char* format, double value) {
    char buffer[GAUGE_STRING_BUFFER_BYTES];
    write_text(buffer, format, value);
    return buffer;
}

// Several values sit on or near a rounding tie, where lost precision could change the last digit:
// 2.5, 359.5 and 0.125 are exact halves of the last printed place.
const struct {
    const char* format;
    double value;
} READOUTS[] = {
    {"%05.2f", 29.925}, {"%04.1f", 0.345}, {"%.0f", 359.5}, {"%05.1f", 123.45}, {"%.0f", 2.5},
    {"%04.2f", 0.125},  {"%05.0f", 99999.5}, {"%.0f", 1e-7},  {"%04.1f", 7.45},  {"%05.2f", -0.005},
};

} // namespace

// A host may lower the x87 precision to 24 bits (a Direct3D host does) or
// set a locale whose decimal point is a comma; the texts stay as they are,
// and the host gets its precision back.
TEST(WriteText, IgnoresTheHostsX87PrecisionAndDecimalComma) {
    // The reference texts are taken before anything is changed; both parts below compare with
    // them.
    std::vector<std::string> plain;
    for (const auto& r : READOUTS) plain.push_back(written(r.format, r.value));

    const uint16_t saved = x87_control_word();
    // Bits 8 and 9 select the precision, and both clear means 24 bits: a word of 0x037F becomes
    // 0x007F.
    const uint16_t single = static_cast<uint16_t>(saved & ~0x300);
    set_x87_control_word(single);
    for (size_t i = 0; i < std::size(READOUTS); ++i)
        EXPECT_EQ(written(READOUTS[i].format, READOUTS[i].value), plain[i]) << READOUTS[i].format;
    // The writer must leave the lowered setting as it found it, not reset it to a default.
    EXPECT_EQ(x87_control_word(), single);
    // Restored before the locale part, so that each setting is tried alone and later tests run at
    // the usual precision.
    set_x87_control_word(saved);

    const char* comma_locale = nullptr;
    // A successful setlocale takes effect at once, so the search ends at the first name that is
    // installed; a null result leaves the locale unchanged.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma_locale = name;
            break;
        }
    // The precision checks have already run by now; only the locale part is skipped.
    if (comma_locale == nullptr) GTEST_SKIP() << "no locale with a decimal comma here";
    for (size_t i = 0; i < std::size(READOUTS); ++i)
        EXPECT_EQ(written(READOUTS[i].format, READOUTS[i].value), plain[i]) << READOUTS[i].format;
    // The locale belongs to the whole process, so it goes back to the "C" a program starts with.
    // The checks above do not end the test on failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, "C");
}
