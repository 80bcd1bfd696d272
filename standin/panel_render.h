// Drawing the composed panel: every gauge drawn in its own pixels, then
// scaled into its box with smooth filtering; windows on the screen of their
// view. A gauge is drawn again only when one of its elements changed since
// its last picture (value, flags or text), so a panel whose needles rest
// costs little more than a copy of its pixels.
#pragma once

#include <string>
#include <vector>

#include "standin/panel.h"
#include "standin/render.h"

namespace standin {

class PanelPictures {
public:
    // Loads every module's pictures from beside its module file
    // (<dir>/../artwork/<Name>); a module without pictures is named.
    explicit PanelPictures(const Panel& panel);

    const std::vector<std::string>& messages() const { return messages_; }

    // The view after the last frame. Throws std::runtime_error for a view
    // too large to draw.
    Surface render(const PanelView& view, bool night);

    // Gauge pictures kept for reuse: at most one per module and lighting.
    size_t cached_pictures() const;
    // Gauge pictures drawn since loading, reused ones not counted.
    uint64_t gauges_drawn() const { return gauges_drawn_; }

    // The largest view drawn, in pixels.
    static constexpr int64_t MAX_PIXELS = int64_t{1} << 26;

private:
    // One element as last drawn; values compare by their bits, so that a
    // NaN that stays NaN is no change.
    struct Drawn {
        std::array<uint64_t, 3> values;
        uint32_t flags;
        std::string text;
        bool operator==(const Drawn&) const = default;
    };
    static Drawn drawn_of(const ElementView& element);
    struct Cached {
        Surface surface{nullptr, cairo_surface_destroy};
        std::vector<Drawn> drawn;
    };
    struct Gauge {
        const Module* module;
        Size native;
        Bitmaps bitmaps;
        Cached lighting[2]; // day, night
    };

    cairo_surface_t* picture_of(Gauge& gauge, bool night);

    std::vector<Gauge> gauges_;
    std::vector<std::string> messages_;
    uint64_t gauges_drawn_ = 0;
};

} // namespace standin
