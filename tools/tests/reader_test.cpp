// The reader on the sample module file: what it shows of every record kind,
// the faults it refuses, the layout rules it reports, and every truncation.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <map>

#include <gtest/gtest.h>

#include "tools/inspect.h"
#include "tools/tests/sample_gau.h"

namespace {

using sample::SampleFile;

// Maps each leaf's path to its printed text. The text keeps the type visible: a string has its
// quotes and a real its ".0", so "100" and "100.0" do not compare equal. Should a path occur
// twice, the later leaf replaces the earlier one.
std::map<std::string, std::string> flat_report(const gau::Inspection& inspection) {
    std::map<std::string, std::string> out;
    for (const gau::FlatEntry& e : gau::flatten(inspection.report)) out[e.path] = gau::scalar_text(*e.leaf);
    return out;
}

// Gives one string to search for part of a message and to print on failure. An empty list gives an
// empty string, in which no expected message is found, so the tests below need no separate check
// that there was one.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

TEST(Reader, ShowsEveryPartOfTheSample) {
    const SampleFile f = sample::build();
    const gau::Inspection inspection = gau::inspect(f.bytes, "sample.gau");
    // The undamaged sample has to give neither errors nor problems; otherwise a message in the
    // damage tests below could not be put down to the damage.
    ASSERT_TRUE(inspection.errors.empty()) << joined(inspection.errors);
    EXPECT_TRUE(inspection.problems.empty()) << joined(inspection.problems);
    const auto report = flat_report(inspection);
    // Integers are printed in decimal whatever their usual notation: the machine 332 is 0x14C, and
    // the text colour 16777215 is 0xFFFFFF. The rows are a selection, so a value the report gains
    // does not fail this test.
    const std::pair<const char*, const char*> expected[] = {
        {"pe.machine", "332"},
        {"pe.dll", "true"},
        {"exports.dll_name", "\"Sample_Gauge.gau\""},
        {"exports.names[1]", "\"Linkage\""},
        {"imports[0].dll", "\"KERNEL32.dll\""},
        {"imports[0].functions[0]", "\"LoadLibraryA\""},
        {"linkage.module_id", "19"},
        {"linkage.init_routine", "true"},
        {"import_table.host_table_id", "15"},
        {"gauge.name", "\"Sample_Gauge\""},
        {"gauge.default_width_mm", "100"},
        {"elements[0].kind", "\"static_image\""},
        {"elements[0].bitmap", "256"},
        {"elements[1].offset_y", "15"},
        {"elements[1].table[0].x", "78"},
        {"elements[1].table[1].value", "4000.0"},
        {"elements[2].bitmap", "-1"},
        {"elements[2].text_colour", "16777215"},
        {"elements[2].font_face", "\"Quartz\""},
        {"elements[2].text_flags", "16960"},
        {"elements[3].x_scale", "0.5"},
        {"elements[3].source_y_token", "769"},
        {"elements[3].y_scale", "-2.25"},
        {"elements[4].source_token", "769"},
        {"elements[4].frames", "4"},
        {"elements[5].y_range_first", "100.0"},
        {"elements[5].y_range_second", "-100.0"},
        {"elements[6].offset_x", "30"},
        {"elements[6].rotation_scale", "-1.0"},
        {"elements[6].texture_scale_y", "1.0"},
        {"elements[6].update_rotation", "true"},
        {"elements[6].failure_records", "0"},
        {"mouse_areas[1].text", "\"Sample tip\""},
        {"mouse_areas[1].arguments", "\"empty\""},
        {"mouse_areas[2].type", "\"child\""},
        {"mouse_areas[2].height", "80"},
        {"mouse_areas[2].callback", "true"},
        {"mouse_areas[4].type", "\"end_of_list\""},
        {"bitmaps[0].id", "256"},
        {"bitmaps[0].width", "4"},
        {"bitmaps[1].bits_per_pixel", "24"},
        {"version.fixed.file_version", "\"2.3.4.5\""},
        {"version.fixed.file_os", "65540"},
        {"version.string_tables[0].key", "\"040904b0\""},
        {"version.string_tables[0].strings.FileDescription", "\"Sample\""},
        {"version.translations[0].code_page", "1200"},
    };
    for (const auto& [path, value] : expected) {
        SCOPED_TRACE(path);
        // Checked first because at() throws for a path that is not in the map.
        ASSERT_TRUE(report.count(path));
        EXPECT_EQ(report.at(path), value);
    }
    // The sample has seven elements and five mouse areas, so an entry at index 7 or 5 would mean
    // that the reader went on past the end of a chain or list.
    EXPECT_EQ(report.count("elements[7].kind"), 0u);
    EXPECT_EQ(report.count("mouse_areas[5].type"), 0u);
}

// A row's apply changes a freshly built sample in place, so rows do not affect one another and may
// stand in any order.
struct Damage {
    const char* name;
    std::function<void(SampleFile&)> apply;
    const char* error; // part of the message expected among the errors
};

// The put functions take image-relative addresses, but the gauge records store absolute ones,
// hence IMAGE_BASE + f.elements[1] as a stored value. Setting the count at export_directory + 24
// to 1 hides Linkage, which is the second name. In the resource loop, root + 20 is the second word
// of the first entry, after the 16-byte directory header; its top bit marks a subdirectory and the
// remaining offset 0 is the root itself.
const Damage damages[] = {
    {"chain loops", [](SampleFile& f) { f.put_u32(f.next_lists[2], sample::IMAGE_BASE + f.elements[1]); },
     "loops back to the element at 0x"},
    {"unknown kind", [](SampleFile& f) { f.put_u32(f.elements[3], 7); }, "unknown kind 7"},
    {"next list outside", [](SampleFile& f) { f.put_u32(f.elements[0] + 40, 0xFFFFFF00); }, "next list at 0xffffff00"},
    {"next element below base", [](SampleFile& f) { f.put_u32(f.next_lists[0], 0x100); }, "below the image base"},
    {"needle table too long", [](SampleFile& f) { f.put_u32(f.elements[1] + 116, 100000); }, "100000 table entries"},
    {"needle table at 0", [](SampleFile& f) { f.put_u32(f.elements[1] + 112, 0); }, "at address 0"},
    {"record runs off its section",
     [](SampleFile& f) {
         // Only the last four bytes of the records are left for this element: its kind can be read
         // there, but the rest of the record lies beyond the data.
         f.put_u32(f.data_end - 4, 0);
         // Makes the sixth element's next list lead to that cut-off record.
         f.put_u32(f.next_lists[5], sample::IMAGE_BASE + f.data_end - 4);
     },
     "run past the end of section .data"},
    {"tooltip text outside", [](SampleFile& f) { f.put_u32(f.mouse_areas + 44 + 36, 0x7FFFFFFF); }, "tooltip text"},
    {"mouse list into code", [](SampleFile& f) { f.put_u32(f.gauge_header + 80, sample::IMAGE_BASE + 0x1000); },
     "run past the end of section .text"},
    {"no Linkage export", [](SampleFile& f) { f.put_u32(f.export_directory + 24, 1); },
     "no export named Linkage"},
    {"export count", [](SampleFile& f) { f.put_u32(f.export_directory + 24, 0x10000000); }, "export directory claims"},
    {"resource loop", [](SampleFile& f) { f.put_u32(f.resource_root + 20, 0x80000000); }, "a directory where its data belongs"},
    {"resource entries", [](SampleFile& f) { f.put_u16(f.resource_root + 14, 0xFFFF); }, "claims 65535 entries"},
    {"version block length 0", [](SampleFile& f) { f.put_u16(f.version_data, 0); }, "version block at 0x0 has length 0"},
    {"version child too long", [](SampleFile& f) { f.put_u16(f.version_data + 92, 0xFFF0); }, "version block at"},
};

// Has to stay in the namespace of Damage for GoogleTest to find it; a failure then shows the row's
// name instead of the bytes of the struct.
void PrintTo(const Damage& row, std::ostream* os) { *os << row.name; }

class DamagedSample : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSample, IsRefusedWithAMessage) {
    SampleFile f = sample::build();
    GetParam().apply(f);
    const gau::Inspection inspection = gau::inspect(f.bytes, "damaged.gau");
    // Looks for the message anywhere among the errors, since one damaged word may cause several.
    // Problems are not looked at here.
    EXPECT_NE(joined(inspection.errors).find(GetParam().error), std::string::npos) << joined(inspection.errors);
}

// The names become part of the test names, so two rows must still differ once their spaces and
// punctuation are underscores.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedSample, testing::ValuesIn(damages),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Unlike a Damage row, such a change leaves the file readable: the reader must go through it
// without an error and list the broken rule under problems.
struct RuleBreak {
    const char* name;
    std::function<void(SampleFile&)> apply;
    const char* problem;
};

// A write of 0x01010101 makes all four bytes non-zero, hence the range 12 to 15; the single byte
// at 121 is set through at(), which turns its address into a file offset. The callback is pointed
// at the first element, which is data and not code. Bitmap 256 has 8 bits a pixel: 40 bytes of
// header, 256 palette entries of 4 bytes and 8 bytes of pixels make the 1072 announced, against
// the 40 written as its size.
const RuleBreak rule_breaks[] = {
    {"unlisted byte", [](SampleFile& f) { f.bytes[f.at(f.elements[1] + 121)] = 5; },
     "(needle): unlisted bytes 121 to 121 are not 0"},
    {"unlisted run in the header", [](SampleFile& f) { f.put_u32(f.gauge_header + 12, 0x01010101); },
     "gauge header: unlisted bytes 12 to 15 are not 0"},
    {"callback into data", [](SampleFile& f) { f.put_u32(f.elements[4] + 132, sample::IMAGE_BASE + f.elements[0]); },
     "(icon): update 0x"},
    {"needle angle", [](SampleFile& f) { f.put_u32(f.needle_table + 40, 1); }, "table entry 1 has a non-zero angle"},
    {"font padding", [](SampleFile& f) { f.bytes[f.at(f.elements[2] + 270)] = 'x'; }, "font_face is not NUL-padded"},
    {"next list end word", [](SampleFile& f) { f.put_u32(f.next_lists[3] + 4, 9); }, "second word is not 0"},
    {"element's gauge", [](SampleFile& f) { f.put_u32(f.elements[5] + 32, 0); }, "gauge header address 0x0"},
    {"failure end record", [](SampleFile& f) { f.put_u32(f.failure_list + 4, 1); },
     "failure list's end record is not all 0"},
    {"bitmap short of pixels", [](SampleFile& f) { f.put_u32(f.bitmap_data_entry + 4, 40); },
     "bitmap 256: 40 bytes, its header announces 1072"},
    {"unknown mouse type", [](SampleFile& f) { f.put_u32(f.mouse_areas + 44, 9); }, "unknown type 9"},
};

void PrintTo(const RuleBreak& row, std::ostream* os) { *os << row.name; }

class BrokenRule : public testing::TestWithParam<RuleBreak> {};

TEST_P(BrokenRule, IsReportedAsAProblem) {
    SampleFile f = sample::build();
    GetParam().apply(f);
    const gau::Inspection inspection = gau::inspect(f.bytes, "odd.gau");
    // Without this check a broken rule that was raised to an error could go unnoticed, as the line
    // below searches the problems only.
    EXPECT_TRUE(inspection.errors.empty()) << joined(inspection.errors);
    EXPECT_NE(joined(inspection.problems).find(GetParam().problem), std::string::npos) << joined(inspection.problems);
}

INSTANTIATE_TEST_SUITE_P(Rules, BrokenRule, testing::ValuesIn(rule_breaks),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Every prefix of the file is refused (under the sanitizers: without a fault).
TEST(Reader, RefusesEveryTruncation) {
    const SampleFile f = sample::build();
    // Starts with the empty file and ends one byte short of the whole, which is the one length
    // that must be accepted. The last cut is refused only while the sample's final byte belongs to
    // something the reader checks, so padding added at the end of the sample could break this
    // test.
    for (size_t length = 0; length < f.bytes.size(); ++length) {
        // Views the sample's own buffer without a copy, so f has to outlive the inspection.
        const std::span<const uint8_t> prefix(f.bytes.data(), length);
        const gau::Inspection inspection = gau::inspect(prefix, "cut.gau");
        // Ends the loop at the shortest length accepted, instead of repeating the failure for
        // those after it.
        ASSERT_FALSE(inspection.errors.empty()) << "length " << length;
    }
}

// Numbers in the shortest form that reads back as the same double, a real
// with its ".0"; text byte for byte, each byte read as Latin-1, in ASCII;
// each read back as it was.
TEST(Json, WritesNumbersAndTextThatReadBack) {
    const std::pair<gau::Value, const char*> cases[] = {
        {gau::Value::real(4000.0), "4000.0"},
        {gau::Value::real(0.1), "0.1"},
        {gau::Value::real(1.2345678901234567e-5), "1.2345678901234568e-05"},
        {gau::Value::real(-2.25), "-2.25"},
        {gau::Value::real(1e-300), "1e-300"},
        {gau::Value::real(1e300), "1e+300"},
        {gau::Value::real(std::numeric_limits<double>::quiet_NaN()), "\"NaN\""},
        {gau::Value::real(-std::numeric_limits<double>::infinity()), "\"-Infinity\""},
        {gau::Value::integer(-1), "-1"},
        {gau::Value::text(""), R"("")"},
        {gau::Value::text("a\"b\\c\n\x80"), R"("a\"b\\c\n\u0080")"},
        {gau::Value::text(std::string("\0z\t", 3)), R"("\u0000z\t")"},
        {gau::Value::text("~\x7F\x80\xE9\xFF"), R"("~\u007f\u0080\u00e9\u00ff")"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(gau::scalar_text(value), text);
        // Read back, these would be text values and not reals, so there is no round trip to check.
        if (value.type() == gau::Value::Type::Real && !std::isfinite(value.as_real())) continue; // written as text
        const std::optional<gau::Value> back = gau::read_scalar(text);
        // Has to come before *back, which is undefined for an empty optional.
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(gau::same_scalar(*back, value)) << gau::scalar_text(*back);
    }
}

// The report as it was built: members in the order they were added, two
// spaces a level, empty containers on their line.
TEST(Json, WritesMembersInTheOrderTheyWereAdded) {
    gau::Value report = gau::Value::object();
    report.add("name", gau::Value::text("Z"));
    // Each call returns the value it has just stored, so the chain works inwards: the array in the
    // report, the object in the array, the real in the object.
    report.add("elements", gau::Value::array()).push(gau::Value::object()).add("value", gau::Value::real(2));
    report.add("areas", gau::Value::array());
    // Added last although it sorts first, so a writer that sorted its members would fail here.
    report.add("a", gau::Value::null());
    // The real 2 appears as 2.0, the empty array stays on its line as [], and the text ends with a
    // newline after the closing brace.
    EXPECT_EQ(gau::to_json(report), "{\n"
                                    "  \"name\": \"Z\",\n"
                                    "  \"elements\": [\n"
                                    "    {\n"
                                    "      \"value\": 2.0\n"
                                    "    }\n"
                                    "  ],\n"
                                    "  \"areas\": [],\n"
                                    "  \"a\": null\n"
                                    "}\n");
}

} // namespace
