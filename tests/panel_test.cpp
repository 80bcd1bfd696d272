// The whole panel in the stand-in host: modules loaded once each (a missing
// one named and skipped), windows laid out on the screen by their positions,
// mouse events in panel pixels reaching the gauge under the pointer in its
// own pixels, the frame hook, and logs that stay bounded over 10^5 frames.
// The test gauge Fixture_AllKinds (100 x 130) has a click area
// (10, 20, 30, 40) sending 0x11, a repeat area (50, 20, 10, 10) sending 0x12
// and a drag area (70, 20, 20, 100) sending the pointer's y relative to it
// with 0x13; its tooltip is "Fixture".
#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/tokens.h"
#include "panel/panel.h"
#include "tests/support/box_edges.h"
#include "tests/support/sound_library.h"
#include "tests/support/test_paths.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using box_edges::edges;
using box_edges::Probe;
using sim::KeyEvent;
using panel::Panel;
using panel::PanelView;

std::string messages_of(const Panel& panel) {
    std::string out;
    for (const auto& m : panel.messages()) out += panel::describe(m, "panel.cfg") + "\n";
    return out;
}

panel::PanelOptions options() {
    return {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR, std::filesystem::path(GAUGE_SOUND_LIBRARY).parent_path()}, ".so"};
}

// A panel of one window at position 0 holding the given gauge lines.
std::string one_window(const std::string& gauges, const std::string& size = "size_mm=600,400") {
    return "[Window Titles]\nWindow00=Main\n[Window00]\n" + size + "\n" + gauges;
}

class PanelTest : public WithSoundLibrary {
protected:
    Panel& load(const panel::PanelConfig& config) {
        panel_.reset();
        panel_ = std::make_unique<Panel>(config, simulation, options());
        return *panel_;
    }
    Panel& load(const std::string& text) { return load(panel::parse_panel_config(text)); }

    sim::State simulation;
    std::unique_ptr<Panel> panel_;
};

TEST_F(PanelTest, LoadsEachBuiltModuleOnceAndNamesWhatItSkips) {
    Panel& panel = load(one_window("gauge00=Tarvek_EngRPM!Tarvek_EngRPM, 0, 0, 171\n"
                                   "gauge01=Tarvek_Missing!Tarvek_Missing, 200, 0, 100, 100\n"
                                   "gauge02=GaugeSound!GaugeSound, 300, 0, 100, 100\n"
                                   "gauge03=Tarvek_EngRPM!Tarvek_Torque, 0, 200, 100, 100\n"
                                   "gauge04=Tarvek_oil!Tarvek_oil, 400, 0, 171, 169\n"
                                   "gauge05=tarvek_oil!tarvek_oil, 400, 200, 171, 169\n"
                                   "gauge06=Tarvek_oil, 0, 300\n"
                                   "gauge07=Tarvek_EngRPM!TARVEK_ENGRPM, 0, 0, 342, 338, 5\n"));
    std::string messages = messages_of(panel);
    EXPECT_NE(messages.find("panel.cfg:6: Tarvek_Missing: no module file Tarvek_Missing.so (not built yet?); skipped"),
              std::string::npos) << messages;
    EXPECT_NE(messages.find("panel.cfg:7: error: "), std::string::npos) << messages;
    EXPECT_NE(messages.find("not a gauge module (no Linkage or ImportTable export); skipped"), std::string::npos);
    EXPECT_NE(messages.find("panel.cfg:8: error: Tarvek_EngRPM has no gauge 'Tarvek_Torque' (its gauge is "
                            "Tarvek_EngRPM); skipped"),
              std::string::npos) << messages;
    EXPECT_NE(messages.find("panel.cfg:10: tarvek_oil: no module file"), std::string::npos)
        << "module files are found by their exact names";
    EXPECT_NE(messages.find("panel.cfg:12: error: cannot read"), std::string::npos);

    ASSERT_EQ(panel.windows().size(), 1u);
    const auto& gauges = panel.windows()[0].gauges;
    ASSERT_EQ(gauges.size(), 3u);
    EXPECT_EQ(panel.modules().size(), 2u) << "Tarvek_oil twice is one module";
    EXPECT_EQ(gauges[1].module, gauges[2].module);
    // Boxes: the height left out keeps the aspect; the width as well is the
    // header's default width of 100.
    EXPECT_EQ(std::tie(gauges[0].box.width, gauges[0].box.height), std::make_tuple(171, 169));
    EXPECT_EQ(std::tie(gauges[2].box.width, gauges[2].box.height), std::make_tuple(100, 99));
    EXPECT_EQ(std::tie(gauges[0].native.width, gauges[0].native.height), std::make_tuple(342, 338));
}

// Visible windows on one screen: rows by position (top, middle, bottom),
// left, centre and right in a row; hidden windows left out.
struct LayoutCase {
    const char* name;
    std::vector<std::tuple<int, int, int, bool>> windows; // position, width, height, visible
    std::vector<Point> origins;                            // of the visible ones, in window order
    Size screen;
};

const LayoutCase LAYOUTS[] = {
    {"one window", {{0, 100, 50, true}}, {{0, 0}}, {100, 50}},
    {"bottom centre and bottom right, on the row's bottom",
     {{7, 200, 100, true}, {8, 100, 40, true}}, {{0, 0}, {200, 60}}, {300, 100}},
    {"top centre over bottom centre", {{7, 200, 100, true}, {1, 50, 30, true}}, {{0, 30}, {75, 0}}, {200, 130}},
    {"middle row: left, centre between, right; centred in height",
     {{3, 60, 40, true}, {5, 60, 20, true}, {4, 50, 10, true}}, {{0, 0}, {110, 10}, {60, 15}}, {170, 40}},
    {"two in one place stand side by side", {{0, 30, 30, true}, {0, 20, 10, true}}, {{0, 0}, {30, 0}}, {50, 30}},
    {"a hidden window is not shown", {{0, 30, 30, true}, {2, 20, 10, false}}, {{0, 0}}, {30, 30}},
};

TEST_F(PanelTest, LaysTheVisibleWindowsOutByTheirPositions) {
    for (const LayoutCase& layout : LAYOUTS) {
        SCOPED_TRACE(layout.name);
        std::string titles = "[Window Titles]\n", sections;
        for (size_t i = 0; i < layout.windows.size(); ++i) {
            auto [position, width, height, visible] = layout.windows[i];
            char text[200];
            std::snprintf(text, sizeof text, "[Window%02zu]\nsize_mm=%d,%d\nposition=%d\nvisible=%d\n", i, width,
                          height, position, visible);
            titles += "Window0" + std::to_string(i) + "=W\n";
            sections += text;
        }
        const PanelView view = load(titles + sections).view();
        EXPECT_EQ(std::tie(view.size.width, view.size.height), std::tie(layout.screen.width, layout.screen.height));
        ASSERT_EQ(view.windows.size(), layout.origins.size());
        for (size_t i = 0; i < layout.origins.size(); ++i)
            EXPECT_EQ(std::tie(view.windows[i].origin.x, view.windows[i].origin.y),
                      std::tie(layout.origins[i].x, layout.origins[i].y)) << "window " << i;
    }
}

TEST_F(PanelTest, OneWindowAloneIsShownInItsDesignPixels) {
    Panel& panel = load("[Window Titles]\nWindow00=Main\nWindow01=Hidden\n"
                        "[Window00]\nsize_mm=300,200\n[Window01]\nvisible=0\n"
                        "gauge00=Fixture_AllKinds!Fixture_AllKinds, 5, 6, 100, 130\n");
    const PanelView view = panel.view(1);
    EXPECT_EQ(std::tie(view.size.width, view.size.height), std::make_tuple(105, 136)) << "what its gauges cover";
    ASSERT_EQ(view.windows.size(), 1u);
    auto hit = panel.gauge_at(view, 5, 6);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(std::tie(hit->at.x, hit->at.y), std::make_tuple(0, 0));
    EXPECT_FALSE(panel.gauge_at(panel.view(), 5, 6).has_value()) << "the hidden window is not on the screen";
    EXPECT_THROW(panel.view(2), std::invalid_argument);
}

// A panel pixel maps to the gauge pixel under its centre, whatever the scale.
TEST_F(PanelTest, PanelPixelsBecomeTheGaugePixelsBeneathThem) {
    struct Row {
        const char* box; // x, y, w, h of the fixture (100 x 130)
        Point panel, gauge;
    } rows[] = {
        {"0, 0, 100, 130", {0, 0}, {0, 0}},        {"0, 0, 100, 130", {99, 129}, {99, 129}},
        {"10, 20, 150, 195", {10, 20}, {0, 0}},    {"10, 20, 150, 195", {159, 214}, {99, 129}},
        {"10, 20, 150, 195", {11, 22}, {1, 1}},    {"10, 20, 150, 195", {12, 23}, {1, 2}},
        {"0, 0, 50, 65", {49, 64}, {99, 129}},     {"0, 0, 50, 65", {0, 0}, {1, 1}},
        {"0, 0, 300, 130", {150, 65}, {50, 65}},   {"0, 0, 300, 130", {149, 64}, {49, 64}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "box " << row.box << ", panel (" << row.panel.x << ", " << row.panel.y << ")");
        Panel& panel = load(one_window(std::string("gauge00=Fixture_AllKinds, ") + row.box + "\n"));
        auto hit = panel.gauge_at(panel.view(), row.panel.x, row.panel.y);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(std::tie(hit->at.x, hit->at.y), std::tie(row.gauge.x, row.gauge.y));
    }
}

// The fixture at twice its size in the second window on the screen, beside
// the engine RPM gauge, so that a wrong window origin, box offset or scale
// moves an area's edge.
class PanelMouse : public PanelTest {
protected:
    void SetUp() override {
        // Both on the bottom row: the engines' window is 131 pixels lower.
        load(panel::read_panel_config(test_panel_path()));
        view = panel_->view();
        ASSERT_EQ(view.windows.size(), 2u);
        origin = view.windows[1].origin;
        EXPECT_EQ(std::tie(origin.x, origin.y), std::make_tuple(171, 0));
    }

    // A fixture area's box in panel pixels.
    Box on_panel(Box area) const {
        return {origin.x + 40 + 2 * area.x, origin.y + 30 + 2 * area.y, 2 * area.width, 2 * area.height};
    }

    PanelView view;
    Point origin{};
};

TEST_F(PanelMouse, ClicksRepeatsAndDragsReachTheirAreasJustInsideTheEdges) {
    struct AreaCase {
        const char* name;
        Box area; // in the fixture's pixels
        int (*use)(Panel&, const PanelView&, int32_t, int32_t);
        std::vector<KeyEvent> sent;
    } areas[] = {
        {"click", {10, 20, 30, 40}, [](Panel& p, const PanelView& v, int32_t x, int32_t y) { return p.click(v, x, y); },
         {{0x11, 0}}},
        {"repeat", {50, 20, 10, 10}, [](Panel& p, const PanelView& v, int32_t x, int32_t y) { return p.repeat(v, x, y); },
         {{0x12, 0}}},
        {"drag to the area's top", {70, 20, 20, 100},
         [](Panel& p, const PanelView& v, int32_t x, int32_t y) {
             const MousePosition step[] = {{x, 30 + 2 * 20}}; // the area's top on the panel
             return p.drag(v, {x, y}, step);
         },
         {{0x13, 0}}},
    };
    for (const AreaCase& area : areas)
        for (const Probe& probe : edges(on_panel(area.area))) {
            SCOPED_TRACE(testing::Message() << area.name << " at panel (" << probe.x << ", " << probe.y << ")");
            simulation.clear_logs();
            EXPECT_EQ(area.use(*panel_, view, probe.x, probe.y), probe.inside ? int(area.sent.size()) : 0);
            EXPECT_EQ(simulation.key_events(), probe.inside ? area.sent : std::vector<KeyEvent>{});
        }
}

TEST_F(PanelMouse, ADragStaysWithItsGaugeInThatGaugesPixels) {
    const Box area = on_panel({70, 20, 20, 100});
    const MousePosition steps[] = {
        {area.x + 5, area.y},           // the area's top: 0
        {area.x + 5, area.y + 100},     // 50 gauge pixels down
        {5, 10},                        // far off, over the other window: -30 in the fixture's pixels
    };
    EXPECT_EQ(panel_->drag(view, {area.x + 5, area.y + 40}, steps), 3);
    EXPECT_EQ(simulation.key_events(), (std::vector<KeyEvent>{
                                           {0x13, 0},
                                           {0x13, 50},
                                           {0x13, static_cast<uint32_t>(-30)},
                                       }));
    simulation.clear_logs();
    EXPECT_EQ(panel_->drag(view, {area.x - 3, area.y + 40}, steps), 0) << "a drag begun beside the area";
    EXPECT_TRUE(simulation.key_events().empty());
}

TEST_F(PanelMouse, TheTooltipIsTheGaugeUnderThePointers) {
    struct Row {
        Point at;
        const char* tooltip;
    } rows[] = {
        {{85, 131 + 84}, "Engine RPM"}, {{85, 84}, nullptr}, {{171 + 140, 30 + 130}, "Fixture"}, {{171 + 39, 30}, nullptr},
        {{171 + 40, 29}, nullptr}, {{171, 310}, nullptr}, {{-1, 0}, nullptr}, {{100000, 5}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "(" << row.at.x << ", " << row.at.y << ")");
        const char* tooltip = panel_->tooltip_at(view, row.at.x, row.at.y);
        EXPECT_STREQ(tooltip, row.tooltip);
    }
}

// A press within `reach` panel pixels of an area reaches it, at its pixel
// nearest the point; one farther off, or one on an area, is as without
// reach; its repeats reach the same area (so a button held near another that
// repeats does not repeat that one).
TEST_F(PanelMouse, APressNearAnAreaReachesItWithinItsReach) {
    const Box click = on_panel({10, 20, 30, 40}), repeat = on_panel({50, 20, 10, 10});
    struct Row {
        const char* what;
        Point at;
        double reach;
        std::vector<KeyEvent> clicked, repeated;
    } rows[] = {
        {"on the click area, no reach", {click.x + 3, click.y + 3}, 0, {{0x11, 0}}, {}},
        {"just left of it, no reach", {click.x - 1, click.y + 10}, 0, {}, {}},
        {"just left of it", {click.x - 1, click.y + 10}, 2, {{0x11, 0}}, {}},
        {"8 pixels above it, reach 10", {click.x + 10, click.y - 8}, 10, {{0x11, 0}}, {}},
        {"8 pixels above it, reach 7", {click.x + 10, click.y - 8}, 7, {}, {}},
        {"off the gauge, beside its corner", {click.x - 41, click.y - 31}, 10, {}, {}},
        {"between the areas, nearer the repeat area", {repeat.x - 3, repeat.y + 5}, 20, {{0x12, 0}}, {{0x12, 0}}},
        {"between the areas, nearer the click area", {click.x + click.width + 2, click.y + 5}, 20, {{0x11, 0}}, {}},
        {"on the click area, near the repeat area: held, no repeat", {repeat.x - 14, repeat.y + 5}, 20, {{0x11, 0}}, {}},
        {"out in the screen, far from any", {5, 299}, 30, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        simulation.clear_logs();
        panel_->click(view, row.at.x, row.at.y, row.reach);
        EXPECT_EQ(simulation.key_events(), row.clicked);
        simulation.clear_logs();
        panel_->repeat(view, row.at.x, row.at.y, row.reach);
        EXPECT_EQ(simulation.key_events(), row.repeated);
    }
    // A drag begun beside the drag area, within reach, drags it from the
    // nearest pixel; its steps are where the pointer goes.
    const Box drag = on_panel({70, 20, 20, 100});
    const MousePosition steps[] = {{drag.x + 5, drag.y + 100}};
    simulation.clear_logs();
    EXPECT_EQ(panel_->drag(view, {drag.x + drag.width + 4, drag.y + 40}, steps, 6), 1);
    EXPECT_EQ(simulation.key_events(), (std::vector<KeyEvent>{{0x13, 50}}));
}

// A view by its name: a window's title, a gauge's name (the gauge alone, a
// whole multiple of its own pixels about GAUGE_VIEW_SIDE along its longer
// side, its areas where its pixels put them), either in any case; "" the
// screen.
TEST_F(PanelMouse, AViewIsNamedByAWindowOrAGauge) {
    const PanelView screen = panel_->view("");
    EXPECT_EQ(std::tie(screen.size.width, screen.size.height), std::make_tuple(471, 300));
    const PanelView window = panel_->view("test");
    EXPECT_EQ(window.windows.front().window->number, 1);
    struct Alone {
        const char* name;
        int32_t width, height;
    } alone[] = {{"Fixture_AllKinds", 800, 1040}, {"fixture_allkinds", 800, 1040}, {"Tarvek_EngRPM", 1026, 1014}, {"tarvek_engrpm", 1026, 1014}};
    for (const Alone& a : alone) {
        SCOPED_TRACE(a.name);
        const PanelView view = panel_->view(a.name);
        EXPECT_EQ(std::tie(view.size.width, view.size.height), std::tie(a.width, a.height));
        ASSERT_EQ(view.windows.size(), 1u);
        EXPECT_GE(view.windows.front().window->number, Panel::GAUGE_VIEW_NUMBERS);
    }
    const PanelView fixture = panel_->view("Fixture_AllKinds");
    simulation.clear_logs();
    EXPECT_EQ(panel_->click(fixture, 8 * 10, 8 * 20), 1) << "the click area's corner, eight times its pixels";
    EXPECT_EQ(panel_->click(fixture, 8 * 10 - 1, 8 * 20), 0);
    EXPECT_EQ(simulation.key_events(), (std::vector<KeyEvent>{{0x11, 0}}));
    for (const char* none : {"Nothing", "Test ", "Tarvek_EngRPM.so"})
        EXPECT_THROW(panel_->view(none), std::invalid_argument) << none;
    EXPECT_EQ(panel_->gauge_views().size(), panel_->modules().size());
}

// A later gauge lies over an earlier one: the pointer reaches the top one.
TEST_F(PanelTest, TheTopmostGaugeTakesThePointer) {
    Panel& panel = load(one_window("gauge00=Fixture_AllKinds, 0, 0, 100, 130\n"
                                   "gauge01=Tarvek_EngRPM, 30, 0, 171, 169\n"));
    const PanelView view = panel.view();
    EXPECT_EQ(panel.click(view, 20, 30), 1) << "the fixture's own part";
    EXPECT_EQ(panel.click(view, 35, 30), 0) << "under the engine gauge, which has no area there";
    EXPECT_STREQ(panel.tooltip_at(view, 35, 30), "Engine RPM");
    EXPECT_EQ(simulation.key_events().size(), 1u);
}

// The hook runs first, so the gauges read what it set in the same frame.
TEST_F(PanelTest, TheFrameHookAdvancesTheStateBeforeTheGaugesRead) {
    Panel& panel = load(one_window("gauge00=Fixture_AllKinds, 0, 0, 100, 130\n"));
    std::vector<double> steps;
    panel.set_frame_hook([&](double seconds) {
        steps.push_back(seconds);
        simulation.set_variable(token::electrical_power, 1.0);
        simulation.set_variable(1003, double(steps.size()));
    });
    panel.run_frame();
    panel.run_frame(0.25);
    EXPECT_EQ(steps, (std::vector<double>{Panel::FRAME_SECONDS, 0.25}));
    EXPECT_EQ(panel.frame_count(), 2u);
    const standin::ElementView& text = panel.modules()[0].module->elements()[2];
    EXPECT_EQ(text.text, "00002");
    EXPECT_FALSE(text.hidden());
}

// Memory in use by the heap, as far as this build can tell.
size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// 10^5 frames of the panel we ship with a click in every one: the logs keep
// their capacity and the heap stays where it was after the first frames.
TEST_F(PanelTest, MemoryStaysFlatOverAHundredThousandFrames) {
    panel::PanelConfig config = panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg");
    config.windows.push_back({0, 99, "Test", 300, 300, 0, true, "", {{0, 0, "Fixture_AllKinds", "", 0, 0, 100, 130}}});
    sim::State state(64);
    Panel panel(config, state, options());
    ASSERT_GE(panel.modules().size(), 2u);
    const PanelView view = panel.view(99);
    int frame = 0;
    panel.set_frame_hook([&](double) { state.set_variable(token::engine_rpm_1, 1000.0 + frame % 2000); });
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            panel.run_frame();
            panel.click(view, 20, 30);
        }
    };
    run(1000);
    const size_t settled = heap_in_use();
    run(99000);
    EXPECT_LT(heap_in_use(), settled + 64 * 1024) << "from " << settled << " bytes";
    EXPECT_EQ(state.key_events().size(), 64u);
    EXPECT_EQ(state.key_event_count(), 100000u);
    EXPECT_EQ(state.lookups().size(), 64u);
}

} // namespace
