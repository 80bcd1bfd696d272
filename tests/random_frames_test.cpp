// Every built module driven through thousands of frames of values no real
// simulation gives (NaN, infinities, the extremes of double and int32, -0.0,
// denormals, power toggled), with clicks, held buttons and drags anywhere,
// kill-and-initialise cycles and, in the dev build, renders of some of those
// states. The sanitizers turn any undefined behaviour into a failure; the
// test itself checks what the host can see: texts within their buffers.
//
// GAUGE_RANDOM_FRAMES sets the frames per module (default 2000) and
// GAUGE_RANDOM_SEED the seed (default 1); scripts/fuzz runs it long.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/tokens.h"
#include "manifest/module_manifest.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"
#if GAUGE_RANDOM_RENDERS
#include "standin/render.h"
#endif

namespace {

long setting(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

const double HOSTILE[] = {
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(), -0.0, 0.0, 1.0, -1.0,
    0.5, 0.99, 1.7, 2.0, 2147483647.0, -2147483648.0, 2147483648.0, -2147483649.0, 4294967296.0,
    16777217.0, 1e300, -1e300, 99.9, 999.9, 16383.0, -16383.0, 360.0, -360.0, 1e-300,
};

const int32_t HOSTILE_PIXELS[] = {INT32_MIN, INT32_MIN + 1, -100000, -1, 0, 1, 77, 200, 450, 100000, INT32_MAX - 1,
                                  INT32_MAX};

class RandomFrames : public testing::TestWithParam<ModuleInfo> {
protected:
    double value() {
        std::uniform_int_distribution<int> pick(0, 3);
        switch (pick(random)) {
        case 0: return HOSTILE[std::uniform_int_distribution<size_t>(0, std::size(HOSTILE) - 1)(random)];
        case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(random);
        case 2: return std::uniform_real_distribution<double>(-2.0, 2.0)(random);
        default: return std::uniform_real_distribution<double>(0.0, 5000.0)(random);
        }
    }
    int32_t pixel() {
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
            return HOSTILE_PIXELS[std::uniform_int_distribution<size_t>(0, std::size(HOSTILE_PIXELS) - 1)(random)];
        return std::uniform_int_distribution<int32_t>(-50, 850)(random);
    }

    std::mt19937_64 random{static_cast<uint64_t>(setting("GAUGE_RANDOM_SEED", 1))};
};

TEST_P(RandomFrames, NothingBreaks) {
    const ModuleInfo& info = GetParam();
    const std::string source = std::string(GAUGE_SOURCE_DIR) + "/gauges/" + info.group + "/" + info.name + ".cpp";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << info.name << " is not built yet";
    const long frames = setting("GAUGE_RANDOM_FRAMES", 2000);
    SCOPED_TRACE(testing::Message() << "seed " << setting("GAUGE_RANDOM_SEED", 1));

    sim::State simulation(64);
    standin::Module gauge(module_path(info.name), simulation);
    gauge.run_frame();
    const std::vector<uint32_t> looked_up = simulation.lookups();
    const std::set<uint32_t> tokens(looked_up.begin(), looked_up.end());
#if GAUGE_RANDOM_RENDERS
    standin::Bitmaps pictures;
    ASSERT_TRUE(pictures.load_directory(standin::artwork_directory(module_path(info.name), info.name)));
#endif

    for (long frame = 0; frame < frames; ++frame) {
        for (uint32_t token : tokens) simulation.set_variable(token, value());
        if (frame % 3 == 0) simulation.set_variable(token::electrical_power, frame % 2);
        gauge.run_frame();
        for (const standin::ElementView& element : gauge.elements())
            ASSERT_LT(element.text.size(), GAUGE_STRING_BUFFER_BYTES) << "frame " << frame;

        switch (frame % 16) {
        case 3: gauge.click(pixel(), pixel()); break;
        case 7: gauge.press_and_hold(pixel(), pixel(), 3); break;
        case 11: {
            const MousePosition steps[] = {{pixel(), pixel()}, {pixel(), pixel()}, {pixel(), pixel()}};
            gauge.drag({pixel(), pixel()}, steps);
            break;
        }
        case 13:
            if (frame % 128 == 13) {
                gauge.service(PANEL_SERVICE_PRE_KILL);
                gauge.service(PANEL_SERVICE_PRE_INITIALIZE);
            }
            break;
        default: break;
        }
#if GAUGE_RANDOM_RENDERS
        if (frame % 200 == 5) standin::render_gauge(gauge, pictures, {0.5, frame % 400 == 5});
#endif
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, RandomFrames, testing::ValuesIn(module_manifest),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Test names print a module by its name.
void PrintTo(const ModuleInfo& module, std::ostream* out) { *out << module.name; }
