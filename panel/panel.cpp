/*
 * Builds the panel from its configuration and carries frames and mouse events to the gauge
 * modules. The constructor loads modules and places gauges window by window, then makes one
 * enlarged window per module. A view is a list of pointers into those windows with their origins,
 * so it may be used only while the Panel lives. Mouse events go through find or find_reached,
 * which choose a gauge, and to_gauge, which turns panel pixels into the gauge's own before the
 * module is called.
 */
#include "panel/panel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <strings.h>

#include "drawing/bmp.h"
#include "host/conversion.h"
#include "manifest/module_manifest.h"

namespace panel {

// The stand-in host's names this room builds on.
using standin::artwork_directory, standin::LoadError;

namespace {

// The gauge's own size: its manifest row, else its background picture, else
// nothing known.
std::optional<Size> native_size(const Module& module, const std::string& path) {
    for (const ModuleInfo& info : module_manifest)
        if (module.name() == info.name) return Size{info.width, info.height};
    if (module.elements().empty()) return std::nullopt;
    std::string picture = artwork_directory(path, module.name()) + "/" +
                          std::to_string(module.elements()[0].record->bitmap) + ".bmp";
    // An unreadable or undecodable picture counts as no size known, and load() then falls back on
    // the gauge line.
    auto bytes = read_file(picture);
    auto bitmap = bytes ? decode_bmp(*bytes) : std::nullopt;
    if (!bitmap) return std::nullopt;
    return Size{bitmap->width, bitmap->height};
}

// The box of a gauge line: a height left out keeps the gauge's aspect, a
// width left out as well is the gauge header's default width.
Box box_of(const GaugeLine& line, const Module& module, Size native) {
    int32_t width = line.width ? *line.width : static_cast<int32_t>(module.header().default_width_mm);
    // Clamped before the height is derived, so the aspect is kept for the width really used: with
    // width 100 and a native size of 200 x 150 the height becomes 100 * 150 / 200 = 75.
    width = std::clamp(width, 1, MAX_DESIGN_SIZE);
    int32_t height = line.height ? *line.height
                                 : truncate_to_int32(std::lround(double(width) * native.height / native.width));
    return {line.x, line.y, width, std::clamp(height, 1, MAX_DESIGN_SIZE)};
}

// Windows on one screen by their positions: rows top, middle, bottom, each
// as tall as its tallest window; in a row the left windows from the left
// edge, the right ones against the right edge, the centre ones centred
// between them; the screen as wide as the widest row, so that no window
// hides another.
PanelView screen_of(const std::vector<PlacedWindow>& windows) {
    // Sums run in 64 bits, since many wide windows could pass the 32-bit range; the view's size is
    // capped at the end.
    PanelView view;
    std::vector<const PlacedWindow*> rows[3][3];
    for (const PlacedWindow& w : windows)
        if (w.visible) rows[w.position / 3][w.position % 3].push_back(&w);
    auto width_of = [](const std::vector<const PlacedWindow*>& group) {
        int64_t sum = 0;
        for (const PlacedWindow* w : group) sum += w->size.width;
        return sum;
    };
    int64_t screen_width = 0;
    for (auto& row : rows) screen_width = std::max(screen_width, width_of(row[0]) + width_of(row[1]) + width_of(row[2]));
    int64_t y = 0;
    for (int r = 0; r < 3; ++r) {
        auto& row = rows[r];
        int64_t height = 0;
        for (auto& group : row)
            for (const PlacedWindow* w : group) height = std::max<int64_t>(height, w->size.height);
        int64_t left = width_of(row[0]), centre = width_of(row[1]), right = width_of(row[2]);
        // The centre group is centred on the screen, then pushed aside if it would overlap a
        // neighbour. With a screen of 1000, left 500, centre 300 and right 100, the middle would
        // be 350, but the clamp to 500..600 gives 500. The bounds cannot cross, because the screen
        // is at least as wide as the three groups together.
        int64_t starts[3] = {0, std::clamp((screen_width - centre) / 2, left, screen_width - right - centre),
                             screen_width - right};
        for (int column = 0; column < 3; ++column) {
            int64_t x = starts[column];
            for (const PlacedWindow* w : row[column]) {
                // Top row against the top, bottom row against the bottom.
                int64_t below = r == 0 ? 0 : r == 1 ? (height - w->size.height) / 2 : height - w->size.height;
                view.windows.push_back({w, {static_cast<int32_t>(x), static_cast<int32_t>(y + below)}});
                x += w->size.width;
            }
        }
        y += height;
    }
    // Drawn in window order, so that a later window lies over an earlier one.
    std::sort(view.windows.begin(), view.windows.end(),
              [](const PanelView::Shown& a, const PanelView::Shown& b) { return a.window->number < b.window->number; });
    view.size = {static_cast<int32_t>(std::min<int64_t>(screen_width, INT32_MAX)),
                 static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX))};
    return view;
}

} // namespace

Panel::Panel(const PanelConfig& config, sim::State& simulation, const PanelOptions& options)
    : simulation_(simulation), messages_(config.messages) {
    place(config, simulation, options);
    // Loading adds its messages after those of the configuration, so they are sorted by line here;
    // the stable sort keeps messages about one line in the order they were made.
    std::stable_sort(messages_.begin(), messages_.end(),
                     [](const PanelMessage& a, const PanelMessage& b) { return a.line < b.line; });
}

// Modules go in the reverse order of loading, each with its PRE_KILL.
Panel::~Panel() {
    // The placed gauges point at modules without owning them, so the windows are emptied first.
    // The loop is needed because a vector's own destruction does not promise an order for its
    // elements.
    windows_.clear();
    while (!modules_.empty()) modules_.pop_back();
}

// Works in two passes: first the configured windows with their gauges, then a window per module.
// The second needs the first finished, as it looks through windows_ for each module's first
// placement.
void Panel::place(const PanelConfig& config, sim::State& simulation, const PanelOptions& options) {
    for (const WindowSection& section : config.windows) {
        PlacedWindow window{section.number, section.title, section.position, section.visible, {0, 0}, {}};
        for (const GaugeLine& line : section.gauges) {
            Size native{};
            Module* module = load(line, simulation, options, native);
            // load() has already left a message; the window is kept even if none of its gauges
            // could be loaded.
            if (module == nullptr) continue;
            window.gauges.push_back({line, module, native, box_of(line, *module, native)});
        }
        // A size counts only when both width and height are given; otherwise the window is as
        // large as its gauges reach.
        if (section.width && section.height) {
            window.size = {*section.width, *section.height};
        } else {
            // Gauges of 100 x 100 at 0,0 and at 80,20 give a window of 180 x 120. Starting from 1
            // keeps a window without gauges from having an empty size.
            int64_t right = 1, bottom = 1;
            for (const PlacedGauge& g : window.gauges) {
                right = std::max(right, int64_t{g.box.x} + g.box.width);
                bottom = std::max(bottom, int64_t{g.box.y} + g.box.height);
            }
            window.size = {static_cast<int32_t>(std::min<int64_t>(right, MAX_DESIGN_SIZE)),
                           static_cast<int32_t>(std::min<int64_t>(bottom, MAX_DESIGN_SIZE))};
        }
        // Only reports: the box keeps its full size, so the gauge's scale is unchanged. Points
        // past the window's edge do not reach the gauge through find(), which tests the window
        // first.
        for (const PlacedGauge& g : window.gauges)
            if (g.box.x < 0 || g.box.y < 0 || int64_t{g.box.x} + g.box.width > window.size.width ||
                int64_t{g.box.y} + g.box.height > window.size.height)
                messages_.push_back({g.line.line, false,
                                     g.line.module + " reaches past its window's " + std::to_string(window.size.width) +
                                         " x " + std::to_string(window.size.height) + " and is cut there"});
        windows_.push_back(std::move(window));
    }
    // Each module alone, where panel.cfg first places it.
    for (const Loaded& loaded : modules_) {
        const PlacedGauge* first = nullptr;
        for (const PlacedWindow& w : windows_)
            for (const PlacedGauge& g : w.gauges)
                if (first == nullptr && g.module == loaded.module.get()) first = &g;
        if (first == nullptr) continue;
        const int32_t longer = std::max(loaded.native.width, loaded.native.height);
        // Adding half the longer side rounds to the nearest whole multiple: 300 pixels give (1024
        // + 150) / 300 = 3, so 900 on screen. A side of 3000 would give 0, which max raises to 1.
        const int32_t scale = std::max(1, (GAUGE_VIEW_SIDE + longer / 2) / longer);
        const Size size{std::min(loaded.native.width * scale, MAX_DESIGN_SIZE),
                        std::min(loaded.native.height * scale, MAX_DESIGN_SIZE)};
        // The number follows from how many gauge views exist already, so they run from 1000
        // upwards without gaps.
        PlacedWindow alone{GAUGE_VIEW_NUMBERS + static_cast<int>(gauge_views_.size()), loaded.name, 0, true, size, {}};
        // Keeps the line, module and native size of the first placement, but the box now fills the
        // whole window from 0,0.
        alone.gauges.push_back({first->line, first->module, first->native, {0, 0, size.width, size.height}});
        gauge_views_.push_back(std::move(alone));
    }
}

// Returns the module for a line, loading it on first use, and fills `native` with its size. On
// failure it returns nullptr with a message added and `native` untouched, and nothing enters
// modules_, so a later line naming the same module tries again.
Module* Panel::load(const GaugeLine& line, sim::State& simulation, const PanelOptions& options, Size& native) {
    auto named = [&](const Loaded& loaded) {
        // A line that names no gauge accepts whatever gauge the module has; otherwise the names
        // must match apart from case.
        if (line.gauge.empty() || strcasecmp(line.gauge.c_str(), loaded.module->name().c_str()) == 0) {
            native = loaded.native;
            return loaded.module.get();
        }
        messages_.push_back({line.line, true, line.module + " has no gauge '" + line.gauge + "' (its gauge is " +
                                                  loaded.module->name() + "); skipped"});
        return static_cast<Module*>(nullptr);
    };
    // Looked up by the name in panel.cfg, compared exactly. The pointer returned stays valid when
    // modules_ grows, because the Module itself is held by a unique_ptr and does not move.
    for (const Loaded& loaded : modules_)
        if (loaded.name == line.module) return named(loaded);

    std::string path;
    for (const std::string& dir : options.module_dirs) {
        std::string candidate = dir + "/" + line.module + options.module_suffix;
        std::error_code error;
        // The first directory holding the file wins. The overload with an error code makes a
        // directory that cannot be examined count as a miss instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        messages_.push_back({line.line, false, line.module + ": no module file " + line.module +
                                                   options.module_suffix + " (not built yet?); skipped"});
        return nullptr;
    }
    Loaded loaded{line.module, path, nullptr, {}};
    try {
        loaded.module = std::make_unique<Module>(path, simulation);
    } catch (const LoadError& e) {
        messages_.push_back({line.line, true, std::string(e.what()) + "; skipped"});
        return nullptr;
    }
    // The gauge's name is known only once the module is loaded, so the check comes here; on a
    // mismatch the local unique_ptr unloads the module again on return.
    if (!line.gauge.empty() && strcasecmp(line.gauge.c_str(), loaded.module->name().c_str()) != 0) {
        messages_.push_back({line.line, true, line.module + " has no gauge '" + line.gauge + "' (its gauge is " +
                                                  loaded.module->name() + "); skipped"});
        return nullptr;
    }
    auto size = native_size(*loaded.module, path);
    if (!size || size->width < 1 || size->height < 1) {
        messages_.push_back({line.line, false, line.module + ": the gauge's own size is unknown (no manifest row, "
                                                             "no pictures); it is drawn 1:1 in its box"});
        // The line's own measures stand in: width 80 with no height gives 80 x 80, and neither
        // gives 100 x 100.
        int32_t width = line.width.value_or(100);
        size = Size{width, line.height.value_or(width)};
    }
    native = loaded.native = *size;
    modules_.push_back(std::move(loaded));
    return modules_.back().module.get();
}

PanelView Panel::view(std::optional<int> window) const {
    // Without a number the hidden windows are left out; asked for by number, a window is shown
    // even if hidden, with its corner at 0,0.
    if (!window) return screen_of(windows_);
    for (const PlacedWindow& w : windows_)
        if (w.number == *window) return {w.size, {{&w, {0, 0}}}};
    throw std::invalid_argument("the panel has no window " + std::to_string(*window));
}

PanelView Panel::view(std::string_view name) const {
    if (name.empty()) return screen_of(windows_);
    auto named = [&](const PlacedWindow& w) {
        // Sizes are compared first because a string_view need not end in a null character, and so
        // that a mere prefix of a title does not match.
        return w.title.size() == name.size() && strncasecmp(w.title.c_str(), name.data(), name.size()) == 0;
    };
    // The panel's windows are searched before the gauge views, so a window whose title equals a
    // module's name hides that gauge's view.
    for (const std::vector<PlacedWindow>* list : {&windows_, &gauge_views_})
        for (const PlacedWindow& w : *list)
            if (named(w)) return {w.size, {{&w, {0, 0}}}};
    throw std::invalid_argument("the panel has no window or gauge named " + std::string(name));
}

void Panel::run_frame(double seconds) {
    // The hook runs first so that the gauges read the state of this frame rather than the one
    // before.
    if (frame_hook_) frame_hook_(seconds);
    for (Loaded& loaded : modules_) loaded.module->run_frame();
    ++frames_;
}

std::optional<Panel::Found> Panel::find(const PanelView& view, int32_t x, int32_t y) const {
    // Goes backwards through windows and gauges, since what is drawn last lies on top.
    for (auto shown = view.windows.rbegin(); shown != view.windows.rend(); ++shown) {
        const PlacedWindow& w = *shown->window;
        // Subtracted in 64 bits so that an extreme point cannot overflow; once inside the window's
        // bounds the values fit 32 bits again.
        int64_t wx = int64_t{x} - shown->origin.x, wy = int64_t{y} - shown->origin.y;
        if (wx < 0 || wy < 0 || wx >= w.size.width || wy >= w.size.height) continue;
        for (auto g = w.gauges.rbegin(); g != w.gauges.rend(); ++g)
            if (contains(g->box, static_cast<int32_t>(wx), static_cast<int32_t>(wy))) return Found{&*g, shown->origin};
        return std::nullopt; // a window hides what lies beneath it
    }
    return std::nullopt;
}

// The pixel whose centre is at the same place in the gauge's picture as the
// panel pixel's centre in its box.
Point Panel::to_gauge(Point origin, const PlacedGauge& gauge, int32_t x, int32_t y) {
    auto along = [](int32_t pixel, int32_t start, int32_t box_size, int32_t native_size) {
        // Half a pixel is added to map centres, not corners. With the box at 10, 200 wide and a
        // native width of 100, pixel 59 gives 49.5 * 100 / 200 = 24.75, so 24.
        double position = (double(pixel) + 0.5 - start) * native_size / box_size;
        // Rounded down, not towards zero, because a drag may leave the box: in the same example
        // pixel 9 gives -0.25 and must become -1, not 0, which is still inside the gauge.
        return truncate_to_int32(std::floor(position));
    };
    return {along(x, origin.x + gauge.box.x, gauge.box.width, gauge.native.width),
            along(y, origin.y + gauge.box.y, gauge.box.height, gauge.native.height)};
}

// Looks only at the boxes, so it also answers where the gauge has no mouse area; reached() is the
// one that seeks areas.
std::optional<GaugeHit> Panel::gauge_at(const PanelView& view, int32_t x, int32_t y) const {
    auto found = find(view, x, y);
    if (!found) return std::nullopt;
    return GaugeHit{found->gauge, to_gauge(found->origin, *found->gauge, x, y)};
}

const char* Panel::tooltip_at(const PanelView& view, int32_t x, int32_t y) const {
    auto found = find(view, x, y);
    return found ? found->gauge->module->tooltip() : nullptr;
}

// Tries the exact point first, then the areas within reach, then settles for the gauge under the
// point. `at` is written only when a gauge is found, so callers must test the result before using
// it.
std::optional<Panel::Found> Panel::find_reached(const PanelView& view, int32_t x, int32_t y, double reach,
                                               Point& at) const {
    auto under = find(view, x, y);
    if (under) {
        // Set before the areas are tested, so that it also holds the right pixel if the search
        // ends at the last return.
        at = to_gauge(under->origin, *under->gauge, x, y);
        for (const MouseArea* area : under->gauge->module->child_areas())
            if (contains({area->x, area->y, area->width, area->height}, at.x, at.y)) return under;
    }
    if (reach > 0) {
        // The areas' pixels nearest the point's centre, in panel pixels.
        std::optional<Found> nearest;
        // Starts at the reach and shrinks with each better find, so one comparison serves both as
        // the limit and as the search for the nearest.
        double best = reach;
        Point nearest_at{0, 0};
        for (const PanelView::Shown& shown : view.windows)
            for (const PlacedGauge& g : shown.window->gauges) {
                // Panel pixels per gauge pixel, which may differ across and down when the box does
                // not keep the gauge's aspect.
                const double sx = double(g.box.width) / g.native.width, sy = double(g.box.height) / g.native.height;
                // The point's centre in gauge pixels, left unrounded so that the distance below
                // stays exact.
                const double gx = (double(x) + 0.5 - shown.origin.x - g.box.x) / sx;
                const double gy = (double(y) + 0.5 - shown.origin.y - g.box.y) / sy;
                for (const MouseArea* area : g.module->child_areas()) {
                    // An empty area has no pixel to reach, and would give clamp an upper bound
                    // below its lower one, which is not allowed.
                    if (area->width < 1 || area->height < 1) continue;
                    // The area's pixel closest to the point: for an area of pixels 20 to 29, a
                    // point at 17.25 gives 20, one at 24.6 gives 24 and one at 40.0 gives 29.
                    const double px = std::clamp(std::floor(gx), double(area->x), double(area->x) + area->width - 1);
                    const double py = std::clamp(std::floor(gy), double(area->y), double(area->y) + area->height - 1);
                    // Measured to the centre of that pixel and scaled back to panel pixels. At
                    // scale 2, a point at 17.25 level with the centre of pixel 20 is (20.5 -
                    // 17.25) * 2 = 6.5 away.
                    const double distance = std::hypot((px + 0.5 - gx) * sx, (py + 0.5 - gy) * sy);
                    // An equal distance is accepted, so a distance of exactly `reach` still
                    // counts, and of two equally near areas the one met later, in drawing order,
                    // wins.
                    if (distance > best) continue;
                    best = distance;
                    nearest = Found{&g, shown.origin};
                    nearest_at = {truncate_to_int32(px), truncate_to_int32(py)};
                }
            }
        if (nearest) {
            at = nearest_at;
            return nearest;
        }
    }
    // No area was hit or near: the gauge under the point with its pixel, or nothing.
    return under;
}

std::optional<GaugeHit> Panel::reached(const PanelView& view, int32_t x, int32_t y, double reach) const {
    Point at{0, 0};
    auto found = find_reached(view, x, y, reach, at);
    if (!found) return std::nullopt;
    return GaugeHit{found->gauge, at};
}

int Panel::click(const PanelView& view, int32_t x, int32_t y, double reach) {
    auto hit = reached(view, x, y, reach);
    // The module gets the pixel that was reached, which may lie beside the pointer, so that the
    // press falls on the area found. With no gauge reached the count is 0.
    return hit ? hit->gauge->module->click(hit->at.x, hit->at.y) : 0;
}

// Searches afresh on each call and keeps no memory of the press, so the caller must pass the same
// view, point and reach to stay on the same area.
int Panel::repeat(const PanelView& view, int32_t x, int32_t y, double reach) {
    auto hit = reached(view, x, y, reach);
    return hit ? hit->gauge->module->repeat(hit->at.x, hit->at.y) : 0;
}

int Panel::drag(const PanelView& view, MousePosition start, std::span<const MousePosition> steps, double reach) {
    Point from{0, 0};
    // Only the start is searched for. The gauge and origin found here serve the whole drag, even
    // when a later step lies over another window.
    auto found = find_reached(view, start.x, start.y, reach, from);
    if (!found) return 0;
    std::vector<MousePosition> in_gauge;
    in_gauge.reserve(steps.size());
    for (const MousePosition& step : steps) {
        // Steps are converted as they are, without being drawn to an area as the start may be, so
        // they can be negative or past the gauge's size.
        Point p = to_gauge(found->origin, *found->gauge, step.x, step.y);
        in_gauge.push_back({p.x, p.y});
    }
    return found->gauge->module->drag({from.x, from.y}, in_gauge);
}

} // namespace panel
