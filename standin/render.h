// Drawing a module's frame as the host does, with Cairo: each element kind by
// its rule, pure black transparent, masks with (1, 1, 1) windows, hidden
// elements left out, and a night lighting that keeps bright elements lit.
//
// An element whose drawing value is NaN or infinite (or moves it further than
// a million pixels) is not drawn. An icon draws the frame its value names,
// truncated toward zero; nothing when that frame does not exist. A moving
// image whose value lies outside its range stops at the range's end.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "drawing/bmp.h"
#include "standin/host.h"

namespace standin {

// The largest side of a picture or a drawing the host can make: Cairo's.
inline constexpr int32_t MAX_SURFACE_SIDE = 32767;

// A picture or a drawing the host cannot make, with what it was.
class RenderError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An ARGB32 Cairo surface, released with the object.
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A module's pictures by resource number, as the host holds them: pure black
// pixels transparent, and for each its window where it serves as a mask.
class Bitmaps {
public:
    // Throws RenderError for a picture larger than MAX_SURFACE_SIDE a side.
    void add(int32_t id, const DecodedBitmap& bitmap);
    // Reads every <id>.bmp of the directory; false when none could be read.
    bool load_directory(const std::string& directory);
    // Reads the bitmap resources a module file carries (a .gau: the pictures
    // that ship); false when it carries none that could be read.
    bool load_module_file(const std::string& path);

    const DecodedBitmap* decoded(int32_t id) const;
    // The box of the picture's pixels that are not pure black (drawn, or a
    // mask's window); nullptr when missing.
    const Box* shown_box(int32_t id) const;
    // nullptr when missing; `dark`: darkened as night darkens what is not lit.
    cairo_surface_t* picture(int32_t id, bool dark = false) const;
    cairo_surface_t* window(int32_t id) const; // the (1, 1, 1) pixels, opaque
    cairo_surface_t* drawn_over(int32_t id, bool dark = false) const; // a mask's other non-black pixels

private:
    struct Entry {
        DecodedBitmap decoded;
        Box shown;
        Surface picture{nullptr, cairo_surface_destroy};
        Surface window{nullptr, cairo_surface_destroy};
        Surface drawn_over{nullptr, cairo_surface_destroy};
        // Made the first time a night drawing asks for them.
        mutable Surface dark_picture{nullptr, cairo_surface_destroy};
        mutable Surface dark_drawn_over{nullptr, cairo_surface_destroy};
    };
    std::map<int32_t, Entry> entries_;
};

struct RenderOptions {
    double scale = 1.0;
    bool night = false;
    // The quicker filter for pictures turned or scaled: for a gauge drawn
    // again at every frame, whose next picture soon replaces this one.
    bool quick = false;
};

// The text font: "Quartz" where fontconfig has it, else the fourteen-segment
// "DSEG14 Classic", else "DejaVu Sans Mono".
const std::string& text_font_family();

// Draws one element onto cr (gauge pixels), unless it is hidden or its value
// cannot be drawn. Night lighting darkens an element that is not bright.
void draw_element(cairo_t* cr, const ElementView& element, const Bitmaps& bitmaps,
                  const RenderOptions& options);

// The gauge after its last frame, at its background's size times the scale.
Surface render_gauge(const Module& module, const Bitmaps& bitmaps, const RenderOptions& options);

// Text bytes of a string element, Windows-1252, as UTF-8.
std::string windows1252_to_utf8(const std::string& text);

} // namespace standin
