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

// The UTF-8 styles keep well-formed printable characters (a window title
// "Réglages" is not "RÃ©glages") and escape controls, C1 controls included,
// and every byte of a malformed sequence as the byte styles do; the text in
// UTF-8 for a JSON library holds the characters that the JSON style shows.
TEST(QuotedText, KeepsPrintableUtf8InTheUtf8Styles) {
    struct Case {
        std::string text;
        const char* command_line;
        const char* json;
        const char* utf8; // what utf8_or_latin1 gives a JSON library to write
    } cases[] = {
        {"R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9", "\"R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9\"",
         "\"R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9\"", "R\xC3\xA9glages \xE2\x80\x94 \xF0\x9F\x9B\xA9"},
        {"a\x1B[2Jb\x7F", R"("a\x1B[2Jb\x7F")", R"("a\u001b[2Jb\u007f")", "a\x1B[2Jb\x7F"},
        {"\xC2\x9B" "1m", R"("\xC2\x9B1m")", R"("\u00c2\u009b1m")", "\xC3\x82\xC2\x9B" "1m"}, // C1 CSI
        {"caf\xE9", R"("caf\xE9")", R"("caf\u00e9")", "caf\xC3\xA9"},                // Latin-1, not UTF-8
        {"\xC0\xAF \xED\xA0\x80 \xE2\x82", R"("\xC0\xAF \xED\xA0\x80 \xE2\x82")", // overlong, surrogate, cut
         R"("\u00c0\u00af \u00ed\u00a0\u0080 \u00e2\u0082")",
         "\xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xC2\x80 \xC3\xA2\xC2\x82"},
        {"say \"\xC3\xA9\"", R"("say \")" "\xC3\xA9" R"(\"")", R"("say \")" "\xC3\xA9" R"(\"")", "say \"\xC3\xA9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(quoted_text(c.text, QuoteStyle::command_line_utf8), c.command_line);
        EXPECT_EQ(quoted_text(c.text, QuoteStyle::json_utf8), c.json);
        EXPECT_EQ(utf8_or_latin1(c.text), c.utf8);
    }
}

} // namespace
