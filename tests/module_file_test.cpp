// Damaged copies of a real module file are refused with a message before the
// system's loader sees them: truncated at every length, truncated and padded
// back with zeros, made foreign. The whole file still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DamagedModule : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(directory);
        original = read_bytes(module_path("Tarvek_EngRPM"));
        ASSERT_GT(original.size(), 4096u);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Loads the bytes as a module file: the load error's text, or "" when it loaded.
    std::string load(const Bytes& bytes) {
        const std::string path = (directory / ("copy-" + std::to_string(++copies) + ".so")).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        sim::State simulation;
        try {
            standin::Module module(path, simulation);
            module.run_frame();
        } catch (const standin::LoadError& e) {
            return e.what();
        }
        return "";
    }

    const fs::path directory = fs::temp_directory_path() / ("damaged-modules-" + std::to_string(::getpid()));
    Bytes original;
    int copies = 0;
};

TEST_F(DamagedModule, EveryTruncationIsRefused) {
    EXPECT_EQ(load(original), "");
    std::vector<size_t> lengths = {0, 1, 16, 63, 64, 65, 600, 4095, 4096, original.size() - 1};
    for (size_t n = 601; n < original.size(); n += 997) lengths.push_back(n);
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string error = load(Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_NE(error.find("cannot load as a module"), std::string::npos) << error;
    }
}

// Cut short, then padded back to its size with zeros: the headers promise
// what the zeros do not hold.
TEST_F(DamagedModule, ZeroPaddedTruncationsAreRefused) {
    for (size_t length : {size_t{0}, size_t{64}, size_t{600}, size_t{4096}}) {
        SCOPED_TRACE(length);
        Bytes padded = original;
        std::fill(padded.begin() + static_cast<std::ptrdiff_t>(length), padded.end(), 0);
        std::string error = load(padded);
        EXPECT_NE(error.find("cannot load as a module"), std::string::npos) << error;
    }
}

TEST_F(DamagedModule, ForeignFilesAreNamedSo) {
    struct Row {
        const char* name;
        size_t offset;
        char value;
        const char* says;
    } rows[] = {
        {"other class", 4, char(original[4] == 1 ? 2 : 1), "another machine"},
        {"other machine", 18, 40, "another machine"}, // ARM
        {"big-endian", 5, 2, "not a shared object"},
        {"an executable", 16, 2, "not a shared object"},
        {"not ELF", 1, 'X', "not an ELF file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes foreign = original;
        foreign[row.offset] = row.value;
        if (row.offset == 18) foreign[19] = 0;
        std::string error = load(foreign);
        EXPECT_NE(error.find(row.says), std::string::npos) << error;
    }
}

} // namespace
