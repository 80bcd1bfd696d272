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

uint32_t word(Bytes base, size_t offset) {
    uint32_t w;
    std::memcpy(&w, base + offset, sizeof w);
    return w;
}

Bytes at(uint32_t address) { return reinterpret_cast<Bytes>(static_cast<uintptr_t>(address)); }

// One field of a record: an exact word, a word that is any non-zero address,
// a 64- or 32-bit float, or NUL-padded text.
struct Field {
    enum Type { WORD, ADDRESS, F64, F32, TEXT } type;
    size_t offset;
    uint32_t word = 0;
    double number = 0.0;
    const char* text = nullptr;
    size_t text_bytes = 0;

    size_t size() const { return type == F64 ? 8 : type == TEXT ? text_bytes : 4; }
};

Field w(size_t offset, uint32_t value) { return {Field::WORD, offset, value}; }
Field address(size_t offset) { return {Field::ADDRESS, offset}; }
Field f64(size_t offset, double value) { return {Field::F64, offset, 0, value}; }
Field f32(size_t offset, float value) { return {Field::F32, offset, 0, value}; }
Field text(size_t offset, const char* value, size_t bytes) {
    return {Field::TEXT, offset, 0, 0.0, value, bytes};
}

// Checks the listed fields and that every other byte of the record is 0.
void expect_record(const char* what, Bytes record, size_t size, const std::vector<Field>& fields) {
    SCOPED_TRACE(what);
    std::set<size_t> listed;
    for (const Field& field : fields) {
        SCOPED_TRACE(testing::Message() << "offset " << field.offset);
        ASSERT_LE(field.offset + field.size(), size);
        for (size_t i = 0; i < field.size(); ++i) listed.insert(field.offset + i);
        switch (field.type) {
        case Field::WORD: EXPECT_EQ(word(record, field.offset), field.word); break;
        case Field::ADDRESS: EXPECT_NE(word(record, field.offset), 0u); break;
        case Field::F64: {
            double d;
            std::memcpy(&d, record + field.offset, 8);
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
            std::string padded(field.text);
            padded.resize(field.text_bytes, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + field.offset), field.text_bytes),
                      padded);
            break;
        }
        }
    }
    for (size_t i = 0; i < size; ++i)
        if (!listed.count(i)) {
            EXPECT_EQ(record[i], 0) << "unlisted byte " << i;
        }
}

// The common element header fields; kind fields follow.
std::vector<Field> element(uint32_t kind, int32_t bitmap, int32_t x, int32_t y, int32_t offset_x,
                           int32_t offset_y, uint32_t gauge, bool last, uint32_t failures) {
    std::vector<Field> f = {w(0, kind), w(4, static_cast<uint32_t>(bitmap)), w(8, x), w(12, y),
                            w(24, offset_x), w(28, offset_y), w(32, gauge),
                            last ? w(40, 0) : address(40), w(44, failures), w(48, 0x83)};
    return f;
}

std::vector<Field> operator+(std::vector<Field> a, const std::vector<Field>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A loaded module's data, without running any of its code.
class LoadedRecords {
public:
    explicit LoadedRecords(const std::string& path) : library_(dlopen(path.c_str(), RTLD_NOW)) {}
    ~LoadedRecords() {
        if (library_) dlclose(library_);
    }
    Bytes symbol(const char* name) const { return static_cast<Bytes>(dlsym(library_, name)); }
    bool loaded() const { return library_ != nullptr; }

private:
    void* library_;
};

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
    if (!linkage || !import_table) return {};
    expect_record("Linkage", linkage, 32,
                  {w(0, 0x13), address(4), address(8), w(20, 0x800), address(24)});
    expect_record("ImportTable", import_table, 16, {w(0, 0x0F)});

    Chain chain{at(word(linkage, 24))};
    expect_record("gauge header", chain.header, 196,
                  {w(0, 800), address(4), address(8), w(44, 100), address(80), address(84)});
    EXPECT_STREQ(reinterpret_cast<const char*>(at(word(chain.header, 4))), name);
    EXPECT_EQ(word(chain.header, 196), 0u) << "first-draw flag";

    Bytes root = at(word(chain.header, 8));
    Bytes e = at(word(root, 0));
    chain.failures = word(e, 44);
    expect_record("failure list", at(chain.failures), 12, {});
    while (e != nullptr && chain.elements.size() < 64) {
        chain.elements.push_back(e);
        uint32_t next_list = word(e, 40);
        if (next_list == 0) break;
        EXPECT_EQ(word(at(next_list), 4), 0u) << "next list ends with a 0 word";
        e = at(word(at(next_list), 0));
    }
    return chain;
}

std::vector<Bytes> mouse_records(Bytes header) {
    std::vector<Bytes> records;
    for (Bytes m = at(word(header, 80));; m += 44) {
        records.push_back(m);
        if (word(m, 0) == 0 || records.size() == 64) break;
    }
    return records;
}

constexpr uint32_t NO_CURSOR = 0xFFFFFFFF;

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

std::ostream& operator<<(std::ostream& out, const RoundGaugeRecords& g) { return out << g.module; }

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
    ASSERT_EQ(chain.elements.size(), expected.needles.size() + 1);
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    const std::vector<Bytes>& e = chain.elements;

    expect_record("dial", e[0], 96, element(0, expected.dial, 0, 0, 0, 0, gauge, false, chain.failures));
    for (size_t i = 0; i < expected.needles.size(); ++i) {
        const RoundNeedle& n = expected.needles[i];
        SCOPED_TRACE(testing::Message() << "needle " << n.bitmap);
        bool last = i + 1 == expected.needles.size();
        expect_record("needle", e[i + 1], 236,
                      element(1, n.bitmap, expected.x, expected.y, n.pivot_x, n.pivot_y, gauge, last,
                              chain.failures) +
                          std::vector<Field>{address(112), w(116, uint32_t(n.table.size())), address(224)});
        std::vector<Field> table;
        for (size_t k = 0; k < n.table.size(); ++k) {
            table.push_back(w(24 * k, n.table[k].x));
            table.push_back(w(24 * k + 4, n.table[k].y));
            table.push_back(f64(24 * k + 8, n.table[k].value));
        }
        expect_record("table", at(word(e[i + 1], 112)), 24 * n.table.size(), table);
        EXPECT_EQ(word(e[i + 1], 224), word(e[1], 224)) << "one callback for every needle";
    }

    std::vector<Bytes> mouse = mouse_records(chain.header);
    ASSERT_EQ(mouse.size(), 4u);
    expect_record("parent", mouse[0], 44, {w(0, 1), w(20, NO_CURSOR)});
    expect_tooltip(mouse[1], expected.tooltip);
    expect_record("end of parent", mouse[2], 44, {w(0, 3), w(20, NO_CURSOR)});
    expect_record("end of list", mouse[3], 44, {w(20, NO_CURSOR)});
}

INSTANTIATE_TEST_SUITE_P(Engine, RoundGaugeBytes, ::testing::ValuesIn(ROUND_GAUGES),
                         [](const auto& info) { return std::string(info.param.module); });

// ---- the flight display ------------------------------------------------------

// An element of a display gauge: its header fields and its kind's own.
struct DisplayElement {
    const char* what;
    uint32_t kind;
    int32_t bitmap, x, y, offset_x, offset_y;
    std::vector<Field> fields;
};

size_t record_size(uint32_t kind) {
    static const size_t sizes[] = {96, 236, 324, 192, 140, 268, 352};
    return sizes[kind];
}

std::vector<Field> display_text(int32_t width, int32_t height, uint32_t colour) {
    return {w(192, width), w(196, height), w(208, colour), text(248, "Quartz", 32), w(280, 400), w(284, 1),
            w(292, 0x4240), address(312)};
}
std::vector<Field> display_slider(double x_scale, double y_scale) {
    return {f64(92, x_scale), f64(136, y_scale), address(168), address(172)};
}
std::vector<Field> display_icon() { return {w(92, 3), w(112, 2), address(132)}; }
std::vector<Field> display_moving(double first, double second) {
    return {f64(144, first), f64(152, second), address(244), address(248)};
}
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
    std::vector<TablePoint> needle_table; // of the one needle, if any
};

std::ostream& operator<<(std::ostream& out, const DisplayRecords& g) { return out << g.module; }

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
    ASSERT_EQ(chain.elements.size(), expected.elements.size());
    uint32_t gauge = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(chain.header));
    for (size_t i = 0; i < expected.elements.size(); ++i) {
        const DisplayElement& d = expected.elements[i];
        bool last = i + 1 == expected.elements.size();
        // No element names an own source variable: its unlisted token and value are 0.
        expect_record(d.what, chain.elements[i], record_size(d.kind),
                      element(d.kind, d.bitmap, d.x, d.y, d.offset_x, d.offset_y, gauge, last, chain.failures) +
                          d.fields);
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
    ASSERT_EQ(mouse.size(), expected.tooltip ? 4u : 3u);
    expect_record("parent", mouse[0], 44, {w(0, 1), w(20, NO_CURSOR)});
    if (expected.tooltip) expect_tooltip(mouse[1], expected.tooltip);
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

    expect_record("string", e[2], 324,
                  element(2, -1, 10, 80, 0, 0, gauge, false, f) +
                      std::vector<Field>{w(192, 60), w(196, 20), w(208, 0x00ff00),
                                         text(248, "Quartz", 32), w(280, 400), w(284, 1),
                                         w(292, 0x4240), address(312)});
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
    expect_record("sprite", e[6], 352,
                  element(6, 1536, 0, 0, 40, 40, gauge, true, f) +
                      std::vector<Field>{f64(132, -0.5), f64(172, -1.0), f32(180, 1.0f),
                                         f32(184, 1.0f), address(316), address(320),
                                         address(324)});

    std::vector<Bytes> mouse = mouse_records(chain.header);
    ASSERT_EQ(mouse.size(), 7u);
    expect_tooltip(mouse[1], "Fixture");
    expect_record("click area", mouse[2], 44,
                  {w(0, 2), w(4, 10), w(8, 20), w(12, 30), w(16, 40), w(20, 5),
                   w(28, 0x20000000), address(36)});
    expect_record("repeat area", mouse[3], 44,
                  {w(0, 2), w(4, 50), w(8, 20), w(12, 10), w(16, 10), w(20, 1),
                   w(28, 0x20200000), address(36)});
    expect_record("drag area", mouse[4], 44,
                  {w(0, 2), w(4, 70), w(8, 20), w(12, 20), w(16, 100), w(20, 5),
                   w(28, 0x00800000), address(36)});
}

} // namespace
