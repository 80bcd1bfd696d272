// The records of loaded modules read as raw little-endian bytes at the
// offsets the host uses (32-bit builds only), not through the structs.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

using Bytes = const uint8_t*;

// The bytes are copied with memcpy, so the read does not depend on the alignment of base + offset
// or on the type behind it. The word comes out in the machine's byte order: on a little-endian
// build, bytes 13 00 00 00 give 0x13. Nothing is bounds-checked here; the caller must know that
// four bytes exist.
uint32_t word(Bytes base, size_t offset) {
    uint32_t w;
    std::memcpy(&w, base + offset, sizeof w);
    return w;
}

// Turns an address word found inside a record back into a pointer. This works only where pointers
// are 32 bits wide, because a record has room for no more. A word of 0 becomes a null pointer, so
// a caller must test the word or the result before following it.
Bytes at(uint32_t address) { return reinterpret_cast<Bytes>(static_cast<uintptr_t>(address)); }

// One field of a record: an exact word, a word that is any non-zero address,
// a 64- or 32-bit float, or NUL-padded text.
struct Field {
    // ADDRESS carries no expected value, because where a module's data and code land is decided at
    // load time. A test that cares about the target follows the word itself with at().
    enum Type { WORD, ADDRESS, F64, F32, TEXT } type;
    size_t offset;
    uint32_t word = 0;
    double number = 0.0;
    const char* text = nullptr;
    size_t text_bytes = 0;

    // WORD, ADDRESS and F32 all take 4 bytes. TEXT takes its whole padded width, so the padding
    // counts as listed and is compared with the text.
    size_t size() const { return type == F64 ? 8 : type == TEXT ? text_bytes : 4; }
};

// The value parameter is unsigned, so signed coordinates convert modulo 2^32: -1 becomes
// 0xFFFFFFFF, the same four bytes as the signed int. That lets one WORD type serve both signed and
// unsigned fields.
Field w(size_t offset, uint32_t value) { return {Field::WORD, offset, value}; }
Field address(size_t offset) { return {Field::ADDRESS, offset}; }
Field f64(size_t offset, double value) { return {Field::F64, offset, 0, value}; }
// The float is widened to double for storage and narrowed again in expect_record. Each float fits
// a double exactly, so the round trip loses nothing.
Field f32(size_t offset, float value) { return {Field::F32, offset, 0, value}; }
Field text(size_t offset, const char* value, size_t bytes) {
    // The initialiser is positional: the 0 and 0.0 fill word and number only to reach text and
    // text_bytes. Reordering the members of Field would break these builders.
    return {Field::TEXT, offset, 0, 0.0, value, bytes};
}

// Checks the listed fields and that every other byte of the record is 0.
void expect_record(const char* what, Bytes record, size_t size, const std::vector<Field>& fields) {
    SCOPED_TRACE(what);
    // Holds offsets of single bytes, not of fields, so that the sweep at the end can tell which
    // bytes some field has already accounted for. An F64 at 8 adds 8 to 15.
    std::set<size_t> listed;
    for (const Field& field : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << field.offset);
        // Checked before any read, so a field that runs past the record is reported and not read.
        // ASSERT leaves only this function: the remaining fields and the sweep for unlisted bytes
        // are skipped, while the calling test goes on.
        ASSERT_LE(field.offset + field.size(), size);
        for (size_t i = 0; i < field.size(); ++i) listed.insert(field.offset + i);
        switch (field.type) {
        case Field::WORD: EXPECT_EQ(word(record, field.offset), field.word); break;
        case Field::ADDRESS: EXPECT_NE(word(record, field.offset), 0u); break;
        case Field::F64: {
            double d;
            std::memcpy(&d, record + field.offset, 8);
            // Equality is exact, with no tolerance, so an expected literal must round to the very
            // double the module holds. Scales such as -0.47244094488189 therefore need all their
            // digits.
            EXPECT_EQ(d, field.number);
            break;
        }
        case Field::F32: {
            float f;
            std::memcpy(&f, record + field.offset, 4);
            EXPECT_EQ(f, static_cast<float>(field.number));
            break;
        }
        case Field::TEXT: {
            // Both strings are built to the full field width, so NULs take part in the comparison:
            // "Quartz" in 32 bytes means 6 letters followed by 26 zero bytes. Leftover bytes after
            // the terminator would fail.
            std::string padded(field.text);
            padded.resize(field.text_bytes, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + field.offset), field.text_bytes),
                      padded);
            break;
        }
        }
    }
    // This sweep makes each field list a complete description of its record. A value that appears
    // at an unlisted offset fails even if no test knows of it, and an empty list means that the
    // whole record must be zero.
    for (size_t i = 0; i < size; ++i)
        if (!listed.count(i)) {
            EXPECT_EQ(record[i], 0) << "unlisted byte " << i;
        }
}

// The common element header fields; kind fields follow.
std::vector<Field> element(uint32_t kind, int32_t bitmap, int32_t x, int32_t y, int32_t offset_x,
                           int32_t offset_y, uint32_t gauge, bool last, uint32_t failures) {
    // Word 40 is the link that read_registration follows: an address while another element comes
    // after this one, 0 in the last. Words 32 and 44 are compared exactly, so each element must
    // point back to its own gauge header and share one failure list. Offsets left out here, such
    // as 16 and 20, must be zero unless a kind field lists them.
    std::vector<Field> f = {w(0, kind), w(4, static_cast<uint32_t>(bitmap)), w(8, x), w(12, y),
                            w(24, offset_x), w(28, offset_y), w(32, gauge),
                            last ? w(40, 0) : address(40), w(44, failures), w(48, 0x83)};
    return f;
}

// Joins header fields and kind fields into one list for expect_record. The left side is taken by
// value and extended, so shared constants such as NEEDLE_FIELDS stay unchanged. Repeated offsets
// are kept, and each entry is then checked on its own.
std::vector<Field> operator+(std::vector<Field> a, const std::vector<Field>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A loaded module's data, without running any of its code.
class LoadedRecords {
public:
    // RTLD_NOW resolves the module's undefined symbols during the load, so one that cannot be
    // resolved shows up as a failed load and not later. Failure leaves library_ null, which tests
    // must rule out through loaded() before they ask for symbols.
    explicit LoadedRecords(const std::string& path) : library_(dlopen(path.c_str(), RTLD_NOW)) {}
    // Pointers returned by symbol(), and all those reached from them, lead into the loaded module.
    // The tests therefore keep this object alive for as long as they read records.
    ~LoadedRecords() {
        if (library_) dlclose(library_);
    }
    // Gives null when the module does not export the name. With glibc a null handle means the
    // default search scope and not an error, which is why loaded() has to be checked first.
    Bytes symbol(const char* name) const { return static_cast<Bytes>(dlsym(library_, name)); }
    bool loaded() const { return library_ != nullptr; }

private:
    void* library_;
};

// What read_registration found: pointers into the loaded module, valid only while its
// LoadedRecords lives. The failure list is kept as the raw address word so that it can be compared
// directly with word 44 of each element.
struct Chain {
    Bytes header;
    uint32_t failures = 0;
    std::vector<Bytes> elements;
};

// Reads Linkage, ImportTable and the gauge header, and follows the chain.
Chain read_registration(const LoadedRecords& module, const char* name) {
    Bytes linkage = module.symbol("Linkage");
    Bytes import_table = module.symbol("ImportTable");
    EXPECT_TRUE(linkage && import_table);
    // GoogleTest's ASSERT macros need a void function, so this one records a failure and returns
    // an empty chain. The element count that each test asserts next then fails, before a null
    // header is followed.
    if (!linkage || !import_table) return {};
    expect_record("Linkage", linkage, 32,
                  {w(0, 0x13), address(4), address(8), w(20, 0x800), address(24)});
    expect_record("ImportTable", import_table, 16, {w(0, 0x0F)});

    // Word 24 of Linkage leads to the gauge header, and everything else is reached from there: the
    // name at 4, the list holding the first element at 8 and the mouse records at 80.
    Chain chain{at(word(linkage, 24))};
    expect_record("gauge header", chain.header, 196,
                  {w(0, 800), address(4), address(8), w(44, 100), address(80), address(84)});
    EXPECT_STREQ(reinterpret_cast<const char*>(at(word(chain.header, 4))), name);
    // This word lies directly after the 196 bytes checked above, so it has to be read separately.
    // It must still be 0 in a module that has only been loaded.
    EXPECT_EQ(word(chain.header, 196), 0u) << "first-draw flag";

    // The header does not point at the first element but at a list whose first word does. The next
    // lists further down have the same indirection.
    Bytes root = at(word(chain.header, 8));
    Bytes e = at(word(root, 0));
    // The first element supplies the expected failure list for all the others. An element with a
    // list of its own would fail on word 44, even if that list were also empty.
    chain.failures = word(e, 44);
    expect_record("failure list", at(chain.failures), 12, {});
    // The limit of 64 ends the walk if the links form a loop. It is above the largest chain
    // expected here, 50 elements, so a looping or overlong chain still fails the caller's count.
    while (e != nullptr && chain.elements.size() < 64) {
        chain.elements.push_back(e);
        uint32_t next_list = word(e, 40);
        if (next_list == 0) break;
        // A next list is two words long, the address of one element and a closing 0. A second
        // element in the list would be skipped by this walk, so the 0 is checked before moving on.
        EXPECT_EQ(word(at(next_list), 4), 0u) << "next list ends with a 0 word";
        e = at(word(at(next_list), 0));
    }
    return chain;
}

// Mouse records lie side by side, 44 bytes apart, and a record whose first word is 0 ends them.
// That end record is included in the result, so the counts in the tests include it too. The limit
// of 64 stops the walk when no end record turns up.
std::vector<Bytes> mouse_records(Bytes header) {
    std::vector<Bytes> records;
    for (Bytes m = at(word(header, 80));; m += 44) {
        records.push_back(m);
        if (word(m, 0) == 0 || records.size() == 64) break;
    }
    return records;
}

// Unlike an unused field, this word is not zero, so each record without a cursor has to list it
// explicitly or the check for unlisted bytes would fail.
constexpr uint32_t NO_CURSOR = 0xFFFFFFFF;

// expect_record can only show that words 36 and 40 are non-zero, so both are followed here: 36 to
// the text itself and 40 to an argument list that is empty, a single 0 word.
void expect_tooltip(Bytes record, const char* tooltip) {
    expect_record("tooltip", record, 44, {w(0, 4), w(20, NO_CURSOR), address(36), address(40)});
    EXPECT_STREQ(reinterpret_cast<const char*>(at(word(record, 36))), tooltip);
    expect_record("tooltip arguments", at(word(record, 40)), 4, {});
}

// A round gauge as its records must be: the dial, then needles with their
// pivot and table, and the tooltip.
struct TablePoint {
    int32_t x, y;
    double value;
};

// One needle in chain order. Whether it is the last element is not stored, because the test
// derives that from its position in the list.
struct RoundNeedle {
    int32_t bitmap;
    int32_t pivot_x, pivot_y;
    std::vector<TablePoint> table;
};

struct RoundGaugeRecords {
    const char* module;
    const char* tooltip;
    int32_t dial;
    int32_t x, y; // every needle's position
    std::vector<RoundNeedle> needles;
};

// GoogleTest prints a parameter through this operator when a test fails. It has to stay in the
// namespace of RoundGaugeRecords to be found by argument lookup.
std::ostream& operator<<(std::ostream& out, const RoundGaugeRecords& g) { return out << g.module; }

// Rows stand in the order in which the module stores them and need not rise in value: COOLANT
// starts at 120.0 and ends at 0.0. These tables must be defined before ROUND_GAUGES, which copies
// them during static initialisation.
const std::vector<TablePoint> RPM{{78, 228, 0.0}, {275, 226, 4000.0}};
const std::vector<TablePoint> PROP{{75, 228, 0.0}, {275, 226, 2000.0}};
const std::vector<TablePoint> TORQUE{{68, 198, 0.0}, {286, 199, 3500.0}};
const std::vector<TablePoint> COOLANT{{232, 69, 120.0}, {233, 268, 0.0}};
const std::vector<TablePoint> CHT{{118, 268, 0.0}, {117, 71, 300.0}};
const std::vector<TablePoint> OIL_TEMPERATURE{{231, 70, 120.0}, {233, 270, 0.0}};
const std::vector<TablePoint> OIL_PRESSURE{{87, 243, 0.0}, {84, 95, 80.0}};
const std::vector<TablePoint> EXHAUST{{223, 66, 650.0}, {223, 273, 0.0}};
const std::vector<TablePoint> MANIFOLD{{101, 259, 0.0}, {101, 83, 100.0}};
const std::vector<TablePoint> BOOST{{76, 228, 0.0}, {274, 227, 100.0}};
const std::vector<TablePoint> G{{174, 284, -6.0}, {63, 169, 0.0}, {273, 113, 10.0}};
const std::vector<TablePoint> LOAD{{121, 268, 0.0}, {121, 71, 60.0}};
const std::vector<TablePoint> VOLTS{{273, 111, 30.0}, {273, 226, 0.0}};

// Needles are listed in chain order after the dial. Where two neighbouring needles share a table
// they differ only in their bitmap, as 6400 and 8192 do for RPM, while the G meter has a single
// needle with three rows.
const RoundGaugeRecords ROUND_GAUGES[] = {
    {"Tarvek_EngRPM", "Engine RPM", 6144, 176, 169, {{6400, 9, 15, RPM}, {8192, 9, 15, RPM}}},
    {"Tarvek_PropRPM", "Prop RPM", 5888, 174, 168, {{6144, 9, 15, PROP}, {6400, 9, 15, PROP}}},
    {"Tarvek_Torque", "Prop Torque", 6400, 176, 170, {{5888, 9, 15, TORQUE}, {6144, 9, 15, TORQUE}}},
    {"Tarvek_CHTWT", "CHT + Coolant Temp", 6400, 174, 168,
     {{8192, 9, 15, COOLANT}, {8448, 9, 15, COOLANT}, {8704, 9, 15, CHT}, {8960, 9, 15, CHT}}},
    {"Tarvek_oil", "Oil temp + pressure", 5376, 174, 168,
     {{5632, 9, 15, OIL_TEMPERATURE}, {5888, 9, 15, OIL_TEMPERATURE},
      {6144, 9, 15, OIL_PRESSURE}, {6400, 9, 15, OIL_PRESSURE}}},
    {"Tarvek_EGTSUC", "EGT + Manifold Pressure", 6144, 174, 168,
     {{6400, 9, 15, EXHAUST}, {8192, 9, 15, EXHAUST}, {8448, 9, 15, MANIFOLD}, {8704, 9, 15, MANIFOLD}}},
    {"Tarvek_Boost", "Boost", 5632, 174, 169, {{5888, 9, 15, BOOST}, {6144, 9, 15, BOOST}}},
    {"Tarvek_Gmeter", "G Meter", 8192, 174, 170, {{8448, 13, 11, G}}},
    {"Tarvek_AmpsVolts", "Alternator Load + Bus Volts", 8192, 176, 168,
     {{5888, 9, 15, LOAD}, {6144, 9, 15, LOAD}, {8448, 11, 11, VOLTS}}},
};

class RoundGaugeBytes : public ::testing::TestWithParam<RoundGaugeRecords> {};

TEST_P(RoundGaugeBytes, RecordsAtTheirOffsets) {
    const RoundGaugeRecords& expected = GetParam();
    LoadedRecords module(module_path(expected.module));
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, expected.module);
    // The extra element is the dial at index 0. This has to be an ASSERT, because the loop below
    // indexes e[i + 1] for each expected needle.
    ASSERT_EQ(chain.elements.size(), expected.needles.size() + 1);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    const std::vector<Bytes>& e = chain.elements;

    // The dial is never the last element, as each gauge in the table has at least one needle after
    // it.
    expect_record("dial", e[0], 96, element(0, expected.dial, 0, 0, 0, 0, gauge, false, chain.failures));
    for (size_t i = 0; i < expected.needles.size(); ++i) {
        const RoundNeedle& n = expected.needles[i];
        SCOPED_TRACE(testing::Message() << "needle " << n.bitmap);
        // With two needles this is true for i = 1, the third element of the chain, whose word 40
        // must then be 0.
        bool last = i + 1 == expected.needles.size();
        expect_record("needle", e[i + 1], 236,
                      element(1, n.bitmap, expected.x, expected.y, n.pivot_x, n.pivot_y, gauge, last,
                              chain.failures) +
                          std::vector<Field>{address(112), w(116, uint32_t(n.table.size())), address(224)});
        // A table row is 24 bytes: x at 0, y at 4, the value at 8 and 8 bytes that must be zero.
        // For RPM the second row is expected at 24, 28 and 32 with 275, 226 and 4000.0, and the
        // table is 48 bytes long.
        std::vector<Field> table;
        for (size_t k = 0; k < n.table.size(); ++k) {
            table.push_back(w(24 * k, n.table[k].x));
            table.push_back(w(24 * k + 4, n.table[k].y));
            table.push_back(f64(24 * k + 8, n.table[k].value));
        }
        expect_record("table", at(word(e[i + 1], 112)), 24 * n.table.size(), table);
        // The needle's own check only shows that a callback address is present. Comparing it with
        // the first needle's shows that they share one.
        EXPECT_EQ(word(e[i + 1], 224), word(e[1], 224)) << "one callback for every needle";
    }

    std::vector<Bytes> mouse = mouse_records(chain.header);
    // Parent, tooltip, end of parent and end of list. The count is asserted first because the
    // records are then indexed directly.
    ASSERT_EQ(mouse.size(), 4u);
    expect_record("parent", mouse[0], 44, {w(0, 1), w(20, NO_CURSOR)});
    expect_tooltip(mouse[1], expected.tooltip);
    expect_record("end of parent", mouse[2], 44, {w(0, 3), w(20, NO_CURSOR)});
    expect_record("end of list", mouse[3], 44, {w(20, NO_CURSOR)});
}

// The module name becomes part of the test name, so it must be unique within the table and consist
// of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Engine, RoundGaugeBytes, ::testing::ValuesIn(ROUND_GAUGES),
                         [](const auto& info) { return std::string(info.param.module); });

// The horizontal situation indicator: every picture element with its kind
// fields and needle table, every text element's box and colour, and its one
// click area below the card.
struct HsiPicture {
    // Text elements are interleaved with the pictures, so the position has to be stored. Numbers
    // not used in HSI_PICTURES, such as 9, 11 and 12, are found in HSI_TEXTS.
    int order; // in the chain, from 1
    uint32_t kind;
    int32_t bitmap, x, y, offset_x, offset_y;
    std::vector<Field> fields;
    std::vector<TablePoint> table = {};
};

// Only what differs between the text elements is kept. The height of 36, the font and the
// remaining words are the same for all of them and are written once in the test.
struct HsiText {
    int order;
    int32_t x, y, width;
    uint32_t colour;
};

// These look alike but are not interchangeable: HSI_CARD and HSI_359 differ by one in y, 65
// against 64, and HSI_359 and HSI_360 differ in their last value.
const std::vector<TablePoint> HSI_CARD{{225, 65, 0.0}, {224, 65, 359.0}};
const std::vector<TablePoint> HSI_359{{225, 64, 0.0}, {224, 64, 359.0}};
const std::vector<TablePoint> HSI_360{{225, 64, 0.0}, {224, 64, 360.0}};
const std::vector<TablePoint> HSI_WIND{{365, 36, 0.0}, {364, 36, 360.0}};

// The row count of 2 is fixed here, so this list fits only needles with a two-row table. The count
// must agree with the table given in the same HSI_PICTURES row.
const std::vector<Field> NEEDLE_FIELDS = {address(112), w(116, 2), address(224)};
// Only the kind's own fields, to be added to element(). The overload further down that takes a
// Placed returns the header fields as well.
std::vector<Field> icon_fields(uint32_t frames) { return {w(92, 3), w(112, frames), address(132)}; }
std::vector<Field> bar_fields(double y_scale) {
    return {f64(132, y_scale), f64(172, -1.0), f32(180, 1.0f), f32(184, 1.0f), address(316), address(320), address(324)};
}

const HsiPicture HSI_PICTURES[] = {
    {1, 0, 12800, 0, 0, 0, 0, {}},
    {2, 1, 13056, 224, 179, 118, 117, NEEDLE_FIELDS, HSI_CARD},
    {3, 1, 5120, 224, 179, 0, 22, NEEDLE_FIELDS, HSI_359},
    {4, 4, 6400, 0, 0, 0, 0, icon_fields(2)},
    {5, 4, 6144, 378, 104, 0, 0, icon_fields(2)},
    {6, 1, 13312, 224, 179, 115, 12, NEEDLE_FIELDS, HSI_360},
    {7, 1, 13568, 224, 179, 115, 12, NEEDLE_FIELDS, HSI_360},
    {8, 1, 13824, 224, 179, 110, 13, NEEDLE_FIELDS, HSI_359},
    {10, 1, 14080, 224, 179, 72, 62, NEEDLE_FIELDS, HSI_359},
    {13, 6, 256, 0, 0, 224, 179, bar_fields(-0.47244094488189)},
    {14, 6, 4608, 0, 0, 224, 179, bar_fields(-0.02)},
    {40, 4, 10240, 42, 120, 0, 0, icon_fields(4)},
    {47, 3, 5632, 379, 170, 0, 0, {f64(136, 0.5625), address(168), address(172)}},
    {48, 1, 5888, 365, 73, 27, 6, NEEDLE_FIELDS, HSI_WIND},
};

// Red is in the lowest byte and blue in the third, the reverse of the usual RRGGBB notation:
// YELLOW 0x00ecff is red 0xff, green 0xec and blue 0.
constexpr uint32_t WHITE = 0xffffff, MAGENTA = 0xff00ff, GREEN = 0x00ff00, YELLOW = 0x00ecff, BLUE = 0xff8700;

// Each box ends at x 452, whatever its start: 208 + 244, 45 + 407 and 382 + 70 all give 452. A
// changed x therefore normally comes with a changed width.
const HsiText HSI_TEXTS[] = {
    {9, 208, 16, 244, WHITE},   {11, 45, 41, 407, GREEN},   {12, 45, 41, 407, GREEN},   {15, 45, 16, 407, MAGENTA},
    {16, 45, 16, 407, MAGENTA}, {17, 45, 305, 407, GREEN},  {18, 100, 305, 352, GREEN}, {19, 45, 305, 407, GREEN},
    {20, 45, 330, 407, GREEN},  {21, 100, 330, 352, GREEN}, {22, 100, 330, 352, GREEN}, {23, 45, 355, 407, GREEN},
    {24, 100, 355, 352, GREEN}, {25, 100, 355, 352, GREEN}, {26, 45, 380, 407, GREEN},  {27, 100, 380, 352, GREEN},
    {28, 100, 380, 352, GREEN}, {29, 208, 380, 244, YELLOW}, {30, 208, 355, 244, YELLOW}, {31, 208, 380, 244, YELLOW},
    {32, 300, 305, 152, BLUE},  {33, 355, 305, 97, BLUE},   {34, 300, 330, 152, BLUE},  {35, 355, 330, 97, BLUE},
    {36, 300, 355, 152, BLUE},  {37, 355, 355, 97, BLUE},   {38, 300, 380, 152, BLUE},  {39, 355, 380, 97, BLUE},
    {41, 100, 330, 352, GREEN}, {42, 100, 355, 352, GREEN}, {43, 100, 380, 352, GREEN}, {44, 355, 330, 97, BLUE},
    {45, 355, 355, 97, BLUE},   {46, 355, 380, 97, BLUE},   {49, 317, 16, 135, WHITE},  {50, 382, 16, 70, WHITE},
};

// Record size in bytes, indexed by element kind 0 to 6. The size sets how far the check for
// unlisted bytes runs: too small a value leaves the tail unchecked, and too large a one reads into
// whatever follows the record.
constexpr uint32_t KIND_BYTES[] = {96, 236, 324, 192, 140, 268, 352};

TEST(RecordBytes, HorizontalSituationIndicator) {
    LoadedRecords module(module_path("Tarvek_GG_HSI"));
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, "Tarvek_GG_HSI");
    ASSERT_EQ(chain.elements.size(), 50u);
    // The 14 pictures and 36 texts must add up to the whole chain. The order numbers have to be
    // distinct across both tables for this total to mean that each element is covered.
    ASSERT_EQ(std::size(HSI_PICTURES) + std::size(HSI_TEXTS), 50u);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    const std::vector<Bytes>& e = chain.elements;

    for (const HsiPicture& p : HSI_PICTURES) {
        SCOPED_TRACE(testing::Message() << "element " << p.order);
        Bytes record = e[p.order - 1];
        // Element 50 is a text, so for the rows now in HSI_PICTURES the last-element flag comes
        // out false, and each picture must have a next list.
        expect_record("picture", record, KIND_BYTES[p.kind],
                      element(p.kind, p.bitmap, p.x, p.y, p.offset_x, p.offset_y, gauge, p.order == 50, chain.failures) +
                          p.fields);
        std::vector<Field> table;
        for (size_t k = 0; k < p.table.size(); ++k) {
            table.push_back(w(24 * k, p.table[k].x));
            table.push_back(w(24 * k + 4, p.table[k].y));
            table.push_back(f64(24 * k + 8, p.table[k].value));
        }
        // Only needles have a table. The guard matters because word 112 means something else in
        // other kinds: in an icon it is the frame count, and following 2 or 4 as an address would
        // crash the test.
        if (!p.table.empty()) expect_record("table", at(word(record, 112)), 24 * p.table.size(), table);
    }
    for (const HsiText& t : HSI_TEXTS) {
        SCOPED_TRACE(testing::Message() << "element " << t.order);
        // A text element has no bitmap, which is stored as -1, so word 4 must read 0xFFFFFFFF and
        // not 0.
        expect_record("text", e[t.order - 1], 324,
                      element(2, -1, t.x, t.y, 0, 0, gauge, t.order == 50, chain.failures) +
                          std::vector<Field>{w(192, t.width), w(196, 36), w(208, t.colour), text(248, "Quartz", 32),
                                             w(280, 400), w(284, 1), w(292, 0x4240), address(312)});
    }

    std::vector<Bytes> mouse = mouse_records(chain.header);
    ASSERT_EQ(mouse.size(), 5u);
    expect_record("parent", mouse[0], 44, {w(0, 1), w(20, NO_CURSOR)});
    expect_tooltip(mouse[1], "HSI");
    // The box is x 189, y 407, width 36 and height 34, in words 4 to 16. Word 36 is the callback
    // here, whereas in a tooltip it is the text; word 40 is unlisted and must be 0.
    expect_record("click area", mouse[2], 44,
                  {w(0, 2), w(4, 189), w(8, 407), w(12, 36), w(16, 34), w(20, 5), w(28, 0x20000000), address(36)});
    expect_record("end of parent", mouse[3], 44, {w(0, 3), w(20, NO_CURSOR)});
    expect_record("end of list", mouse[4], 44, {w(20, NO_CURSOR)});
}

// ---- the flight display ------------------------------------------------------

// An element of a display gauge: its header fields and its kind's own.
struct DisplayElement {
    // Only a label for failure messages. It is not compared with anything in the module.
    const char* what;
    uint32_t kind;
    int32_t bitmap, x, y, offset_x, offset_y;
    std::vector<Field> fields;
};

// The kind is used as an index without a range check, so it must be 0 to 6. The sizes are the same
// as in KIND_BYTES and have to be kept in step with it.
size_t record_size(uint32_t kind) {
    static const size_t sizes[] = {96, 236, 324, 192, 140, 268, 352};
    return sizes[kind];
}

// The same layout as the text elements of the horizontal situation indicator, except that the
// height varies between elements and is a parameter.
std::vector<Field> display_text(int32_t width, int32_t height, uint32_t colour) {
    return {w(192, width), w(196, height), w(208, colour), text(248, "Quartz", 32), w(280, 400), w(284, 1),
            w(292, 0x4240), address(312)};
}
// A scale of 0.0 marks an axis along which the slider does not move. The callback addresses at 168
// and 172 are required even then.
std::vector<Field> display_slider(double x_scale, double y_scale) {
    return {f64(92, x_scale), f64(136, y_scale), address(168), address(172)};
}
std::vector<Field> display_icon() { return {w(92, 3), w(112, 2), address(132)}; }
std::vector<Field> display_moving(double first, double second) {
    return {f64(144, first), f64(152, second), address(244), address(248)};
}
// The same layout as bar_fields, but the scale at 172 is a parameter: the horizon uses -1.0 and
// the command bars 1.0.
std::vector<Field> display_sprite(double y_scale, double rotation_scale) {
    return {f64(132, y_scale), f64(172, rotation_scale), f32(180, 1.0f), f32(184, 1.0f), address(316), address(320),
            address(324)};
}

DisplayElement display_string(const char* what, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    return {what, 2, -1, x, y, 0, 0, display_text(width, height, colour)};
}

struct DisplayRecords {
    const char* module;
    const char* tooltip; // nullptr: none
    std::vector<DisplayElement> elements;
    // There is one table per gauge, so each element of kind 1 is compared with this same table. A
    // gauge with needles that need different tables would not fit this structure.
    std::vector<TablePoint> needle_table; // of the one needle, if any
};

std::ostream& operator<<(std::ostream& out, const DisplayRecords& g) { return out << g.module; }

// Elements stand in chain order, and their index is their position in the chain. The bank
// pointer's row count of 3 in word 116 must match the three rows of its gauge's needle table.
const DisplayRecords DISPLAY_GAUGES[] = {
    {"Tarvek_GG_Attitude", nullptr, {
        {"background",         0, 9728,  0,   0,   0,   0,   {}},
        {"horizon",            6, 13056, 0,   0,   116, 223, display_sprite(5.2, -1.0)},
        {"command bars",       6, 4608,  0,   0,   116, 226, display_sprite(-1.11111111111111, 1.0)},
        {"bank pointer",       1, 6144,  116, 225, 6,   11,  {address(112), w(116, 3), address(224)}},
        {"ball",               3, 5120,  104, 373, 0,   0,   display_slider(0.421259842519685, 0.0)},
        {"overlay",            4, 6400,  0,   0,   0,   0,   display_icon()},
        {"lateral scale",      4, 9472,  42,  339, 0,   0,   display_icon()},
        {"glideslope scale",   4, 8192,  203, 150, 0,   0,   display_icon()},
        {"glideslope diamond", 3, 10496, 203, 215, 0,   0,   display_slider(0.0, 0.5625)},
        {"localizer diamond",  3, 12288, 106, 342, 0,   0,   display_slider(0.523622047244094, 0.0)},
        {"GPS diamond",        3, 12544, 106, 342, 0,   0,   display_slider(0.0221666666666667, 0.0)},
        display_string("height readout", 87, 46, 146, 36, 0x00ecff),
        {"band pointer",       3, 12800, 13,  350, 0,   0,   display_slider(0.0, -0.92)},
     }, {{18, 158, -60.0}, {115, 100, 0.0}, {214, 158, 60.0}}},
    {"Tarvek_GG_Altimeter", "Altimeter", {
        {"background",             0, 9472, 0,  0,   0, 0, {}},
        {"altitude tape",          5, 256,  0,  83,  0, 0, display_moving(70200.0, -1570.0)},
        {"ground marker",          5, 4608, 0,  83,  0, 0, display_moving(560.0, -560.0)},
        {"altitude target marker", 5, 5120, 0,  83,  0, 0, display_moving(1120.0, 0.0)},
        display_string("altitude readout", 15, 40, 121, 44, 0x00ff00),
        display_string("negative altitude readout", 15, 40, 121, 44, 0x00ff00),
        display_string("altitude target readout", 47, 15, 89, 36, 0xff00ff),
        display_string("altitude target OFF legend", 47, 15, 89, 36, 0xff00ff),
        display_string("barometric setting readout", 47, 376, 89, 36, 0xffffff),
        {"vertical-speed scale",   4, 5632, 77, 84,  0, 0, display_icon()},
        {"climb bar",              5, 6144, 80, 103, 0, 0, display_moving(0.0, 3000.0)},
        {"descent bar",            5, 8192, 80, 226, 0, 0, display_moving(-3000.0, 0.0)},
        {"vertical-speed target",  3, 8704, 80, 223, 0, 0, display_slider(0.0, -0.041)},
     }, {}},
    {"Tarvek_GG_Airspeed", "Airspeed", {
        {"background",          0, 256,  0,  0,  0, 0, {}},
        {"speed tape",          5, 4608, 30, 83, 0, 0, display_moving(655.0, -13.0)},
        display_string("airspeed readout", 31, 40, 56, 44, 0x00ff00),
        display_string("speed target readout", 31, 15, 56, 36, 0xff00ff),
        display_string("second speed target readout", 31, 15, 56, 36, 0xff00ff),
        display_string("speed target OFF legend", 31, 15, 56, 36, 0xff00ff),
        display_string("ground speed readout", 31, 376, 56, 36, 0xffffff),
        {"limit marker",        5, 5120, 30, 83, 0, 0, display_moving(112.0, 0.0)},
        {"speed target marker", 5, 5632, 30, 83, 0, 0, display_moving(112.0, 0.0)},
     }, {}},
    {"Quillomar_MDbckgrnd", nullptr, {{"plate", 0, 4352, 0, 0, 0, 0, {}}}, {}},
    {"Tarvek_GG_Backgrnd", nullptr, {{"bezel", 0, 4352, 0, 0, 0, 0, {}}}, {}},
};

class DisplayGaugeBytes : public ::testing::TestWithParam<DisplayRecords> {};

TEST_P(DisplayGaugeBytes, RecordsAtTheirOffsets) {
    const DisplayRecords& expected = GetParam();
    LoadedRecords module(module_path(expected.module));
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, expected.module);
    // Asserted before the loop, which uses one index for both the expected elements and the chain.
    ASSERT_EQ(chain.elements.size(), expected.elements.size());
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    for (size_t i = 0; i < expected.elements.size(); ++i) {
        const DisplayElement& d = expected.elements[i];
        bool last = i + 1 == expected.elements.size();
        // No element names an own source variable: its unlisted token and value are 0.
        expect_record(d.what, chain.elements[i], record_size(d.kind),
                      element(d.kind, d.bitmap, d.x, d.y, d.offset_x, d.offset_y, gauge, last, chain.failures) +
                          d.fields);
        // Only kind 1 has a table address at 112. For the bank pointer the check covers 72 bytes,
        // three rows of 24, and includes the zero bytes at the end of each row.
        if (d.kind == 1) {
            std::vector<Field> table;
            for (size_t k = 0; k < expected.needle_table.size(); ++k) {
                table.push_back(w(24 * k, expected.needle_table[k].x));
                table.push_back(w(24 * k + 4, expected.needle_table[k].y));
                table.push_back(f64(24 * k + 8, expected.needle_table[k].value));
            }
            expect_record("table", at(word(chain.elements[i], 112)), 24 * expected.needle_table.size(), table);
        }
    }
    if (expected.elements.size() == 1) {
        EXPECT_EQ(word(chain.elements[0], 40), 0u) << "no next list";
    }

    std::vector<Bytes> mouse = mouse_records(chain.header);
    // Without a tooltip the list shrinks to parent, end of parent and end of list.
    ASSERT_EQ(mouse.size(), expected.tooltip ? 4u : 3u);
    expect_record("parent", mouse[0], 44, {w(0, 1), w(20, NO_CURSOR)});
    if (expected.tooltip) expect_tooltip(mouse[1], expected.tooltip);
    // Counted from the back so that one line serves both lengths: index 2 of 4 records with a
    // tooltip, index 1 of 3 without.
    expect_record("end of parent", mouse[mouse.size() - 2], 44, {w(0, 3), w(20, NO_CURSOR)});
    expect_record("end of list", mouse.back(), 44, {w(20, NO_CURSOR)});
}

INSTANTIATE_TEST_SUITE_P(Display, DisplayGaugeBytes, ::testing::ValuesIn(DISPLAY_GAUGES),
                         [](const auto& info) { return std::string(info.param.module); });

// Every kind's fields as the framework's builders lay them out.
TEST(RecordBytes, EveryElementKind) {
    LoadedRecords module(fixture_path());
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, "Fixture_AllKinds");
    ASSERT_EQ(chain.elements.size(), 7u);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    uint32_t f = chain.failures;
    const std::vector<Bytes>& e = chain.elements;

    // The byte checks start at the third element. Plain images and needles, kinds 0 and 1, are
    // checked byte by byte in the gauge tests above.
    expect_record("string", e[2], 324,
                  element(2, -1, 10, 80, 0, 0, gauge, false, f) +
                      std::vector<Field>{w(192, 60), w(196, 20), w(208, 0x00ff00),
                                         text(248, "Quartz", 32), w(280, 400), w(284, 1),
                                         w(292, 0x4240), address(312)});
    // This slider has a source variable of its own, so word 60 holds its token. In elements that
    // do not list word 60 it must be 0.
    expect_record("slider", e[3], 192,
                  element(3, 768, 5, 5, 0, 0, gauge, false, f) +
                      std::vector<Field>{w(60, 1004), f64(92, 1.0), f64(136, -2.0), address(168),
                                         address(172)});
    expect_record("icon", e[4], 140,
                  element(4, 1024, 70, 5, 0, 0, gauge, false, f) +
                      std::vector<Field>{w(92, 3), w(112, 2), address(132)});
    expect_record("moving image", e[5], 268,
                  element(5, 1280, 0, 0, 0, 0, gauge, false, f) +
                      std::vector<Field>{f64(144, 10.0), f64(152, -10.0), address(244),
                                         address(248)});
    // The seventh and last element of the fixture, so the last flag is true and word 40 must be 0.
    expect_record("sprite", e[6], 352,
                  element(6, 1536, 0, 0, 40, 40, gauge, true, f) +
                      std::vector<Field>{f64(132, -0.5), f64(172, -1.0), f32(180, 1.0f),
                                         f32(184, 1.0f), address(316), address(320),
                                         address(324)});

    std::vector<Bytes> mouse = mouse_records(chain.header);
    // Parent, tooltip, the three areas compared below and the two end records.
    ASSERT_EQ(mouse.size(), 7u);
    expect_tooltip(mouse[1], "Fixture");
    expect_record("click area", mouse[2], 44,
                  {w(0, 2), w(4, 10), w(8, 20), w(12, 30), w(16, 40), w(20, 5),
                   w(28, 0x20000000), address(36)});
    // The flags are those of the click area with 0x00200000 added. The cursor differs as well, 1
    // and not 5.
    expect_record("repeat area", mouse[3], 44,
                  {w(0, 2), w(4, 50), w(8, 20), w(12, 10), w(16, 10), w(20, 1),
                   w(28, 0x20200000), address(36)});
    expect_record("drag area", mouse[4], 44,
                  {w(0, 2), w(4, 70), w(8, 20), w(12, 20), w(16, 100), w(20, 5),
                   w(28, 0x00800000), address(36)});
}

} // namespace

// ---- the annunciator, the autopilot panel and the throttle quadrant ----------

namespace {

struct Placed {
    int32_t bitmap;
    int32_t x, y;
};

struct Rect {
    int32_t x, y, width, height;
};

// A child mouse area: its box, cursor and flags, and a callback.
std::vector<Field> child_area(Rect box, uint32_t cursor, uint32_t flags) {
    // The first word, 2, marks a child area. Words 24, 32 and 40 are not listed and so must be 0.
    return {w(0, 2),  w(4, box.x), w(8, box.y), w(12, box.width), w(16, box.height), w(20, cursor),
            w(28, flags), address(36)};
}

// The list's parent and tooltip, the children, and the two end records.
void expect_mouse_list(Bytes header, const char* tooltip, const std::vector<std::vector<Field>>& children) {
    // Children are compared by position, so their order in the module matters as well as their
    // content.
    std::vector<Bytes> mouse = mouse_records(header);
    // The 4 are the parent, the tooltip and the two end records. With one child the list has 5
    // records, the child at index 2 and the ends at 3 and 4. A wrong count leaves this helper
    // only, and the calling test continues.
    ASSERT_EQ(mouse.size(), children.size() + 4);
    expect_record("parent", mouse[0], 44, {w(0, 1), w(20, NO_CURSOR)});
    expect_tooltip(mouse[1], tooltip);
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "child area " << i + 1);
        expect_record("child area", mouse[2 + i], 44, children[i]);
    }
    expect_record("end of parent", mouse[2 + children.size()], 44, {w(0, 3), w(20, NO_CURSOR)});
    expect_record("end of list", mouse[3 + children.size()], 44, {w(20, NO_CURSOR)});
}

// A two-frame icon that names its frame directly.
std::vector<Field> icon_fields(const Placed& icon, uint32_t gauge, bool last, uint32_t failures) {
    // Returns the complete field list, header included, so it goes to expect_record directly and
    // must not be added to another element() list.
    return element(4, icon.bitmap, icon.x, icon.y, 0, 0, gauge, last, failures) +
           std::vector<Field>{w(92, 3), w(112, 2), address(132)};
}

constexpr uint32_t HAND = 5, UP_ARROW = 1, DOWN_ARROW = 2;
// REPEATED contains the SINGLE bit plus 0x00200000, while DRAG shares no bit with either.
constexpr uint32_t SINGLE = 0x20000000, REPEATED = 0x20200000, DRAG = 0x00800000;

} // namespace

TEST(RecordBytes, Annunciator) {
    LoadedRecords module(module_path("Tarvek_annunciator"));
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, "Tarvek_annunciator");
    // The face, 38 legends and the power mask. The legends occupy indices 1 to 38, which leaves
    // the mask at 39.
    ASSERT_EQ(chain.elements.size(), 40u);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    const std::vector<Bytes>& e = chain.elements;

    expect_record("face", e[0], 96, element(0, 18432, 0, 0, 0, 0, gauge, false, chain.failures));
    const Placed legends[] = {
        {18688, 33, 11},  {5120, 25, 11},   {17920, 62, 11},  {20480, 95, 11},  {17664, 87, 11},
        {20992, 145, 11}, {21248, 175, 11}, {21504, 166, 11}, {21760, 230, 11}, {22784, 33, 27},
        {24576, 25, 27},  {24832, 60, 27},  {25088, 94, 27},  {25344, 85, 27},  {25600, 146, 27},
        {25856, 172, 27}, {26112, 163, 27}, {26368, 233, 27}, {28672, 17, 43},  {28928, 101, 43},
        {29184, 92, 43},  {29440, 140, 43}, {16384, 173, 43}, {22016, 29, 59},  {26880, 102, 59},
        {20736, 177, 59}, {26624, 10, 75},  {22528, 100, 75}, {30720, 177, 75}, {22272, 7, 91},
        {32768, 95, 91},  {33024, 167, 91}, {4864, 21, 107},  {30976, 85, 107}, {33280, 188, 107},
        {29696, 10, 122}, {33792, 103, 122}, {33536, 175, 122},
    };
    // A zero-based index: it picks the legend with bitmap 26880 at 102, 59. Adding or removing a
    // legend before it means changing this number too.
    constexpr size_t AMPS = 24; // in the list above
    for (size_t i = 0; i < std::size(legends); ++i) {
        SCOPED_TRACE(testing::Message() << "legend " << legends[i].bitmap);
        expect_record("legend", e[1 + i], 140, icon_fields(legends[i], gauge, false, chain.failures));
        // The first legend's callback is the reference. The legend at AMPS must differ from it and
        // the others must equal it, so a module that used one callback throughout would fail.
        if (i == AMPS)
            EXPECT_NE(word(e[1 + i], 132), word(e[1], 132)) << "AMPS keeps its delay";
        else
            EXPECT_EQ(word(e[1 + i], 132), word(e[1], 132)) << "one callback for every other legend";
    }
    // The mask comes last in the chain and is the one element here with a non-zero word 60, so
    // that field is added to the ordinary icon fields.
    expect_record("power mask", e[39], 140,
                  icon_fields({30208, 7, 6}, gauge, true, chain.failures) + std::vector<Field>{w(60, 769)});

    expect_mouse_list(chain.header, "Annunciator", {child_area({6, 4, 238, 134}, HAND, SINGLE)});
}

TEST(RecordBytes, Autopilot) {
    LoadedRecords module(module_path("Tarvek_autopilot_S"));
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, "Tarvek_autopilot_S");
    ASSERT_EQ(chain.elements.size(), 17u);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    const std::vector<Bytes>& e = chain.elements;

    expect_record("face", e[0], 96, element(0, 8448, 0, 0, 0, 0, gauge, false, chain.failures));
    const Placed buttons[] = {{4352, 9, 32},  {4608, 9, 56},   {4864, 44, 56},  {5120, 79, 56},  {5376, 113, 56},
                              {5632, 149, 56}, {5888, 184, 56}, {6144, 219, 9},  {6400, 219, 32}, {8192, 219, 56}};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        SCOPED_TRACE(testing::Message() << "button " << buttons[i].bitmap);
        expect_record("button", e[1 + i], 140, icon_fields(buttons[i], gauge, false, chain.failures));
        EXPECT_EQ(word(e[1 + i], 132), word(e[1], 132)) << "one callback for every lamp";
    }
    struct Text {
        int32_t x, y, width, height;
    };
    // The six readouts follow the face and ten buttons, so they start at index 11. The last two
    // have the same box and are still separate elements. Each box ends at x 252, for instance 46 +
    // 206 and 135 + 117.
    const Text readouts[] = {{46, 29, 206, 24}, {79, 29, 173, 24}, {114, 29, 138, 24},
                             {135, 7, 117, 24}, {46, 7, 206, 24},  {46, 7, 206, 24}};
    for (size_t i = 0; i < std::size(readouts); ++i) {
        SCOPED_TRACE(testing::Message() << "readout " << i + 1);
        const Text& t = readouts[i];
        // The last readout is also the last element of the chain: i = 5 is index 16 of 17, and its
        // word 40 must be 0.
        expect_record("readout", e[11 + i], 324,
                      element(2, -1, t.x, t.y, 0, 0, gauge, i + 1 == std::size(readouts), chain.failures) +
                          std::vector<Field>{w(192, t.width), w(196, t.height), w(208, 0x006adf),
                                             text(248, "Quartz", 32), w(280, 400), w(284, 1), w(292, 0x4240),
                                             address(312)});
        EXPECT_EQ(word(e[11 + i], 312), word(e[11], 312)) << "one callback for every readout";
    }

    // The ten single-click areas come first, then ten repeating ones in pairs. In each pair the
    // area with the down arrow comes first and lies to the left of the one with the up arrow. With
    // the four fixed records the list has 24 entries.
    expect_mouse_list(chain.header, "Autopilot",
                      {child_area({7, 28, 26, 18}, HAND, SINGLE),     child_area({6, 52, 27, 18}, HAND, SINGLE),
                       child_area({41, 53, 27, 18}, HAND, SINGLE),    child_area({77, 52, 25, 18}, HAND, SINGLE),
                       child_area({111, 53, 26, 17}, HAND, SINGLE),   child_area({146, 52, 27, 18}, HAND, SINGLE),
                       child_area({182, 52, 26, 19}, HAND, SINGLE),   child_area({215, 5, 28, 18}, HAND, SINGLE),
                       child_area({216, 28, 27, 19}, HAND, SINGLE),   child_area({217, 52, 26, 18}, HAND, SINGLE),
                       child_area({43, 31, 12, 16}, DOWN_ARROW, REPEATED), child_area({55, 31, 11, 19}, UP_ARROW, REPEATED),
                       child_area({78, 32, 12, 17}, DOWN_ARROW, REPEATED), child_area({91, 30, 12, 19}, UP_ARROW, REPEATED),
                       child_area({112, 28, 12, 18}, DOWN_ARROW, REPEATED), child_area({125, 30, 11, 17}, UP_ARROW, REPEATED),
                       child_area({77, 6, 21, 19}, DOWN_ARROW, REPEATED),  child_area({98, 8, 23, 17}, UP_ARROW, REPEATED),
                       child_area({160, 8, 22, 18}, DOWN_ARROW, REPEATED), child_area({181, 7, 26, 21}, UP_ARROW, REPEATED)});
}

TEST(RecordBytes, ThrottleQuadrant) {
    LoadedRecords module(module_path("Tarvek_ThrottlePanel"));
    ASSERT_TRUE(module.loaded());
    Chain chain = read_registration(module, "Tarvek_ThrottlePanel");
    ASSERT_EQ(chain.elements.size(), 7u);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    const std::vector<Bytes>& e = chain.elements;

    expect_record("face", e[0], 96, element(0, 256, 0, 0, 0, 0, gauge, false, chain.failures));
    // Only the vertical scale is kept, because the levers do not move sideways and their
    // horizontal scale is 0.0 throughout.
    struct Lever {
        Placed at;
        double y_scale;
    };
    // Chain order, which is not always left to right: 5632 at x 287 comes before 4864 at x 268.
    // The levers come in pairs that share a y position and a scale.
    const Lever levers[] = {{{4352, 2, 215}, -190.0},   {{5120, 76, 215}, -190.0},  {{4608, 165, 140}, -115.0},
                            {{5376, 223, 140}, -115.0}, {{5632, 287, 163}, -110.0}, {{4864, 268, 163}, -110.0}};
    for (size_t i = 0; i < std::size(levers); ++i) {
        SCOPED_TRACE(testing::Message() << "lever " << levers[i].at.bitmap);
        const Placed& p = levers[i].at;
        expect_record("lever", e[1 + i], 192,
                      element(3, p.bitmap, p.x, p.y, 0, 0, gauge, i + 1 == std::size(levers), chain.failures) +
                          std::vector<Field>{f64(92, 0.0), f64(136, levers[i].y_scale), address(168), address(172)});
    }

    // Nine drag areas for six levers, in three groups of three. Within the first group the middle
    // area is stored first, x 42 before 1 and 97, and the other two groups follow the same
    // pattern, so sorting the list by x would break the comparison.
    expect_mouse_list(chain.header, "throttle panel",
                      {child_area({42, 42, 54, 241}, HAND, DRAG),   child_area({1, 42, 40, 241}, HAND, DRAG),
                       child_area({97, 42, 40, 241}, HAND, DRAG),   child_area({195, 42, 43, 188}, HAND, DRAG),
                       child_area({165, 42, 29, 188}, HAND, DRAG),  child_area({238, 42, 31, 188}, HAND, DRAG),
                       child_area({312, 70, 30, 168}, HAND, DRAG),  child_area({285, 70, 26, 168}, HAND, DRAG),
                       child_area({343, 70, 27, 168}, HAND, DRAG)});
}
