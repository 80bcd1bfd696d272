// The expected values' format and the comparison: values by number or text,
// missing and unlisted values, problems as differences, malformed rows.
#include <gtest/gtest.h>

#include "tools/expectations.h"
#include "tools/tests/sample_gau.h"

namespace {

// Runs inspect, parse_expectations and compare in turn, and ends each difference with a newline so
// that a row can match up to the end of its line.
std::string all_differences(const char* expected_text, const sample::SampleFile& f = sample::build()) {
    const gau::Inspection inspection = gau::inspect(f.bytes, "sample.gau");
    std::string out;
    for (const std::string& d : gau::compare(inspection, gau::parse_expectations(expected_text, "test.expected")))
        out += d + "\n";
    return out;
}

// A null present or absent skips that half of the test. Values the expected text leaves out are
// differences too, so the output is searched rather than compared whole.
struct Comparison {
    const char* name;
    const char* expected;
    const char* present; // a line expected among the differences
    const char* absent;  // text expected nowhere in them
};

// The sample's bitmap is 512, so 0x201 is reported as 513 against 512, while 0x13 equals the
// module id 19 and gives no line. For a path to be absent it must be both listed and equal: left
// out, it would come back as not expected.
const Comparison comparisons[] = {
    {"text differs", "gauge.name = \"Other\"", "gauge.name: expected \"Other\", found \"Sample_Gauge\"\n", nullptr},
    {"number differs", "elements[1].bitmap = 0x201", "elements[1].bitmap: expected 513, found 512\n", nullptr},
    {"hex equals decimal", "linkage.module_id = 0x13", nullptr, "linkage.module_id"},
    {"integer equals real", "elements[1].table[1].value = 4000", nullptr, "table[1].value"},
    {"real equals integer", "elements[1].x = 11.0", nullptr, "elements[1].x:"},
    {"type differs", "pe.dll = 1", "pe.dll: expected 1, found true\n", nullptr},
    {"missing from the file", "gauge.colour = 3", "gauge.colour: expected 3, not in the file\n", nullptr},
    {"not among the expected", "", "mouse_areas[2].callback: found true, not expected\n", nullptr},
    {"informational never compared", "", nullptr, "address"},
    {"imported functions never compared", "", nullptr, "functions"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Comparison.
void PrintTo(const Comparison& row, std::ostream* os) { *os << row.name; }

class ExpectationsComparison : public testing::TestWithParam<Comparison> {};

TEST_P(ExpectationsComparison, ListsEachDifferenceOnce) {
    const std::string differences = all_differences(GetParam().expected);
    if (GetParam().present) {
        EXPECT_NE(differences.find(GetParam().present), std::string::npos) << differences;
    }
    if (GetParam().absent) {
        EXPECT_EQ(differences.find(GetParam().absent), std::string::npos) << differences;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ExpectationsComparison, testing::ValuesIn(comparisons),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and no two alike: "text differs" becomes text_differs.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(Expectations, ProblemsOfTheFileAreDifferences) {
    sample::SampleFile f = sample::build();
    // Stored low byte first, the 1 changes byte 12 alone, hence the range 12 to 12.
    f.put_u32(f.gauge_header + 12, 1);
    EXPECT_NE(all_differences("", f).find("problem: gauge header: unlisted bytes 12 to 12 are not 0\n"),
              std::string::npos);
}

TEST(Expectations, RefusesMalformedRowsByLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"# header\n\ngauge.name \"x\"", "test.expected:3: expected 'path = value'"},
        {"a = 1\n = 2", "test.expected:2: cannot read"},
        {"a = \"open", "test.expected:1: cannot read"},
        {"a = \"bad \\q escape\"", "test.expected:1: cannot read"},
        {"a = 12abc", "test.expected:1: cannot read"},
        {"a = 0x", "test.expected:1: cannot read"},
        {"a = 99999999999999999999", "test.expected:1: cannot read"},
        {"a = 1e999", "test.expected:1: cannot read"},
        {"a = 9223372036854775808", "test.expected:1: cannot read"},
        {"a = \"\\u0100\"", "test.expected:1: cannot read"},
        {"a = [1]", "test.expected:1: cannot read"},
        {"a = .5", "test.expected:1: cannot read"},
        {"a = 1\r\nb = 2\na = 3", "test.expected:3: a is already given on line 1"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            // Must throw; an exception of another type is not caught below and fails the test as
            // well.
            gau::parse_expectations(text, "test.expected");
            ADD_FAILURE() << "accepted";
        } catch (const gau::ExpectationsError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(Expectations, ReadsEveryValueForm) {
    const auto entries = gau::parse_expectations(
        "  s = \"a \\\"q\\\" \\u0041\"  \n# c\nh = -0x10\nd = -7\nr = 2.5e1\nb = false\nn = null\n"
        "l = \"caf\\u00e9 \xC3\xA9\"\ni = 9223372036854775807\n",
        "m");
    // Stops the test here on a wrong count, since the lines below index up to entry 7.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].expected.as_text(), "a \"q\" A");
    EXPECT_EQ(entries[1].expected.as_integer(), -16);
    EXPECT_EQ(entries[2].expected.as_integer(), -7);
    EXPECT_EQ(entries[3].expected.as_real(), 25.0);
    EXPECT_EQ(entries[4].line, 6);
    EXPECT_EQ(entries[5].expected.type(), gau::Value::Type::Null);
    EXPECT_EQ(entries[6].expected.as_text(), "caf\xE9 \xE9") << "a byte each, as the report writes them";
    EXPECT_EQ(entries[7].expected.as_integer(), INT64_MAX);
}

} // namespace
