// The PE loader of the 32-bit build on the deliverables and on small test
// gauges built as they are: what it refuses (a callback without __stdcall,
// an import no stand-in provides, damaged relocations) with a message that
// says so; the pictures a .gau carries, byte for byte those the build drew;
// and readouts that neither a host's x87 precision nor its decimal comma
// changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/tokens.h"
#include "manifest/module_manifest.h"
#include "pe/pe_image.h"
#include "standin/host.h"
#include "standin/pe/stand_ins.h"

namespace {

namespace fs = std::filesystem;

const std::string GAU = GAUGE_DELIVERABLES_BUILD;

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The message of the LoadError that a step throws, or "" when it throws none.
template <class Step> std::string load_error_of(Step step) {
    try {
        step();
    } catch (const standin::LoadError& error) {
        return error.what();
    }
    return "";
}

TEST(PeLoader, RefusesWhatWindowsWouldNotRunRight) {
    struct Row {
        const char* fixture;
        const char* message;
    } rows[] = {
        {"Fixture_NoStdcall", "Fixture_NoStdcall.gau: an update callback at 0x"},
        {"Fixture_NoStdcall", "took 0 bytes of arguments off the stack, not its 4: not built as __stdcall"},
        {"Fixture_UnknownImport",
         "Fixture_UnknownImport.gau: cannot load as a module: it imports KERNEL32.dll!GetTickCount, which the "
         "stand-in host does not provide"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        sim::State simulation;
        const std::string message = load_error_of([&] {
            standin::Module gauge(GAU + "/fixtures/" + row.fixture + ".gau", simulation);
            gauge.run_frame();
        });
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
}

// Copies of the test gauge with one base relocation block damaged.
TEST(PeLoader, RefusesDamagedRelocations) {
    const fs::path original = GAU + "/fixtures/Fixture_AllKinds.gau";
    const std::vector<uint8_t> bytes = read_file(original);
    const gau::PeImage image(bytes);
    const uint32_t relocations = image.data_directory(5).first;
    ASSERT_NE(relocations, 0u);
    const uint64_t block = image.file_offset(relocations, "relocations");
    struct Row {
        const char* damage;
        uint64_t offset;
        std::vector<uint8_t> written;
        const char* message;
    } rows[] = {
        {"page outside the image", block, {0x00, 0xF0, 0xFF, 0x7F}, "names page 0x7ffff000, not a page of the image"},
        {"block size cut", block + 4, {0x03, 0x00, 0x00, 0x00}, "has size 3"},
        {"entry of an unknown type", block + 8, {0x00, 0x50}, "base relocation of unknown type 5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        std::vector<uint8_t> damaged = bytes;
        std::copy(row.written.begin(), row.written.end(), damaged.begin() + static_cast<long>(row.offset));
        const fs::path copy = fs::path(testing::TempDir()) / "Fixture_Damaged.gau";
        write_file(copy, damaged);
        sim::State simulation;
        const std::string message = load_error_of([&] { standin::Module gauge(copy.string(), simulation); });
        EXPECT_NE(message.find("cannot load as a module: "), std::string::npos) << message;
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
}

// Every picture the build drew is in the deliverable, as the same bytes.
TEST(PeLoader, BitmapsAreThePicturesTheBuildDrew) {
    for (const ModuleInfo& info : module_manifest) {
        SCOPED_TRACE(info.name);
        const fs::path art = GAU + "/artwork/" + info.name;
        if (!fs::exists(GAU + "/modules/" + info.name + ".gau")) continue;
        sim::State simulation;
        standin::Module gauge(GAU + "/modules/" + info.name + ".gau", simulation);
        int pictures = 0;
        for (const auto& entry : fs::directory_iterator(art)) {
            if (entry.path().extension() != ".bmp") continue;
            const uint32_t id = static_cast<uint32_t>(std::stoul(entry.path().stem().string()));
            EXPECT_EQ(gauge.bitmap(id), read_file(entry.path())) << "bitmap " << id;
            ++pictures;
        }
        EXPECT_GT(pictures, 0);
        EXPECT_TRUE(gauge.bitmap(1).empty()) << "no picture 1";
    }
}

// The texts of every readout over a sweep of values, as one string.
std::string readouts(const ModuleInfo& info) {
    sim::State simulation;
    standin::Module gauge(GAU + "/modules/" + info.name + ".gau", simulation);
    gauge.run_frame();
    const std::vector<uint32_t> tokens = simulation.lookups();
    std::string texts;
    for (double v : {0.125, 2.675, 359.5, 1234.5678, 99999.5, -0.25, 0.345, 123.4, 1e-7, 4.9999, 7.45}) {
        for (uint32_t token : tokens) simulation.set_variable(token, v);
        simulation.set_variable(token::electrical_power, 1.0);
        gauge.run_frame();
        for (const standin::ElementView& e : gauge.elements()) texts += e.text + "|";
    }
    return texts;
}

uint16_t x87_control_word() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void set_x87_control_word(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// A host may run gauges at 24-bit x87 precision (a Direct3D host does) or set
// a locale whose decimal point is a comma: the readouts stay as they are.
TEST(PeLoader, ReadoutsIgnoreTheHostsPrecisionAndDecimalComma) {
    const uint16_t saved = x87_control_word();
    for (const ModuleInfo& info : module_manifest) {
        SCOPED_TRACE(info.name);
        if (!fs::exists(GAU + "/modules/" + info.name + ".gau")) continue;
        const std::string plain = readouts(info);

        set_x87_control_word(static_cast<uint16_t>(saved & ~0x300)); // 24-bit precision
        const std::string single_precision = readouts(info);
        EXPECT_EQ(x87_control_word(), saved & ~0x300) << "the host's setting is given back";
        set_x87_control_word(saved);
        EXPECT_EQ(single_precision, plain);

        standin::pe::set_decimal_point(",");
        const std::string comma = readouts(info);
        standin::pe::set_decimal_point(".");
        EXPECT_EQ(comma, plain);
    }
}

} // namespace
