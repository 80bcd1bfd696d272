// Drawing the composed panel: every gauge in its box, windows on the screen
// of their view. A gauge is drawn again only when one of its elements changed
// since its last picture (value, flags or text), and the composed picture is
// kept: only the boxes of gauges that changed are painted again, so a panel
// whose needles rest costs next to nothing. A gauge that rests is drawn in
// its own pixels and scaled into its box with smooth filtering, as is the
// first change after a rest; one that keeps changing, with quicker filtering
// until it rests again: drawn straight into its box when it turns or moves
// pictures (needles, sprites, tapes), which are filtered either way (what
// lies still in it filtered into the box once), else in its own pixels and
// scaled. A needle that creeps less than
// UNSEEN_MOVE of a pixel is not drawn again until it has gone further.
// Where a gauge is drawn again as it was last drawn (quickly after quickly,
// finely after finely), only the areas its changed elements covered and now
// cover are painted again, from the gauge's static pictures up: a needle's
// box where it was and where it is, a tape's window, a readout's box.
#pragma once

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel.h"
#include "standin/render.h"

namespace panel {

// The stand-in host's names this room builds on.
using standin::Bitmaps, standin::ElementView, standin::StillPictures, standin::Surface;

class PanelPictures {
public:
    // Loads every module's pictures from beside its module file
    // (<dir>/../artwork/<Name>); a module without pictures is named.
    // How much of a gauge that changed is painted again: the areas of its
    // elements that changed, or its whole box (the same picture, for
    // comparison).
    enum class Repaint { changed_areas, whole_gauges };
    explicit PanelPictures(const Panel& panel, Repaint repaint = Repaint::changed_areas);

    const std::vector<std::string>& messages() const { return messages_; }

    // The view after the last frame. The picture stays the panel's: it is
    // brought up to date by the next render of the same lighting. Throws
    // std::runtime_error for a view too large to draw.
    Surface render(const PanelView& view, bool night);

    // Gauge pictures kept for reuse: at most one per module and lighting.
    size_t cached_pictures() const;
    // Gauge pictures drawn since loading, reused ones not counted.
    uint64_t gauges_drawn() const { return gauges_drawn_; }

    // The areas of the view that the last render painted again (the whole
    // view when it started afresh); the rest of its picture is as before.
    const std::vector<Box>& repainted() const { return repainted_; }
    // Renders of the lighting's composed picture so far: the areas above
    // are all that changed since the last picture of a view only when no
    // other render of its lighting came between.
    uint64_t renders(bool night) const { return composed_[night].renders; }

    // The pixels of the composed pictures and the gauges' scaled pictures
    // held now.
    int64_t held_pixels() const;

    // The most pixels one render may take: its composed picture and the part
    // of each gauge's box that its window shows (a gauge scaled far beyond
    // its window costs no more than the window).
    static constexpr int64_t MAX_PIXELS = int64_t{1} << 26;

private:
    // One element as last drawn, and the gauge pixels it covered; values
    // compare by their bits, so that a NaN that stays NaN is no change.
    struct Drawn {
        std::array<uint64_t, 3> values;
        uint32_t flags;
        std::string text;
        Box bounds;
        bool operator==(const Drawn& other) const {
            return values == other.values && flags == other.flags && text == other.text;
        }
    };
    static Drawn drawn_of(const ElementView& element, const Bitmaps& bitmaps);
    static std::vector<Drawn> drawn_of(const std::vector<ElementView>& elements, const Bitmaps& bitmaps);
    // The gauge pixels where the elements now differ from what `drawn`
    // shows: each changed element's box as drawn and as it is now, boxes
    // that overlap merged.
    static std::vector<Box> changed_areas(const std::vector<Drawn>& drawn, const std::vector<Drawn>& now);
    struct Cached {
        Surface surface{nullptr, cairo_surface_destroy};
        std::vector<Drawn> drawn;
        bool whole = false; // drawn whole last, not in parts
    };
    struct Gauge {
        const Module* module;
        Size native;
        Bitmaps bitmaps;
        Cached lighting[2]; // day, night
        bool moves_pictures; // has a needle, a sprite or a moving image
        size_t underneath;  // how many static pictures it begins with
    };
    // A gauge in one of its boxes: the elements it shows, whether it was
    // scaled from the gauge's own pixels with the finer filter, and for how
    // many renders its elements have not changed.
    struct Scaled {
        Surface surface{nullptr, cairo_surface_destroy};
        Point at{0, 0}; // its top-left corner in its window
        std::vector<Drawn> drawn;
        // The static pictures it begins with, drawn quickly in the box, as
        // they were: what a quick drawing starts from.
        Surface underneath{nullptr, cairo_surface_destroy};
        std::vector<Drawn> underneath_drawn;
        bool underneath_opaque = false;
        // The pictures that lie still in it, while it keeps changing.
        StillPictures still;
        bool opaque = false; // every pixel: what lies beneath it does not show
        bool fine = false;
        bool whole = false; // drawn whole last, not in parts: as a drawing afresh gives it
        int resting = 0;
    };
    // The composed picture of a lighting and the view it shows.
    struct Composed {
        std::string layout;
        Surface surface{nullptr, cairo_surface_destroy};
        uint64_t renders = 0;
    };

    // The gauge's picture in its own pixels, drawn again where it changed,
    // or whole when it was drawn in parts and `whole` is asked.
    Cached& picture_of(Gauge& gauge, bool night, bool whole);
    // The gauge in the placed gauge's box, only the part the window shows,
    // with the finer filter when it rests or is drawn for the first time, and
    // with quick filtering when it changed. True when the picture in the box
    // changed; `areas` gets the parts painted again, in the visible part's
    // pixels.
    bool rescale(const PlacedGauge& placed, const PlacedWindow& window, Gauge& gauge, bool night,
                 std::vector<Box>& areas);
    static bool shows(const std::vector<Drawn>& drawn, std::span<const ElementView> elements);
    // The same as drawn to the eye, in a box `scale` times the gauge's size:
    // the same, an element hidden before and now, or a needle whose farthest
    // pixel moved less than UNSEEN_MOVE (a needle that creeps is drawn again
    // when it has gone further, and exactly once it rests).
    bool looks_the_same(const std::vector<Drawn>& drawn, const Gauge& gauge, double scale) const;
    static constexpr double UNSEEN_MOVE = 1.0 / 64; // pixels of the box
    // Draws the elements into the box quickly: from the static pictures
    // beneath, drawn once, up.
    // Only within `areas` (the box's pixels) when there are any.
    void draw_quickly(cairo_t* cr, Scaled& scaled, const Gauge& gauge, bool night, const std::vector<Box>& areas);
    static Box visible_part(const PlacedGauge& placed, const PlacedWindow& window);
    const Scaled* scaled_of(const PlacedGauge& placed, bool night) const;
    Gauge* gauge_of(const PlacedGauge& placed);
    // Paints the area from the last opaque picture that covers it up.
    void paint(cairo_t* cr, const PanelView& view, bool night, const Box& area);

    Repaint repaint_;
    std::vector<Gauge> gauges_;
    std::map<std::pair<const PlacedGauge*, bool>, Scaled> scaled_;
    Composed composed_[2];
    std::vector<std::string> messages_;
    std::vector<Box> repainted_;
    uint64_t gauges_drawn_ = 0;
    // What the gauges' still pictures may take, in all.
    static constexpr int64_t STILL_PIXELS = MAX_PIXELS / 8;
    int64_t still_pixels_left_ = STILL_PIXELS;
};

} // namespace panel
