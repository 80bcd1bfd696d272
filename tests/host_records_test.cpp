// The host's checks of the records a module gives it: a test gauge whose
// records point outside its image (or a routine at its data), one record at
// a time, is refused with a message naming that record, before the host
// reads or calls through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "standin/host.h"
#include "tests/support/sound_library.h"

namespace {

namespace fs = std::filesystem;

class HostRecords : public WithSoundLibrary {};

TEST_F(HostRecords, ARecordOutsideTheModulesImageIsNamed) {
    const std::string outside = " at 0x[0-9a-f]+ lies outside the module's image$";
    const std::string not_code = " at 0x[0-9a-f]+ lies outside the module's code$";
    struct Row {
        const char* lie;
        std::string message; // a regular expression, after "FILE: "
    } rows[] = {
        {"gauge header", "gauge header" + outside},
        {"gauge name", "gauge name" + outside},
        {"gauge name without its end", "gauge name at 0x[0-9a-f]+ does not end inside the module's image$"},
        {"chain root", "element chain root" + outside},
        {"next list", "element 1's next list" + outside},
        {"failure list", "element 2's failure list" + outside},
        {"nonlinearity table", "element 2's nonlinearity table" + outside},
        {"mouse area list", "mouse area list" + outside},
        {"tooltip text", "tooltip text" + outside},
        {"service routine", "service routine" + not_code},
        {"update callback", "element 2's update callback" + not_code},
        {"mouse callback", "mouse area record 3's callback" + not_code},
    };
    int copy = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lie);
        // A file of its own each time: the system's loader maps it afresh.
        const fs::path path = fs::path(testing::TempDir()) / ("Fixture_Lying_" + std::to_string(++copy) + ".so");
        fs::copy_file(std::string(GAUGE_FIXTURE_DIR) + "/Fixture_Lying.so", path, fs::copy_options::overwrite_existing);
        setenv("FIXTURE_LIE", row.lie, 1);
        std::string message;
        try {
            sim::State simulation;
            standin::Module gauge(path.string(), simulation);
            gauge.run_frame();
        } catch (const standin::LoadError& error) {
            message = error.what();
        }
        unsetenv("FIXTURE_LIE");
        EXPECT_TRUE(std::regex_search(message, std::regex("^" + path.string() + ": " + row.message))) << message;
        fs::remove(path);
    }
    // Without a lie it loads and runs.
    sim::State simulation;
    standin::Module gauge(std::string(GAUGE_FIXTURE_DIR) + "/Fixture_Lying.so", simulation);
    gauge.run_frame();
    EXPECT_EQ(gauge.name(), "Fixture_Lying");
}

} // namespace
