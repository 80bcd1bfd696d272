// Each deliverable (.gau, run by the PE loader) against the shared object the
// 32-bit build makes of the same sources: over random frames of values a
// simulation gives and values none gives (NaN of both signs, infinities, both
// zeros, huge values), every element's values, flags and text, and the key
// events of every mouse area, must be the same. GAUGE_DIFFERENTIAL_FRAMES sets
// the frames per module (default 10000).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/tokens.h"
#include "manifest/module_manifest.h"
#include "standin/host.h"
#include "tests/support/sound_library.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Chosen for where narrowing and truncating part ways: 2147483648 and -2147483649 lie one step
// outside a 32-bit integer, 16777217 is the first whole number single precision can't hold (it
// becomes 16777216), 3.4e38 still fits a float while 1e39 turns into infinity, and 2.675 is stored
// a little below itself, so it shows how two decimals are rounded.
const double SPECIAL[] = {
    NaN, -NaN, INF, -INF, 0.0, -0.0, DBL_MAX, -DBL_MAX, 1e300, -1e300, 3.4e38, 1e39, -1e39,
    DBL_MIN, std::numeric_limits<double>::denorm_min(), 2147483648.0, -2147483649.0, 16777217.0,
    0.5, -0.5, 1.0, 359.5, 99999.5, 0.125, 2.675, 1e-7,
};

std::string gau_path(const std::string& name) {
    return std::string(GAUGE_DELIVERABLES_BUILD) + "/modules/" + name + ".gau";
}

std::string so_path(const std::string& name) { return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so"; }

// Compares bits, so 0.0 and -0.0 count as different, which == would hide. NaN is the exception: it
// matches a NaN of either sign or payload, but nothing else.
bool same_value(double a, double b) { return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// What the host sees of an element, as one line.
std::string seen(const standin::ElementView& e) {
    std::ostringstream out;
    out << "kind " << e.record->kind << " flags " << std::hex << e.flags() << std::dec << " values";
    for (double v : e.values) out << ' ' << v;
    out << " text '" << e.text << "'";
    return out.str();
}

// With the sound library in place each module holds it: no search at each update.
class Deliverable : public testing::TestWithParam<ModuleInfo> {
protected:
    // Draws from one of five pools with equal chance: the special values, a wide range, a narrow
    // range about 0, half steps, and a positive range. The half steps come from doubling, rounding
    // and halving: 123.3 gives 246.6, then 247, then 123.5, so exact ties in rounding turn up
    // often.
    double value() {
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0: return SPECIAL[std::uniform_int_distribution<size_t>(0, std::size(SPECIAL) - 1)(random)];
        case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(random);
        case 2: return std::uniform_real_distribution<double>(-2.0, 2.0)(random);
        case 3: return std::round(std::uniform_real_distribution<double>(-720.0, 720.0)(random) * 2) / 2;
        default: return std::uniform_real_distribution<double>(0.0, 5000.0)(random);
        }
    }
    // The seed is fixed and GoogleTest builds a new fixture for each module, so a module meets the
    // same values in each run, whichever other modules run beside it. A reported frame number can
    // therefore be reached again.
    std::mt19937_64 random{7};
    InstalledSoundLibrary sound;
};

TEST_P(Deliverable, ShowsAndSendsWhatItsSharedObjectDoes) {
    const ModuleInfo& info = GetParam();
    if (!std::filesystem::exists(gau_path(info.name))) GTEST_SKIP() << info.name << " is not built yet";
    const char* setting = std::getenv("GAUGE_DIFFERENTIAL_FRAMES");
    // Text that isn't a number reads as 0, and then no random frame runs.
    const long frames = setting != nullptr ? std::strtol(setting, nullptr, 10) : 10000;

    // Each module has a state of its own, so the lookups and key events logged for one can't mix
    // with the other's.
    sim::State so_state(64), gau_state(64);
    standin::Module so(so_path(info.name), so_state), gau(gau_path(info.name), gau_state);
    so.run_frame();
    gau.run_frame();
    // The lookups logged so far tell which tokens to drive, so no list is kept by hand. Their
    // order and repeats must agree too.
    const std::vector<uint32_t> looked_up = so_state.lookups();
    ASSERT_EQ(looked_up, gau_state.lookups());
    // The set drops repeats, so each token gets one random value a frame.
    const std::set<uint32_t> tokens(looked_up.begin(), looked_up.end());
    // Fatal checks, because the loops below index both modules by the counts of the shared object.
    ASSERT_EQ(so.elements().size(), gau.elements().size());
    ASSERT_EQ(so.child_areas().size(), gau.child_areas().size());

    int differences = 0;
    // The limit is read between frames, so the frame that reaches ten still reports all its
    // differences.
    for (long frame = 0; frame < frames && differences < 10; ++frame) {
        for (uint32_t token : tokens) {
            const double v = value();
            so_state.set_variable(token, v);
            gau_state.set_variable(token, v);
        }
        // A random draw is seldom exactly 0 or 1, so every fifth frame sets the power over the
        // value just drawn: 0 at frame 0, 1 at frame 5, 0 at frame 10. It must follow the loop
        // above, which would overwrite it.
        if (frame % 5 == 0) {
            so_state.set_variable(token::electrical_power, frame % 2);
            gau_state.set_variable(token::electrical_power, frame % 2);
        }
        so.run_frame();
        gau.run_frame();
        for (size_t i = 0; i < so.elements().size(); ++i) {
            const standin::ElementView &a = so.elements()[i], &b = gau.elements()[i];
            bool same = a.flags() == b.flags() && a.text == b.text;
            for (size_t k = 0; k < a.values.size(); ++k) same = same && same_value(a.values[k], b.values[k]);
            if (!same) {
                ++differences;
                ADD_FAILURE() << info.name << " frame " << frame << " element " << i + 1 << "\n  .so:  " << seen(a)
                              << "\n  .gau: " << seen(b);
            }
        }
        // Every mouse area, clicked inside its corners in turn, every so often.
        if (frame % 50 == 0) {
            for (size_t k = 0; k < so.child_areas().size(); ++k) {
                const MouseArea& area = *so.child_areas()[k];
                // The corner changes with each round: left top at frame 0, right top at 50, left
                // bottom at 100, right bottom at 150, then again from the start. The -1 keeps the
                // point on the last column or row inside the area.
                const int32_t x = area.x + (frame / 50 % 2 == 0 ? 0 : area.width - 1);
                const int32_t y = area.y + (frame / 100 % 2 == 0 ? 0 : area.height - 1);
                // Emptied before each area, so a difference is blamed on the area that made it.
                so_state.clear_logs();
                gau_state.clear_logs();
                if (area.flags & MOUSE_LEFT_DRAG) {
                    // The drag has a step on the corner itself and one in the same column at half
                    // the area's height.
                    const MousePosition steps[] = {{x, y}, {x, area.y + area.height / 2}};
                    so.drag({x, y}, steps);
                    gau.drag({x, y}, steps);
                } else {
                    so.press_and_hold(x, y, 2);
                    gau.press_and_hold(x, y, 2);
                }
                if (so_state.key_events() != gau_state.key_events()) {
                    ++differences;
                    ADD_FAILURE() << info.name << " frame " << frame << ": mouse area " << k + 1 << " at (" << x << ", "
                                  << y << ") sends other key events from the .gau";
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, Deliverable, testing::ValuesIn(module_manifest),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Stands outside the unnamed namespace so that GoogleTest finds it through the type of its
// argument.
void PrintTo(const ModuleInfo& module, std::ostream* out) { *out << module.name; }
