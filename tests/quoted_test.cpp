// Quoted text as the command lines print it and as JSON carries it: every
// byte outside printable ASCII escaped (a byte above 0x7F is not sign
// extended), quotes and backslashes too, the rest as it is.
#include <gtest/gtest.h>

#include "host/quoted.h"

namespace {

TEST(QuotedText, EscapesWhatIsNotPrintableInEitherStyle) {
    struct Case {
        std::string text;
        const char* command_line;
        const char* json;
    } cases[] = {
        {"", R"("")", R"("")"},
        {"Engine RPM", R"("Engine RPM")", R"("Engine RPM")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")", R"("say \"hi\" \\ bye")"},
        {"a\nb\tc", R"("a\x0Ab\x09c")", R"("a\u000ab\u0009c")"},
        {std::string("\0z", 2), R"("\x00z")", R"("\u0000z")"},
        {"~\x7F\x80\xE9\xFF", R"("~\x7F\x80\xE9\xFF")", R"("~\u007f\u0080\u00e9\u00ff")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        EXPECT_EQ(quoted_text(c.text), c.command_line);
        EXPECT_EQ(quoted_text(c.text, QuoteStyle::json), c.json);
    }
}

} // namespace
