/*
 * Draws a panel view into a new image surface: the screen colour, then each window's background,
 * then its gauges scaled into their boxes. The constructor pairs each module with its bitmaps, and
 * render finds that pair again by module pointer. Gauge pictures come from a cache with separate
 * day and night entries, so switching the lighting does not discard the other picture. A cached
 * picture is reused while the recorded state of its elements still matches.
 */
#include "standin/panel_render.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace standin {

namespace {

// Around and behind the windows: the screen, then the panel's own surface.
constexpr double SCREEN[3] = {0.05, 0.055, 0.07};
constexpr double WINDOW[3] = {0.17, 0.18, 0.19};
// Night takes this much of the light of what is not lit.
constexpr double NIGHT_LIGHT = 0.3;

// Works in the current coordinates and clip of cr, and leaves its colour behind as the source. At
// night a component of 0.17 becomes 0.17 * 0.3 = 0.051.
void fill(cairo_t* cr, const double (&colour)[3], bool night, double x, double y, double width, double height) {
    double light = night ? NIGHT_LIGHT : 1.0;
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgb(cr, colour[0] * light, colour[1] * light, colour[2] * light);
    cairo_fill(cr);
}

} // namespace

PanelPictures::PanelPictures(const Panel& panel) {
    gauges_.reserve(panel.modules().size());
    for (const Panel::Loaded& loaded : panel.modules()) {
        // The module pointer is borrowed, and picture_of reads elements through it, so the panel's
        // modules must outlive this object.
        Gauge gauge{loaded.module.get(), loaded.native, {}, {}};
        std::string directory = artwork_directory(loaded.path, loaded.module->name());
        // A failed load only adds a message; the gauge keeps its entry and the other modules still
        // load.
        if (!gauge.bitmaps.load_directory(directory))
            messages_.push_back(loaded.name + ": no pictures in " + directory + "; the gauge is not drawn");
        gauges_.push_back(std::move(gauge));
    }
}

size_t PanelPictures::cached_pictures() const {
    // Surfaces are made on first use and later redrawn in place, so this count does not fall.
    size_t count = 0;
    for (const Gauge& gauge : gauges_)
        for (const Cached& cached : gauge.lighting) count += cached.surface != nullptr;
    return count;
}

PanelPictures::Drawn PanelPictures::drawn_of(const ElementView& element) {
    Drawn drawn{{}, element.flags(), element.text};
    // Comparing bits also means that a change from 0.0 to -0.0 counts as a change and causes a
    // redraw.
    for (size_t i = 0; i < drawn.values.size(); ++i) drawn.values[i] = std::bit_cast<uint64_t>(element.values[i]);
    return drawn;
}

// The gauge in its own pixels, transparent where nothing is drawn; drawn
// again only when an element changed.
cairo_surface_t* PanelPictures::picture_of(Gauge& gauge, bool night) {
    Cached& cached = gauge.lighting[night];
    const std::vector<ElementView>& elements = gauge.module->elements();
    // Equal sizes are required first, which keeps the index into cached.drawn valid in the loop
    // below.
    bool same = cached.surface != nullptr && cached.drawn.size() == elements.size();
    for (size_t i = 0; same && i < elements.size(); ++i)
        same = cached.drawn[i] == drawn_of(elements[i]);
    if (same) return cached.surface.get();

    cached.drawn.clear();
    for (const ElementView& e : elements) cached.drawn.push_back(drawn_of(e));
    if (cached.surface == nullptr)
        cached.surface = Surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gauge.native.width, gauge.native.height),
            cairo_surface_destroy);
    cairo_t* cr = cairo_create(cached.surface.get());
    // The surface still holds the previous picture, so it is wiped to transparent first. OVER must
    // be set again before the elements are drawn, or they would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const ElementView& element : elements) draw_element(cr, element, gauge.bitmaps, {1.0, night});
    cairo_destroy(cr);
    cairo_surface_flush(cached.surface.get());
    ++gauges_drawn_;
    return cached.surface.get();
}

Surface PanelPictures::render(const PanelView& view, bool night) {
    if (view.size.width < 1 || view.size.height < 1) throw std::runtime_error("the panel shows no window");
    // The product is taken in 64 bits so that it cannot overflow. Both limits are needed: 8192 x
    // 8192 is exactly 2^26 pixels and passes, while 40000 x 1 is few pixels but exceeds the 32767
    // a cairo image surface allows per side.
    if (int64_t{view.size.width} * view.size.height > MAX_PIXELS || view.size.width > 32767 ||
        view.size.height > 32767)
        throw std::runtime_error("the panel is too large to draw (" + std::to_string(view.size.width) + " x " +
                                 std::to_string(view.size.height) + " pixels)");
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view.size.width, view.size.height),
                    cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    fill(cr, SCREEN, night, 0, 0, view.size.width, view.size.height);
    // Windows are painted in list order, so a later one covers an earlier one where they overlap.
    for (const PanelView::Shown& shown : view.windows) {
        const PlacedWindow& window = *shown.window;
        // The matching restore drops this window's translation and clip; without it they would
        // carry over into the next window.
        cairo_save(cr);
        cairo_translate(cr, shown.origin.x, shown.origin.y);
        cairo_rectangle(cr, 0, 0, window.size.width, window.size.height);
        cairo_clip(cr);
        fill(cr, WINDOW, night, 0, 0, window.size.width, window.size.height);
        for (const PlacedGauge& placed : window.gauges) {
            auto gauge = std::find_if(gauges_.begin(), gauges_.end(),
                                      [&](const Gauge& g) { return g.module == placed.module; });
            if (gauge == gauges_.end()) continue;
            cairo_surface_t* picture = picture_of(*gauge, night);
            // Scaled into the box with a smoothing filter; the edge pixels
            // reach the box's edge instead of fading into it.
            cairo_save(cr);
            cairo_translate(cr, placed.box.x, placed.box.y);
            // From here on, units are the gauge's native pixels: a box 150 wide for a native width
            // of 300 gives a factor of 0.5. The cast keeps the division from truncating.
            cairo_scale(cr, double(placed.box.width) / placed.native.width,
                        double(placed.box.height) / placed.native.height);
            cairo_rectangle(cr, 0, 0, placed.native.width, placed.native.height);
            // The clip confines the paint below to the box, since a padded source has no edge of
            // its own and would cover the whole window.
            cairo_clip(cr);
            cairo_set_source_surface(cr, picture, 0, 0);
            // Filter and extend belong to the source pattern, so they are set after
            // cairo_set_source_surface, which installs a new one.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Finishes pending drawing, so the caller can read the surface's pixels directly.
    cairo_surface_flush(surface.get());
    return surface;
}

} // namespace standin
