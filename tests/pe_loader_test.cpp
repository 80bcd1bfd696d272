// The PE loader of the 32-bit build on the deliverables and on small test
// gauges built as they are: what it refuses (a callback without __stdcall,
// an import no stand-in provides, damaged relocations) with a message that
// says so; the pictures a .gau carries, byte for byte those the build drew;
// and readouts that neither a host's x87 precision nor its decimal comma
// changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

// Words written over a copy of a file: at a file offset, these bytes.
struct Write {
    uint64_t offset;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> le32(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

fs::path damaged_copy(const std::vector<uint8_t>& bytes, const std::vector<Write>& writes, const std::string& name) {
    std::vector<uint8_t> damaged = bytes;
    for (const Write& w : writes) std::copy(w.bytes.begin(), w.bytes.end(), damaged.begin() + static_cast<long>(w.offset));
    // A folder of this process's own: the temporary folder is shared.
    const fs::path folder = fs::path(testing::TempDir()) / ("pe-loader-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path copy = folder / name;
    write_file(copy, damaged);
    return copy;
}

// Copies of the test gauge with its base relocations damaged, among them
// entries that would rewrite the table while it is applied.
TEST(PeLoader, RefusesDamagedRelocations) {
    const fs::path original = GAU + "/fixtures/Fixture_AllKinds.gau";
    const std::vector<uint8_t> bytes = read_file(original);
    const pe::PeImage image(bytes);
    const uint32_t relocations = image.data_directory(5).first;
    ASSERT_NE(relocations, 0u);
    const uint64_t block = image.file_offset(relocations, "relocations");
    const uint32_t first_size = pe::read_u32(bytes, block + 4);
    ASSERT_LT(first_size + 8, image.data_directory(5).second) << "a second block follows the first";
    // The first block turned to the table's own page, its first entry on a
    // word of the second block's head.
    const uint32_t table_page = relocations & ~0xFFFu;
    auto entry_on = [&](uint32_t rva) {
        return std::vector<uint8_t>{static_cast<uint8_t>(rva - table_page),
                                    static_cast<uint8_t>(0x30 | (rva - table_page) >> 8)};
    };
    struct Row {
        const char* damage;
        std::vector<Write> writes;
        const char* message;
    } rows[] = {
        {"page outside the image", {{block, le32(0x7FFFF000)}}, "names page 0x7ffff000, not a page of the image"},
        {"block size cut", {{block + 4, le32(3)}}, "has size 3"},
        {"entry of an unknown type", {{block + 8, {0x00, 0x50}}}, "base relocation of unknown type 5"},
        {"entry rewriting the next block's size",
         {{block, le32(table_page)}, {block + 8, entry_on(relocations + first_size + 4)}},
         "lands on the relocation table itself"},
        {"entry rewriting the next block's page",
         {{block, le32(table_page)}, {block + 8, entry_on(relocations + first_size)}},
         "lands on the relocation table itself"},
        {"entry rewriting its own block's size",
         {{block, le32(table_page)}, {block + 8, entry_on(relocations + 4)}},
         "lands on the relocation table itself"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        const fs::path copy = damaged_copy(bytes, row.writes, "Fixture_Damaged.gau");
        sim::State simulation;
        const std::string message = load_error_of([&] { standin::Module gauge(copy.string(), simulation); });
        EXPECT_NE(message.find("cannot load as a module: "), std::string::npos) << message;
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
    }
}

// Loads a file and runs a frame in this process; exit status 1 and the
// message on stderr when the load is refused, 0 when all went well.
[[noreturn]] void load_and_run(const fs::path& path) {
    try {
        sim::State simulation;
        standin::Module gauge(path.string(), simulation);
        gauge.run_frame();
    } catch (const standin::LoadError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(1);
    }
    std::_Exit(0);
}

// Routines aimed at bytes that are not code, and copies whose code runs
// unrelocated or unbound: the load ends with a message that names the file
// and the routine, and exit status 1, never a bare signal.
TEST(PeLoader, AFaultInAModulesCodeNamesTheFileAndTheRoutine) {
    const fs::path original = GAU + "/fixtures/Fixture_AllKinds.gau";
    const std::vector<uint8_t> bytes = read_file(original);
    const pe::PeImage image(bytes);
    const uint32_t base = image.image_base();
    const uint64_t tls = image.file_offset(image.data_directory(9).first, "TLS directory");
    const uint32_t callbacks = pe::read_u32(bytes, tls + 12);
    const uint64_t first_callback = image.file_offset(image.rva_of(callbacks, "callbacks"), "callbacks");
    const uint32_t entry = image.entry_point();
    const uint64_t entry_bytes = image.file_offset(entry, "entry point");
    const uint64_t relocations = image.file_offset(image.data_directory(5).first, "relocations");
    const uint64_t imports = image.file_offset(image.data_directory(1).first, "imports");
    uint32_t zeros = 0; // a section that the file leaves all zeros (.bss)
    for (const pe::Section& s : image.sections())
        if (s.raw_size == 0 && s.virtual_size >= 16) zeros = s.virtual_address;
    ASSERT_NE(zeros, 0u);
    // The records as the file holds them: words at preferred-base addresses.
    auto at_address = [&](uint32_t address) { return image.file_offset(image.rva_of(address, "record"), "record"); };
    auto word = [&](uint32_t address) { return pe::read_u32(bytes, at_address(address)); };
    uint32_t linkage = 0;
    for (const pe::Export& e : image.exports())
        if (e.name == "Linkage") linkage = base + e.rva;
    ASSERT_NE(linkage, 0u);
    const uint32_t deinit = word(linkage + offsetof(GaugeLinkage, module_deinit));
    const uint32_t header = word(linkage + offsetof(GaugeLinkage, gauges));
    const uint32_t dial = word(word(header + offsetof(GaugeHeader, chain_root)));
    const uint32_t needle = word(word(dial + offsetof(ElementHeader, next)));
    const uint32_t update = word(needle + offsetof(NeedleElement, update));
    const std::string routine = "Fixture_Faults.gau: its ";
    struct Row {
        const char* damage;
        std::vector<Write> writes;
        std::string message; // a regular expression
    } rows[] = {
        {"TLS callback on the headers", {{first_callback, le32(base)}},
         routine + "TLS callback at 0x[0-9a-f]{8} faulted \\(SIG(SEGV|ILL|TRAP|BUS)\\)"},
        {"TLS callback on zeros", {{first_callback, le32(base + zeros)}},
         routine + "TLS callback at 0x[0-9a-f]{8} faulted \\(SIG(SEGV|ILL|BUS)\\)"},
        {"TLS callback on int3", {{first_callback, le32(base + entry)}, {entry_bytes, {0xCC}}},
         routine + "TLS callback at 0x[0-9a-f]{8} faulted \\(SIGTRAP\\)"},
        {"entry point on ud2", {{entry_bytes, {0x0F, 0x0B}}}, routine + "entry point at 0x[0-9a-f]{8} faulted \\(SIGILL\\)"},
        {"entry point reading address 0", {{entry_bytes, {0xA1, 0, 0, 0, 0}}},
         routine + "entry point at 0x[0-9a-f]{8} faulted \\(SIGSEGV\\)"},
        {"update callback on ud2", {{at_address(update), {0x0F, 0x0B}}},
         routine + "update callback at 0x[0-9a-f]{8} faulted \\(SIGILL\\)"},
        {"deinit routine on int3", {{at_address(deinit), {0xCC}}},
         routine + "init or deinit routine at 0x[0-9a-f]{8} faulted \\(SIGTRAP\\)"},
        // The code's own page left unrelocated: its addresses are the
        // preferred base's, where nothing is mapped.
        {"first relocation block moved to page 0", {{relocations, le32(0)}},
         routine + "[a-zA-Z ]+ at 0x[0-9a-f]{8} faulted \\(SIG[A-Z]+\\)"},
        {"import address table moved into the headers", {{imports + 16, le32(0x380)}},
         "Fixture_Faults.gau: cannot load as a module: import address table of [A-Za-z0-9.]+: address 0x380 "
         "\\(image-relative\\) is outside every section"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        const fs::path copy = damaged_copy(bytes, row.writes, "Fixture_Faults.gau");
        EXPECT_EXIT(load_and_run(copy), testing::ExitedWithCode(1), row.message);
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
