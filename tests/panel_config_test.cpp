// Reading panel.cfg: the simulator's INI format as a panel builder writes it
// by hand (comments, blanks, CRLF, unknown keys), every line it cannot use
// reported with its number, and the panel shipped in panel/panel.cfg: all
// eighteen modules once, each inside its window, overlapping only where a
// gauge lies on a background.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gauges/flight_display/Tarvek_GG_Backgrnd.h"
#include "manifest/module_manifest.h"
#include "panel/panel_config.h"

namespace {

using panel::GaugeLine;
using panel::PanelConfig;
using panel::parse_panel_config;

// Joins the messages in the order the parser holds them, each ended by a newline. An empty result
// means no message of either kind, so comparing with "" is stricter than asking has_errors(),
// which the ignored-section warning need not trip.
std::string messages_of(const PanelConfig& config) {
    std::string out;
    for (const auto& m : config.messages) out += panel::describe(m, "panel.cfg") + "\n";
    return out;
}

TEST(PanelConfig, ReadsWindowsAndGaugesAsWrittenByHand) {
    // The byte-order mark, the CRLF endings, the mixed case of keys and sections and the trailing
    // ; and // remarks are all part of the input under test. Adding or removing a line here moves
    // the line number checked below.
    const PanelConfig config = parse_panel_config(
        "\xEF\xBB\xBF// a panel\r\n"
        "[Window Titles]\r\n"
        "Window00=Main Panel   ; the main one\r\n"
        "window01 = Throttle\r\n"
        "\r\n"
        "[WINDOW00]\r\n"
        "size_mm = 800, 600\r\n"
        "position=7\r\n"
        "ident=MAIN_PANEL\r\n"
        "window_size_ratio=1.000\r\n"                                     // unknown: ignored
        "gauge00=Tarvek_EngRPM!Tarvek_EngRPM,  10, 20, 171, 169 // left\r\n"
        "gauge01=Tarvek_oil!Tarvek_oil, -5, +30, 200\r\n"                   // height keeps the aspect
        "Gauge02=Tarvek_Boost, 400, 300\r\n"                               // no gauge name, default width
        "[Window01]\r\n"
        "visible=0\r\n"
        "gauge00=Tarvek_ThrottlePanel!Tarvek_ThrottlePanel,0,0,375,318\r\n"
        "[Views]\r\n"
        "VIEW_FORWARD_WINDOWS=MAIN_PANEL\r\n");
    // Not even a warning is wanted: the unknown key window_size_ratio and the unknown section
    // [Views] both pass in silence.
    EXPECT_EQ(messages_of(config), "");
    ASSERT_EQ(config.windows.size(), 2u);

    const auto& main = config.windows[0];
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.width, 800);
    EXPECT_EQ(main.height, 600);
    EXPECT_EQ(main.position, 7);
    EXPECT_TRUE(main.visible);
    EXPECT_EQ(main.ident, "MAIN_PANEL");
    ASSERT_EQ(main.gauges.size(), 3u);
    const GaugeLine& rpm = main.gauges[0];
    EXPECT_EQ(rpm.line, 11);
    EXPECT_EQ(rpm.module, "Tarvek_EngRPM");
    EXPECT_EQ(rpm.gauge, "Tarvek_EngRPM");
    EXPECT_EQ(std::tie(rpm.x, rpm.y), std::make_tuple(10, 20));
    EXPECT_EQ(std::tie(rpm.width, rpm.height), std::make_tuple(std::optional(171), std::optional(169)));
    // A gauge may start left of its window, so -5 is kept as it is, and a leading plus is
    // accepted: +30 reads as 30.
    EXPECT_EQ(std::tie(main.gauges[1].x, main.gauges[1].y, main.gauges[1].width), std::make_tuple(-5, 30, std::optional(200)));
    EXPECT_EQ(main.gauges[1].height, std::nullopt);
    // Without a "!" the gauge name stays empty; the module's name is not copied into it.
    EXPECT_EQ(main.gauges[2].gauge, "");
    // A size left out is nullopt, not 0. A written 0 is an error, as BAD_LINES shows.
    EXPECT_EQ(main.gauges[2].width, std::nullopt);

    EXPECT_EQ(config.windows[1].title, "Throttle");
    EXPECT_FALSE(config.windows[1].visible);
    EXPECT_EQ(config.windows[1].width, std::nullopt) << "no size_mm: the gauges decide";
}

// Each row: one line that cannot be used as the simulator would, at line 5
// of a small panel, and what the message says.
struct BadLine {
    const char* line;
    // Text to be found somewhere in the messages, so a row may give a mere fragment. Rows that
    // begin with "panel.cfg:5: error: " also pin what stands directly after the line number.
    const char* message;
};

const BadLine BAD_LINES[] = {
    {"gauge01=Tarvek_oil!Tarvek_oil, 10", "panel.cfg:5: error: cannot read 'gauge01=Tarvek_oil!Tarvek_oil, 10': wants Module!Gauge, x, y"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 1, 2, 3, 4, 5", "wants Module!Gauge, x, y, w, h"},
    {"gauge01=Tarvek_oil!Tarvek_oil, ten, 2", "'ten' is not a whole number"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 1.5, 2", "'1.5' is not a whole number"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 1, 2, 0, 10", "w and h must be 1 to 16384"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 1, 2, 99999", "w and h must be 1 to 16384"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 99999999999, 2", "'99999999999' is not a whole number"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 70000, 2", "x and y must lie within 65536"},
    {"gauge01=Tarvek_oil!Tarvek_oil, -2147483648, 2", "x and y must lie within 65536"},
    {"gauge01=Tarvek_oil!Tarvek_oil, 1, -2147483648", "x and y must lie within 65536"},
    {"gauge01=Tarvek_oil!Tarvek_oil, -65537, 2", "x and y must lie within 65536"},
    {"gauge01=../../lib/evil!Tarvek_oil, 1, 2", "'../../lib/evil' is not a module file name"},
    {"gauge01=/tmp/evil, 1, 2", "'/tmp/evil' is not a module file name"},
    {"gauge01=Tarvek_oil!a/b, 1, 2", "'a/b' is not a gauge name"},
    {"gauge01=, 1, 2", "'' is not a module file name"},
    {"gauge1=Tarvek_oil!Tarvek_oil, 1, 2", "should be gauge01=...: the simulator looks gauges up by two-digit numbers"},
    {"gauge00=Tarvek_oil!Tarvek_oil, 1, 2", "panel.cfg:5: error: gauge00 given twice (first at line 4); this line is not used"},
    {"gauge02=Tarvek_oil!Tarvek_oil, 1, 2", "gauge02 follows a gap (no gauge01); the simulator stops reading gauges at the gap"},
    {"size_mm=800", "size_mm wants W,H, each 1 to 16384"},
    {"size_mm=800,0", "size_mm wants W,H"},
    {"position=9", "position wants 0 to 8"},
    {"visible=yes", "visible wants 0 or 1"},
    {"this line has no equals sign", "cannot read 'this line has no equals sign': neither [section] nor key=value"},
    {"=value", "neither [section] nor key=value"},
    {"[Window01", "cannot read '[Window01': no closing ]"},
};

TEST(PanelConfig, ReportsEachLineItCannotUseWithItsNumber) {
    for (const BadLine& bad : BAD_LINES) {
        SCOPED_TRACE(bad.line);
        const PanelConfig config = parse_panel_config(std::string("[Window Titles]\nWindow00=Main\n"
                                                                  "[Window00]\ngauge00=Tarvek_EngRPM, 0, 0\n") +
                                                      bad.line + "\n");
        // The bad line is line 5; the message names it and says why.
        std::string messages = messages_of(config);
        EXPECT_TRUE(config.has_errors());
        // Checked apart from the row's own text, because most rows hold only a fragment without
        // the file name and line number.
        EXPECT_NE(messages.find("panel.cfg:5: error: "), std::string::npos) << messages;
        EXPECT_NE(messages.find(bad.message), std::string::npos) << messages;
        // The lines it could read are still there.
        ASSERT_EQ(config.windows.size(), 1u);
        // Holds for the repeated gauge00 row too: the first line given for a number wins and the
        // later one is dropped.
        EXPECT_EQ(config.windows[0].gauges[0].module, "Tarvek_EngRPM");
    }
}

// The simulator finds gauge01's key and goes on to gauge02, whatever gauge01 says.
TEST(PanelConfig, AGaugeLineThatCannotBeReadLeavesNoGap) {
    const PanelConfig config = parse_panel_config("[Window Titles]\nWindow00=Main\n[Window00]\n"
                                                  "gauge00=Tarvek_EngRPM, 0, 0\n"
                                                  "gauge01=Tarvek_oil, 0\n"
                                                  "gauge02=Tarvek_Boost, 0, 0\n");
    // Exactly one message: a second one, about gauge02 following a gap, would mean the unreadable
    // line had been taken for a missing one.
    ASSERT_EQ(config.messages.size(), 1u) << messages_of(config);
    EXPECT_EQ(config.messages[0].line, 5);
    // The unreadable line leaves no entry, so gauge02 ends up at index 1. An index into gauges is
    // therefore not the gauge's number.
    ASSERT_EQ(config.windows[0].gauges.size(), 2u);
    EXPECT_EQ(config.windows[0].gauges[1].module, "Tarvek_Boost");
}

TEST(PanelConfig, WindowsAreThoseNamedInTheTitlesInNumberOrder) {
    const PanelConfig config = parse_panel_config(
        "[Window Titles]\n"
        "Window01=Second\n"
        "Window00=First\n"
        "Window03=After a gap\n"
        "Window04=No section\n"
        "Window1=Spelled short\n"
        "[Window01]\n"
        "[Window00]\n"
        "[Window02]\n"   // line 9: no title
        "[Window03]\n"
        "[window00]\n"   // line 11: again
        "gauge00=Tarvek_oil, 0, 0\n");
    // Five titles yield two windows: Window03 lies beyond the gap at 02, Window04 has no section
    // and Window1 is misspelled. The two that remain are ordered by number, although both the
    // titles and the sections list Window01 first.
    ASSERT_EQ(config.windows.size(), 2u);
    EXPECT_EQ(config.windows[0].title, "First");
    EXPECT_EQ(config.windows[1].title, "Second");
    EXPECT_TRUE(config.windows[0].gauges.empty()) << "the second [Window00] is not read";
    EXPECT_EQ(messages_of(config),
              "panel.cfg:5: error: Window04 has no [Window04] section\n"
              "panel.cfg:6: error: 'Window1=Spelled short': should be Window01=...: the simulator looks windows up by "
              "two-digit numbers\n"
              "panel.cfg:9: error: [Window02] is not named in [Window Titles]; the simulator does not show it\n"
              "panel.cfg:10: error: [Window03] follows a gap (no Window02); the simulator stops reading windows at "
              "the gap\n"
              "panel.cfg:11: [window00] again (first at line 8); the simulator reads the first one, so this one is "
              "ignored\n");
}

TEST(PanelConfig, AFileThatCannotBeReadIsOneErrorAtLineZero) {
    // Three ways to fail: a path that does not exist, a directory, and a device that delivers
    // zeros without end, which a reader waiting for the end of the file would never finish.
    for (const char* path : {"/nonexistent/panel.cfg", "/", "/dev/zero"}) {
        SCOPED_TRACE(path);
        const PanelConfig config = panel::read_panel_config(path);
        ASSERT_EQ(config.messages.size(), 1u);
        EXPECT_EQ(config.messages[0].line, 0);
        EXPECT_TRUE(config.messages[0].error);
        EXPECT_TRUE(panel::describe(config.messages[0], path).starts_with(std::string(path) + ": error: cannot read the file"));
    }
}

// ---- the panel we ship ---------------------------------------------------------

class ShippedPanel : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the shipped file is read afresh
    // every time and no test sees another's copy.
    const PanelConfig config = panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg");

    // Searches the manifest by name and returns a pointer to the manifest's own entry, which
    // nobody has to free. The result is null for an unknown module, so callers check it before
    // use.
    static const ModuleInfo* info(const std::string& module) {
        for (const ModuleInfo& m : module_manifest)
            if (module == m.name) return &m;
        return nullptr;
    }
};

// Every module once, under its own gauge name; the display's bezel once for
// each of its two screens.
TEST_F(ShippedPanel, PlacesEveryModuleOnceUnderItsOwnGaugeName) {
    EXPECT_EQ(messages_of(config), "");
    // Counts over all windows together, so a module placed once in each of two windows counts as
    // two.
    std::map<std::string, int> placed;
    for (const auto& window : config.windows)
        for (const GaugeLine& g : window.gauges) {
            ++placed[g.module];
            // This also demands the full Module!Gauge spelling, since a line without the "!" has
            // an empty gauge name.
            EXPECT_EQ(g.gauge, g.module);
            EXPECT_NE(info(g.module), nullptr) << g.module << " is no module of the manifest";
        }
    // The loop above finds gauges the manifest does not know; this one finds the reverse. Indexing
    // the map with a module that was never placed gives 0, which fails the comparison.
    for (const ModuleInfo& m : module_manifest)
        EXPECT_EQ(placed[m.name], std::string_view(m.name) == "Tarvek_GG_Backgrnd" ? 2 : 1) << m.name;
    ASSERT_GE(config.windows.size(), 2u);
    EXPECT_EQ(config.windows[0].title, "Main Panel");
}

// Inside its window, scaled alike in both directions, and over another gauge
// only when that one is a background it lies within.
TEST_F(ShippedPanel, GaugesKeepTheirShapeInsideTheirWindowsAndOverlapOnlyOnBackgrounds) {
    auto is_background = [](const std::string& module) {
        return module == "Tarvek_GG_Backgrnd" || module == "Quillomar_MDbckgrnd";
    };
    for (const auto& window : config.windows) {
        ASSERT_TRUE(window.width && window.height) << window.title << " has no size_mm";
        // Each gauge is compared only with those listed before it. A background must therefore
        // come before the gauges lying on it: listed after them, it would be the upper one of the
        // pair and fail.
        for (size_t i = 0; i < window.gauges.size(); ++i) {
            const GaugeLine& g = window.gauges[i];
            SCOPED_TRACE(g.module);
            // The parser lets a line omit its size, but the shipped panel must write both.
            // Asserting it here also covers the earlier gauges dereferenced as under below, each
            // of which has been through this check.
            ASSERT_TRUE(g.width && g.height);
            EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + *g.width <= *window.width && g.y + *g.height <= *window.height);
            const ModuleInfo* m = info(g.module);
            ASSERT_NE(m, nullptr);
            // The casts keep the division from being cut to whole numbers. Scales of 2.00 across
            // and 1.99 down give 1.005 and pass; 2.00 and 1.95 give about 1.026 and fail.
            double x_scale = double(*g.width) / m->width, y_scale = double(*g.height) / m->height;
            EXPECT_NEAR(x_scale / y_scale, 1.0, 0.01) << "scaled " << x_scale << " across, " << y_scale << " down";
            for (size_t j = 0; j < i; ++j) {
                const GaugeLine& under = window.gauges[j];
                // Touching edges count as apart: a gauge at x 0 with width 100 and a neighbour at
                // x 100 share no pixel.
                bool apart = g.x >= under.x + *under.width || under.x >= g.x + *g.width ||
                             g.y >= under.y + *under.height || under.y >= g.y + *g.height;
                bool within = g.x >= under.x && g.y >= under.y && g.x + *g.width <= under.x + *under.width &&
                              g.y + *g.height <= under.y + *under.height;
                // Lying on a background is not enough; a gauge that crosses the background's
                // border fails too.
                EXPECT_TRUE(apart || (is_background(under.module) && within)) << "over " << under.module;
            }
        }
    }
}

// The glass screens fill the display area of the bezel they stand on: each
// lies within it, and together they cover all of it but a pixel's rounding at
// its edges.
TEST_F(ShippedPanel, TheGlassScreensFillTheirBezelsDisplayAreas) {
    const ModuleInfo* bezel = info("Tarvek_GG_Backgrnd");
    ASSERT_NE(bezel, nullptr);
    // Counted so that the check at the end proves the loop really examined both bezels.
    int bezels = 0;
    for (const auto& window : config.windows)
        for (const GaugeLine& b : window.gauges) {
            if (b.module != bezel->name) continue;
            ++bezels;
            SCOPED_TRACE("the bezel at (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ")");
            // SCREEN is given in the bezel's unscaled pixels, so it is scaled by the placed size
            // over the manifest's size and then shifted to the bezel's position. With the bezel at
            // x 100, a scale of 0.5 and an area starting at 40, left is 120.
            const double sx = double(*b.width) / bezel->width, sy = double(*b.height) / bezel->height;
            const Box area = gg_background::SCREEN;
            const double left = b.x + area.x * sx, top = b.y + area.y * sy;
            const double right = b.x + (area.x + area.width) * sx, bottom = b.y + (area.y + area.height) * sy;
            int64_t covered = 0;
            for (const GaugeLine& g : window.gauges) {
                // Passes over the bezel itself, told by its address, and gauges elsewhere in the
                // window that do not touch it. Whatever remains must be a screen inside the
                // display area.
                if (&g == &b || g.x + *g.width <= b.x || g.x >= b.x + *b.width || g.y + *g.height <= b.y ||
                    g.y >= b.y + *b.height)
                    continue;
                SCOPED_TRACE(g.module);
                // Gauges sit on whole pixels while the scaled edges may fall between them, hence
                // one pixel of slack on each side.
                EXPECT_TRUE(g.x >= left - 1 && g.y >= top - 1 && g.x + *g.width <= right + 1 &&
                            g.y + *g.height <= bottom + 1)
                    << "within the display area";
                // Adds up plain areas, so two overlapping screens would count their common part
                // twice; the overlap test above is what rules that out. The product is widened to
                // 64 bits before multiplying.
                covered += int64_t{*g.width} * *g.height;
            }
            const double whole = (right - left) * (bottom - top);
            // The 2% allows for rounding at the edges: a 200 by 300 area needs 58800 of its 60000
            // pixels, and losing a one-pixel strip on every side still leaves 198 * 298 = 59004.
            EXPECT_GE(covered, 0.98 * whole) << "of the display area's " << whole << " pixels";
        }
    EXPECT_EQ(bezels, 2);
}

} // namespace
