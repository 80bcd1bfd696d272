// The whole panel in the stand-in host: the gauges that panel.cfg places,
// each module loaded once, driven frame by frame against one simulation
// state, and mouse events in panel pixels delivered to the gauge under the
// pointer in that gauge's own pixels.
//
// Panel pixels are the pixels of a view: either the visible windows laid out
// on one screen as the simulator places them (position 0 top left to 8
// bottom right; windows sharing a row of positions stand side by side), or
// one window alone in its design pixels.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standin/host.h"
#include "panel/panel_config.h"

namespace panel {

// The stand-in host's names this room builds on.
using standin::Module;

inline bool contains(const Box& box, int32_t x, int32_t y) {
    return x >= box.x && y >= box.y && int64_t{x} < int64_t{box.x} + box.width &&
           int64_t{y} < int64_t{box.y} + box.height;
}

// A gauge where its window shows it.
struct PlacedGauge {
    GaugeLine line;  // as panel.cfg has it
    Module* module;  // one module serves every place it is named
    Size native;     // the gauge's own pixels: its background's size
    Box box;         // in its window's design pixels
};

struct PlacedWindow {
    int number;
    std::string title;
    int position;
    bool visible;
    Size size;                       // design pixels: size_mm, or what its gauges cover
    std::vector<PlacedGauge> gauges; // in drawing order, the first at the bottom
};

// The windows one picture shows, each at its top-left corner in panel pixels.
struct PanelView {
    struct Shown {
        const PlacedWindow* window;
        Point origin;
    };
    Size size{0, 0};
    std::vector<Shown> windows; // in drawing order
};

// The gauge under a point of a view, and the point in that gauge's pixels.
struct GaugeHit {
    const PlacedGauge* gauge;
    Point at;
};

struct PanelOptions {
    // Where module files are looked for, in order, by their panel.cfg name
    // plus the suffix.
    std::vector<std::string> module_dirs;
    std::string module_suffix = ".so";
};

class Panel {
public:
    // Loads every module the configuration places; a missing module is named
    // and skipped, one that cannot be loaded is reported and skipped.
    Panel(const PanelConfig& config, sim::State& simulation, const PanelOptions& options);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    sim::State& simulation() const { return simulation_; }

    // The configuration's messages and those of loading, in line order.
    const std::vector<PanelMessage>& messages() const { return messages_; }
    const std::vector<PlacedWindow>& windows() const { return windows_; }
    // Each loaded module once, in the order panel.cfg first names it, with
    // the file it was loaded from.
    struct Loaded {
        std::string name; // as panel.cfg names it
        std::string path;
        std::unique_ptr<Module> module;
        Size native;
    };
    const std::vector<Loaded>& modules() const { return modules_; }

    // The visible windows on one screen, or window N alone (visible or not).
    // Throws std::invalid_argument for a window the panel does not have.
    PanelView view(std::optional<int> window = std::nullopt) const;
    // A view by its name: "" the visible windows on one screen, a window's
    // title, or a gauge's module name (where panel.cfg first places it): the
    // gauge alone, GAUGE_VIEW_SCALE times its own pixels, so that a screen it
    // fills shows it sharp. Names compare without regard to case. Throws
    // std::invalid_argument for a name the panel does not have.
    PanelView view(std::string_view name) const;
    // The windows of the gauges alone, one per module, in loading order:
    // numbered from GAUGE_VIEW_NUMBERS, titled with the module's name.
    const std::vector<PlacedWindow>& gauge_views() const { return gauge_views_; }
    static constexpr int GAUGE_VIEW_NUMBERS = 1000;
    // A gauge alone is drawn about this many pixels along its longer side
    // (a whole multiple of its own pixels, at least one).
    static constexpr int32_t GAUGE_VIEW_SIDE = 1024;

    // Called before each frame with its length in seconds: where a
    // simulation model or a replay advances the state the gauges read.
    using FrameHook = std::function<void(double seconds)>;
    void set_frame_hook(FrameHook hook) { frame_hook_ = std::move(hook); }
    static constexpr double FRAME_SECONDS = 1.0 / 30.0;
    // The hook, then one frame of every loaded module.
    void run_frame(double seconds = FRAME_SECONDS);
    uint64_t frame_count() const { return frames_; }

    // The topmost gauge whose box holds the point (inside its window).
    std::optional<GaugeHit> gauge_at(const PanelView& view, int32_t x, int32_t y) const;
    // The tooltip of the gauge under the point, nullptr when it has none.
    const char* tooltip_at(const PanelView& view, int32_t x, int32_t y) const;

    // The gauge and its pixel that a press at the point reaches: the point
    // itself on a mouse area of the gauge under it; else the pixel nearest it
    // of the nearest area of any gauge of the view whose edge lies within
    // `reach` panel pixels (a fingertip covers more than the pixel under its
    // centre); else the gauge under the point, if any. The press, its repeats
    // and its drag all reach the one area so found.
    std::optional<GaugeHit> reached(const PanelView& view, int32_t x, int32_t y, double reach) const;

    // Mouse events in panel pixels, reaching as above; each returns the
    // number of callback calls.
    int click(const PanelView& view, int32_t x, int32_t y, double reach = 0);
    // One repeat of a button held down: reaches only an area that repeats.
    int repeat(const PanelView& view, int32_t x, int32_t y, double reach = 0);
    // A drag that starts over a gauge stays with that gauge: every step goes
    // to it in its pixels, wherever the pointer is by then.
    int drag(const PanelView& view, MousePosition start, std::span<const MousePosition> steps, double reach = 0);

private:
    void place(const PanelConfig& config, sim::State& simulation, const PanelOptions& options);
    Module* load(const GaugeLine& line, sim::State& simulation, const PanelOptions& options, Size& native);
    // A point of the view in a gauge's pixels (outside its box as well).
    static Point to_gauge(Point origin, const PlacedGauge& gauge, int32_t x, int32_t y);
    // The gauge under the point with its window's origin.
    struct Found {
        const PlacedGauge* gauge;
        Point origin;
    };
    std::optional<Found> find(const PanelView& view, int32_t x, int32_t y) const;
    // What reached() finds, with the gauge's window origin; `at` in its pixels.
    std::optional<Found> find_reached(const PanelView& view, int32_t x, int32_t y, double reach, Point& at) const;

    sim::State& simulation_;
    std::vector<PanelMessage> messages_;
    std::vector<Loaded> modules_;
    std::vector<PlacedWindow> windows_;
    std::vector<PlacedWindow> gauge_views_;
    FrameHook frame_hook_;
    uint64_t frames_ = 0;
};

} // namespace panel
