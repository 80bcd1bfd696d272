#include "panel/panel_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "drawing/needle_geometry.h"
#include "standin/element_bounds.h"

namespace panel {

// The stand-in host's names this room builds on.
using standin::Colour, standin::RenderError, standin::RenderOptions, standin::artwork_directory,
    standin::draw_element, standin::drawn_bounds, standin::empty, standin::light_of, standin::overlap,
    standin::united;

namespace {

// Around and behind the windows: the screen, then the panel's own surface.
constexpr double SCREEN[3] = {0.05, 0.055, 0.07};
constexpr double WINDOW[3] = {0.17, 0.18, 0.19};

// Renders a gauge's picture must rest before it is scaled with the finer
// filter (half a second at 30 frames a second).
constexpr int RESTING_RENDERS = 15;

// A gauge shown this many times its own pixels or more (a gauge alone on a
// tablet) is drawn straight into its box, at rest too: its readouts, lines
// and needles drawn at the size they are seen, not its own pixels enlarged.
constexpr double ENLARGED = 1.5;
bool enlarged(const PlacedGauge& placed) {
    return std::min(double(placed.box.width) / placed.native.width, double(placed.box.height) / placed.native.height) >=
           ENLARGED;
}

// Lit at night as the gauges' own faces and plates are.
void fill(cairo_t* cr, const double (&colour)[3], bool night, double x, double y, double width, double height) {
    const Colour shown = lit(Colour{colour[0], colour[1], colour[2]}, light_of(night, false));
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgb(cr, shown.r, shown.g, shown.b);
    cairo_fill(cr);
}

Box whole(cairo_surface_t* surface) {
    return {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

// Every pixel's alpha is full in the areas (of the surface's pixels).
bool is_opaque(cairo_surface_t* surface, const std::vector<Box>& areas) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    uint32_t all = 0xFFFFFFFFu;
    for (const Box& area : areas)
        for (int y = area.y; y < area.y + area.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            for (int x = area.x; x < area.x + area.width; ++x) all &= row[x];
        }
    return all >> 24 == 0xFF;
}
bool is_opaque(cairo_surface_t* surface) { return is_opaque(surface, {whole(surface)}); }

// Boxes that overlap merged into one, until none do.
std::vector<Box> merged(std::vector<Box> boxes) {
    std::vector<Box> out;
    for (Box box : boxes) {
        if (empty(box)) continue;
        for (auto other = out.begin(); other != out.end();)
            if (overlap(*other, box)) {
                box = united(box, *other);
                out.erase(other);
                other = out.begin();
            } else {
                ++other;
            }
        out.push_back(box);
    }
    return out;
}

bool overlaps_any(const std::vector<Box>& areas, const Box& box) {
    return std::any_of(areas.begin(), areas.end(), [&](const Box& area) { return overlap(area, box); });
}

Box widened(const Box& box, int32_t by) { return {box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by}; }

// Drawing only within the areas: what lies between them is left as it is,
// as the elements drawn again are only those that reach into them.
void clip_to(cairo_t* cr, const std::vector<Box>& areas) {
    for (const Box& area : areas) cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
}

bool covers(const Box& outer, const Box& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
           int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

} // namespace

PanelPictures::PanelPictures(const Panel& panel, Repaint repaint) : repaint_(repaint) {
    gauges_.reserve(panel.modules().size());
    for (const Panel::Loaded& loaded : panel.modules()) {
        Gauge gauge{loaded.module.get(), loaded.native, {}, {}, false, 0};
        const std::vector<ElementView>& elements = loaded.module->elements();
        for (const ElementView& e : elements)
            gauge.moves_pictures = gauge.moves_pictures || e.kind() == ELEMENT_NEEDLE || e.kind() == ELEMENT_SPRITE ||
                                   e.kind() == ELEMENT_MOVING_IMAGE;
        gauge.underneath = size_t(std::find_if(elements.begin(), elements.end(), [](const ElementView& e) {
                                      return e.kind() != ELEMENT_STATIC_IMAGE;
                                  }) - elements.begin());
        std::string directory = artwork_directory(loaded.path, loaded.module->name());
        try {
            if (!gauge.bitmaps.load_directory(directory))
                messages_.push_back(loaded.name + ": no pictures in " + directory + "; the gauge is not drawn");
        } catch (const RenderError& error) {
            // Its size may be that picture's: it has no place in the drawing.
            messages_.push_back(loaded.name + ": " + error.what() + "; the gauge is not drawn");
            continue;
        }
        gauges_.push_back(std::move(gauge));
    }
}

int64_t PanelPictures::held_pixels() const {
    auto pixels_of = [](const Surface& surface) {
        return surface == nullptr ? int64_t{0}
                                  : int64_t{cairo_image_surface_get_width(surface.get())} *
                                        cairo_image_surface_get_height(surface.get());
    };
    int64_t pixels = 0;
    for (const auto& [key, scaled] : scaled_)
        pixels += pixels_of(scaled.surface) + pixels_of(scaled.underneath) + scaled.still.pixels();
    for (const Composed& composed : composed_) pixels += pixels_of(composed.surface);
    return pixels;
}

size_t PanelPictures::cached_pictures() const {
    size_t count = 0;
    for (const Gauge& gauge : gauges_)
        for (const Cached& cached : gauge.lighting) count += cached.surface != nullptr;
    return count;
}

namespace {

std::array<uint64_t, 3> value_bits(const ElementView& element) {
    std::array<uint64_t, 3> bits;
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = std::bit_cast<uint64_t>(element.values[i]);
    return bits;
}

} // namespace

PanelPictures::Drawn PanelPictures::drawn_of(const ElementView& element, const Bitmaps& bitmaps) {
    return {value_bits(element), element.flags(), element.text, drawn_bounds(element, bitmaps)};
}

std::vector<PanelPictures::Drawn> PanelPictures::drawn_of(const std::vector<ElementView>& elements,
                                                          const Bitmaps& bitmaps) {
    std::vector<Drawn> drawn;
    drawn.reserve(elements.size());
    for (const ElementView& e : elements) drawn.push_back(drawn_of(e, bitmaps));
    return drawn;
}

std::vector<Box> PanelPictures::changed_areas(const std::vector<Drawn>& drawn, const std::vector<Drawn>& now) {
    std::vector<Box> areas;
    for (size_t i = 0; i < std::min(drawn.size(), now.size()); ++i)
        if (!(drawn[i] == now[i])) areas.push_back(united(drawn[i].bounds, now[i].bounds));
    return merged(std::move(areas));
}

bool PanelPictures::shows(const std::vector<Drawn>& drawn, std::span<const ElementView> elements) {
    if (drawn.size() != elements.size()) return false;
    for (size_t i = 0; i < elements.size(); ++i)
        if (drawn[i].values != value_bits(elements[i]) || drawn[i].flags != elements[i].flags() ||
            drawn[i].text != elements[i].text)
            return false;
    return true;
}

bool PanelPictures::looks_the_same(const std::vector<Drawn>& drawn, const Gauge& gauge, double scale) const {
    const std::vector<ElementView>& elements = gauge.module->elements();
    if (drawn.size() != elements.size()) return false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Drawn now{value_bits(elements[i]), elements[i].flags(), elements[i].text, {}};
        if (now == drawn[i]) continue;
        // Hidden before and now, whatever its values: nothing to see.
        if (now.flags == drawn[i].flags && elements[i].hidden()) continue;
        if (elements[i].kind() != ELEMENT_NEEDLE || now.flags != drawn[i].flags || now.text != drawn[i].text ||
            now.values[1] != drawn[i].values[1] || now.values[2] != drawn[i].values[2])
            return false;
        const auto& needle = *reinterpret_cast<const NeedleElement*>(elements[i].record);
        const ElementHeader& e = needle.head.header;
        const DecodedBitmap* picture = gauge.bitmaps.decoded(e.bitmap);
        if (needle.table == nullptr || picture == nullptr) return false;
        const std::span<const NonlinearityEntry> table(needle.table, std::min<uint32_t>(needle.table_entries, 16));
        const double before = needle_geometry::angle_of(table, e.x, e.y, std::bit_cast<double>(drawn[i].values[0]));
        const double after = needle_geometry::angle_of(table, e.x, e.y, elements[i].values[0]);
        if (!std::isfinite(before) || !std::isfinite(after)) return false;
        // The farthest corner of the needle's picture from its pivot.
        double reach = 0.0;
        for (double x : {0.0, double(picture->width)})
            for (double y : {0.0, double(picture->height)}) reach = std::max(reach, std::hypot(x - e.offset_x, y - e.offset_y));
        if (std::fabs(std::remainder(after - before, needle_geometry::FULL_TURN)) * reach * scale > UNSEEN_MOVE) return false;
    }
    return true;
}

// The gauge in its own pixels, transparent where nothing is drawn; drawn
// again only where an element changed.
PanelPictures::Cached& PanelPictures::picture_of(Gauge& gauge, bool night, bool whole) {
    Cached& cached = gauge.lighting[night];
    const std::vector<ElementView>& elements = gauge.module->elements();
    if (cached.surface != nullptr && (cached.whole || !whole) && shows(cached.drawn, elements)) return cached;

    std::vector<Drawn> now = drawn_of(elements, gauge.bitmaps);
    const bool partial = cached.surface != nullptr && !whole && repaint_ == Repaint::changed_areas &&
                         cached.drawn.size() == now.size();
    const std::vector<Box> areas = partial ? changed_areas(cached.drawn, now) : std::vector<Box>{};
    cached.drawn = std::move(now);
    if (partial && areas.empty()) return cached;
    cached.whole = !partial;
    if (cached.surface == nullptr)
        cached.surface = Surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gauge.native.width, gauge.native.height),
            cairo_surface_destroy);
    cairo_t* cr = cairo_create(cached.surface.get());
    if (partial) clip_to(cr, areas);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (size_t i = 0; i < elements.size(); ++i)
        if (!partial || overlaps_any(areas, cached.drawn[i].bounds))
            draw_element(cr, elements[i], gauge.bitmaps, {1.0, night});
    cairo_destroy(cr);
    cairo_surface_flush(cached.surface.get());
    ++gauges_drawn_;
    return cached;
}

// The part of a gauge's box its window shows, in the window's pixels.
Box PanelPictures::visible_part(const PlacedGauge& placed, const PlacedWindow& window) {
    // The sums use 64 bits, as a box near the int32_t limit would overflow. A box at x -20 and 100
    // wide shows 0 to 80 in a window wide enough; one wholly outside gives width 0, which
    // rescale() tests for.
    int64_t left = std::max<int64_t>(placed.box.x, 0), top = std::max<int64_t>(placed.box.y, 0);
    int64_t right = std::min<int64_t>(int64_t{placed.box.x} + placed.box.width, window.size.width);
    int64_t bottom = std::min<int64_t>(int64_t{placed.box.y} + placed.box.height, window.size.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

bool PanelPictures::rescale(const PlacedGauge& placed, const PlacedWindow& window, Gauge& gauge, bool night,
                            std::vector<Box>& areas) {
    areas.clear();
    const Box shown = visible_part(placed, window);
    if (shown.width == 0) return false;
    Scaled& scaled = scaled_[{&placed, night}];
    const std::vector<ElementView>& elements = gauge.module->elements();
    const bool first = scaled.surface == nullptr;
    const double scale_x = double(placed.box.width) / placed.native.width;
    const double scale_y = double(placed.box.height) / placed.native.height;
    const bool changed = first || !looks_the_same(scaled.drawn, gauge, std::max(scale_x, scale_y));
    const bool rested = scaled.resting >= RESTING_RENDERS;
    std::vector<Box> changed_here; // in the gauge's own pixels
    if (!changed) {
        if (!rested) ++scaled.resting;
        // At rest it is drawn whole and finely once: drawn in parts, its
        // pixels may be a unit of rounding off those of a whole drawing.
        if ((scaled.fine && scaled.whole) || scaled.resting < RESTING_RENDERS) return false;
    } else {
        scaled.resting = 0;
        std::vector<Drawn> now = drawn_of(elements, gauge.bitmaps);
        if (!first) changed_here = changed_areas(scaled.drawn, now);
        scaled.drawn = std::move(now);
    }
    if (first) {
        scaled.surface = Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, shown.width, shown.height),
                                 cairo_surface_destroy);
        scaled.at = {shown.x, shown.y};
    }
    // Finely when it rests, and at the first change after a rest (a needle
    // that creeps is drawn so every few seconds); quickly while it moves on.
    const bool was_fine = scaled.fine;
    scaled.fine = first || !changed || rested;
    const bool quick = (!scaled.fine && gauge.moves_pictures) || enlarged(placed);
    // Drawn again as it was drawn last: only where its elements changed, a
    // few of its own pixels wider, that the filter's reach stays inside. The
    // first change after a rest is drawn whole, as at rest: drawn in parts,
    // pixels may come out a unit of rounding off a whole drawing's.
    const bool partial =
        repaint_ == Repaint::changed_areas && !first && changed && !rested && was_fine == scaled.fine;
    const int32_t reach = 1 + int32_t(std::ceil(std::min(64.0, 1.0 / std::min(scale_x, scale_y))));
    if (partial) {
        for (const Box& area : changed_here) {
            const Box wide = widened(area, reach);
            const double left = std::floor(wide.x * scale_x) + (placed.box.x - shown.x);
            const double top = std::floor(wide.y * scale_y) + (placed.box.y - shown.y);
            const double right = std::ceil((double(wide.x) + wide.width) * scale_x) + (placed.box.x - shown.x);
            const double bottom = std::ceil((double(wide.y) + wide.height) * scale_y) + (placed.box.y - shown.y);
            const double x = std::max(left, 0.0), y = std::max(top, 0.0);
            const double x_end = std::min(right, double(shown.width)), y_end = std::min(bottom, double(shown.height));
            if (x < x_end && y < y_end) areas.push_back({int32_t(x), int32_t(y), int32_t(x_end - x), int32_t(y_end - y)});
        }
        areas = merged(std::move(areas));
        if (areas.empty()) return false;
    } else {
        areas = {whole(scaled.surface.get())};
    }
    scaled.whole = !partial;
    cairo_t* cr = cairo_create(scaled.surface.get());
    if (partial) clip_to(cr, areas);
    // The box's transform, the gauge's own pixels to the visible part's.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_translate(cr, placed.box.x - shown.x, placed.box.y - shown.y);
    cairo_scale(cr, scale_x, scale_y);
    if (quick) {
        std::vector<Box> around;
        if (partial)
            for (const Box& area : changed_here) around.push_back(widened(area, 2 * reach + 2));
        draw_quickly(cr, scaled, gauge, night, around);
        ++gauges_drawn_;
    } else {
        // Scaled from the gauge's own pixels; the edge pixels reach the box's
        // edge instead of fading into it.
        const Cached& picture = picture_of(gauge, night, !partial);
        cairo_set_source_surface(cr, picture.surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), scaled.fine ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(scaled.surface.get());
    // Drawn quickly over an opaque picture beneath, it stays opaque; painted
    // again in parts, it is as opaque as it was and those parts are.
    if (quick) scaled.opaque = scaled.underneath_opaque;
    else if (partial && scaled.opaque) scaled.opaque = is_opaque(scaled.surface.get(), areas);
    else scaled.opaque = is_opaque(scaled.surface.get());
    return true;
}

void PanelPictures::draw_quickly(cairo_t* cr, Scaled& scaled, const Gauge& gauge, bool night,
                                 const std::vector<Box>& areas) {
    // While it keeps changing, what lies still in it is filtered once.
    if (!scaled.fine && scaled.still.pixels() == 0) scaled.still = StillPictures(&still_pixels_left_);
    const RenderOptions quick{1.0, night, true, scaled.fine ? nullptr : &scaled.still};
    std::span<const ElementView> elements = gauge.module->elements();
    std::span<const ElementView> beneath = elements.first(gauge.underneath);
    if (!beneath.empty() && (scaled.underneath == nullptr || !shows(scaled.underneath_drawn, beneath))) {
        if (scaled.underneath == nullptr)
            scaled.underneath = Surface(cairo_surface_create_similar_image(scaled.surface.get(), CAIRO_FORMAT_ARGB32,
                                                                           cairo_image_surface_get_width(scaled.surface.get()),
                                                                           cairo_image_surface_get_height(scaled.surface.get())),
                                        cairo_surface_destroy);
        cairo_t* under = cairo_create(scaled.underneath.get());
        cairo_set_operator(under, CAIRO_OPERATOR_CLEAR);
        cairo_paint(under);
        cairo_set_operator(under, CAIRO_OPERATOR_OVER);
        cairo_matrix_t box;
        cairo_get_matrix(cr, &box);
        cairo_set_matrix(under, &box);
        for (const ElementView& element : beneath) draw_element(under, element, gauge.bitmaps, quick);
        cairo_destroy(under);
        cairo_surface_flush(scaled.underneath.get());
        scaled.underneath_opaque = is_opaque(scaled.underneath.get());
        scaled.underneath_drawn.clear();
        for (const ElementView& e : beneath) scaled.underneath_drawn.push_back(drawn_of(e, gauge.bitmaps));
    }
    // What lies beneath, or nothing, in place of what the box held.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (beneath.empty()) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    } else {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, scaled.underneath.get(), 0, 0);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    // The elements over it, but those that lie clear of the areas (in the
    // gauge's pixels) painted again.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (size_t i = beneath.size(); i < elements.size(); ++i)
        if (areas.empty() || overlaps_any(areas, scaled.drawn[i].bounds))
            draw_element(cr, elements[i], gauge.bitmaps, quick);
}

const PanelPictures::Scaled* PanelPictures::scaled_of(const PlacedGauge& placed, bool night) const {
    auto scaled = scaled_.find({&placed, night});
    return scaled == scaled_.end() || scaled->second.surface == nullptr ? nullptr : &scaled->second;
}

// Null for a module that was not in the constructor's panel; render() then makes no scaled picture
// for it.
PanelPictures::Gauge* PanelPictures::gauge_of(const PlacedGauge& placed) {
    auto gauge = std::find_if(gauges_.begin(), gauges_.end(), [&](const Gauge& g) { return g.module == placed.module; });
    return gauge == gauges_.end() ? nullptr : &*gauge;
}

// What of the view lies in the area, from the screen up, beginning with the
// last opaque picture that covers it all (a window's own colour or a gauge).
void PanelPictures::paint(cairo_t* cr, const PanelView& view, bool night, const Box& area) {
    size_t first_window = view.windows.size(), first_gauge = 0; // the screen's colour
    for (size_t w = 0; w < view.windows.size(); ++w) {
        const PanelView::Shown& shown = view.windows[w];
        const PlacedWindow& window = *shown.window;
        if (covers({shown.origin.x, shown.origin.y, window.size.width, window.size.height}, area))
            first_window = w, first_gauge = 0;
        for (size_t g = 0; g < window.gauges.size(); ++g) {
            const Scaled* scaled = scaled_of(window.gauges[g], night);
            if (scaled != nullptr && scaled->opaque &&
                covers({shown.origin.x + scaled->at.x, shown.origin.y + scaled->at.y,
                        cairo_image_surface_get_width(scaled->surface.get()),
                        cairo_image_surface_get_height(scaled->surface.get())},
                       area))
                first_window = w, first_gauge = g + 1;
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    if (first_window == view.windows.size()) {
        fill(cr, SCREEN, night, area.x, area.y, area.width, area.height);
        first_window = 0;
    }
    for (size_t w = first_window; w < view.windows.size(); ++w) {
        const PanelView::Shown& shown = view.windows[w];
        const PlacedWindow& window = *shown.window;
        // From the window's colour (0) or from a gauge (its place + 1).
        const size_t from = w == first_window ? first_gauge : 0;
        cairo_save(cr);
        cairo_translate(cr, shown.origin.x, shown.origin.y);
        cairo_rectangle(cr, 0, 0, window.size.width, window.size.height);
        cairo_clip(cr);
        if (from == 0) fill(cr, WINDOW, night, 0, 0, window.size.width, window.size.height);
        for (size_t g = from == 0 ? 0 : from - 1; g < window.gauges.size(); ++g) {
            const Scaled* scaled = scaled_of(window.gauges[g], night);
            if (scaled == nullptr) continue;
            cairo_set_source_surface(cr, scaled->surface.get(), scaled->at.x, scaled->at.y);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

Surface PanelPictures::render(const PanelView& view, bool night) {
    if (view.size.width < 1 || view.size.height < 1) throw std::runtime_error("the panel shows no window");
    if (int64_t{view.size.width} * view.size.height > MAX_PIXELS || view.size.width > 32767 ||
        view.size.height > 32767)
        throw std::runtime_error("the panel is too large to draw (" + std::to_string(view.size.width) + " x " +
                                 std::to_string(view.size.height) + " pixels)");
    // The pictures it takes: the composed one and each gauge's visible part
    // (twice for one drawn quickly over the static pictures beneath).
    int64_t pixels = int64_t{view.size.width} * view.size.height;
    for (const PanelView::Shown& shown : view.windows)
        for (const PlacedGauge& placed : shown.window->gauges) {
            Box part = visible_part(placed, *shown.window);
            const Gauge* gauge = gauge_of(placed);
            const bool drawn_over_beneath = gauge && (gauge->moves_pictures || enlarged(placed)) && gauge->underneath > 0;
            pixels += int64_t{part.width} * part.height * (drawn_over_beneath ? 2 : 1);
        }
    if (pixels > MAX_PIXELS)
        throw std::runtime_error("the panel takes too many pixels to draw (" + std::to_string(pixels) +
                                 ", at most " + std::to_string(MAX_PIXELS) + " in all its pictures)");
    // What the view shows where: a picture of another layout starts afresh.
    std::string layout = std::to_string(view.size.width) + "x" + std::to_string(view.size.height);
    for (const PanelView::Shown& shown : view.windows)
        layout += " " + std::to_string(shown.window->number) + "@" + std::to_string(shown.origin.x) + "," +
                  std::to_string(shown.origin.y);
    Composed& composed = composed_[night];
    const bool fresh = composed.surface == nullptr || composed.layout != layout;
    if (fresh) {
        composed.layout = layout;
        composed.surface = Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view.size.width, view.size.height),
                                   cairo_surface_destroy);
    }

    // The boxes of the gauges whose scaled pictures changed since they were
    // composed.
    std::vector<Box> changed, areas;
    for (const PanelView::Shown& shown : view.windows)
        for (const PlacedGauge& placed : shown.window->gauges) {
            Gauge* gauge = gauge_of(placed);
            if (gauge != nullptr && rescale(placed, *shown.window, *gauge, night, areas)) {
                const Box part = visible_part(placed, *shown.window);
                for (const Box& area : areas)
                    changed.push_back({shown.origin.x + part.x + area.x, shown.origin.y + part.y + area.y, area.width,
                                       area.height});
            }
        }

    ++composed.renders;
    if (fresh) repainted_ = {{0, 0, view.size.width, view.size.height}};
    else repainted_ = std::move(changed);
    cairo_t* cr = cairo_create(composed.surface.get());
    for (const Box& area : repainted_) paint(cr, view, night, area);
    cairo_destroy(cr);
    cairo_surface_flush(composed.surface.get());
    return Surface(cairo_surface_reference(composed.surface.get()), cairo_surface_destroy);
}

} // namespace panel
