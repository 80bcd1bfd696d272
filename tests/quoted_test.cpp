// Quoted text as the command lines print it and the web server's JSON: every
// byte outside printable ASCII escaped (a byte above 0x7F is not sign
// extended), quotes and backslashes too, the rest as it is.
#include <gtest/gtest.h>

#include "host/quoted.h"

namespace {

TEST(QuotedText, EscapesWhatIsNotPrintable) {
    struct Case {
        std::string text;
        const char* command_line;
    } cases[] = {
        {"", R"("")"},
        {"Engine RPM", R"("Engine RPM")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"a\nb\tc", R"("a\x0Ab\x09c")"},
        {std::string("\0z", 2), R"("\x00z")"},
        {"~\x7F\x80\xE9\xFF", R"("~\x7F\x80\xE9\xFF")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(quoted_text(c.text), c.command_line);
    }
}

// The UTF-8 style keeps well-formed printable characters (a window title
// "Réglages" is not "RÃ©glages") and escapes controls, C1 controls included,
// and every byte of a malformed sequence as the byte style does; the text in
// UTF-8 for a JSON library keeps the same characters, each other byte read as
// Latin-1.
TEST(QuotedText, KeepsPrintableUtf8InTheUtf8Styles) {
    struct Case {
        std::string text;
        const char* command_line;
        const char* utf8; // what utf8_or_latin1 gives a JSON library to write
    } cases[] = {
        {"R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9", "\"R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9\"",
         "R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9"},
        {"a\x1B[2Jb\x7F", R"("a\x1B[2Jb\x7F")", "a\x1B[2Jb\x7F"},
        {"\xC2\x9B" "1m", R"("\xC2\x9B1m")", "\xC3\x82\xC2\x9B" "1m"}, // C1 CSI
        {"caf\xE9", R"("caf\xE9")", "caf\xC3\xA9"},                // Latin-1, not UTF-8
        {"\xC0\xAF \xED\xA0\x80 \xE2\x82", R"("\xC0\xAF \xED\xA0\x80 \xE2\x82")", // overlong, surrogate, cut
         "\xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xC2\x80 \xC3\xA2\xC2\x82"},
        {"say \"\xC3\xA9\"", R"("say \")" "\xC3\xA9" R"(\"")", "say \"\xC3\xA9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(quoted_text(c.text, QuoteStyle::command_line_utf8), c.command_line);
        EXPECT_EQ(utf8_or_latin1(c.text), c.utf8);
    }
}

} // namespace
