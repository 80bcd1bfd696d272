// Drawing a module's frame as the host does, with Cairo: each element kind by
// its rule, pure black transparent, masks with (1, 1, 1) windows, hidden
// elements left out, and a night lighting (standin/night_light.h) that darkens
// what only daylight lit and keeps what gives light.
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
#include <vector>

#include "drawing/bmp.h"
#include "standin/host.h"
#include "standin/night_light.h"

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
    // Throws RenderError naming the file for a picture too large to draw.
    bool load_directory(const std::string& directory);
    // Reads the bitmap resources a module file carries (a .gau: the pictures
    // that ship); false when it carries none. Throws RenderError naming the
    // file and the picture for one that cannot be read or drawn, and for a
    // file whose resources cannot be read.
    bool load_module_file(const std::string& path);

    const DecodedBitmap* decoded(int32_t id) const;
    // The box of the picture's pixels that are not pure black (drawn, or a
    // mask's window); nullptr when missing.
    const Box* shown_box(int32_t id) const;
    // nullptr when missing; in the light it is drawn in.
    cairo_surface_t* picture(int32_t id, Light light = Light::day) const;
    cairo_surface_t* window(int32_t id) const; // the (1, 1, 1) pixels, opaque
    cairo_surface_t* drawn_over(int32_t id, Light light = Light::day) const; // a mask's other non-black pixels

    // The one colour that every pixel of the picture in the area has, the
    // picture's outside transparent (pure black); nullopt when they may
    // differ (the picture is looked at in blocks of FLAT_BLOCK x FLAT_BLOCK
    // pixels) or the picture is missing. A turned or moved picture drawn from
    // such an area shows that colour, lit as the picture is.
    std::optional<Rgb> one_colour(int32_t id, const Box& area) const;
    static constexpr int32_t FLAT_BLOCK = 8;

private:
    struct Entry {
        DecodedBitmap decoded;
        Box shown;
        // Each block's one colour, or none; row after row of blocks.
        std::vector<std::optional<Rgb>> blocks;
        Surface picture{nullptr, cairo_surface_destroy};
        Surface window{nullptr, cairo_surface_destroy};
        Surface drawn_over{nullptr, cairo_surface_destroy};
        // In each night light, made the first time a drawing asks for them.
        mutable Surface night_picture[LIGHT_COUNT - 1]{{nullptr, cairo_surface_destroy}, {nullptr, cairo_surface_destroy}};
        mutable Surface night_drawn_over[LIGHT_COUNT - 1]{{nullptr, cairo_surface_destroy}, {nullptr, cairo_surface_destroy}};
    };
    // The day's surface, or the one lit for that night light, made once.
    static cairo_surface_t* in_light(const Surface& day, Surface (&night)[LIGHT_COUNT - 1], Light light);
    std::map<int32_t, Entry> entries_;
};

// Pictures that lie still in a drawing made again and again under one
// transform (a gauge drawn quickly into its box at each frame): each, as the
// transform and the filter place it, drawn once in a picture of the
// drawing's own pixels, which is then painted untransformed. The same
// pixels, without filtering a picture at every frame: a still picture (a
// face, an overlay) and the mask of a picture that moves (a tape's window,
// a sphere's).
class StillPictures {
public:
    // Its pictures' pixels are taken from `pixels_left`, shared by the
    // still pictures of every drawing that holds it; once they are spent
    // (or without it), pictures are drawn as usual.
    explicit StillPictures(int64_t* pixels_left = nullptr) : pixels_left_(pixels_left) {}
    // The picture with its top-left corner at (x, y) of cr's user space,
    // in cr's target's pixels (only its alpha when `alpha_only`); nullptr
    // when cr does not draw on an image or the pixels are spent.
    cairo_surface_t* placed(cairo_t* cr, cairo_surface_t* picture, double x, double y, cairo_filter_t filter,
                            bool alpha_only);
    int64_t pixels() const { return pixels_; }
    // At most this many are kept (a gauge that moves its still pictures
    // about has them drawn as usual).
    static constexpr size_t MOST_PICTURES = 64;

private:
    struct Placed {
        cairo_surface_t* picture;
        double x, y;
        cairo_filter_t filter;
        bool alpha_only;
        cairo_matrix_t transform;
        int32_t width, height;
        Surface drawn;
    };
    std::vector<Placed> placed_;
    int64_t* pixels_left_;
    int64_t pixels_ = 0;
};

struct RenderOptions {
    double scale = 1.0;
    bool night = false;
    // The quicker filter for pictures turned or scaled: for a gauge drawn
    // again at every frame, whose next picture soon replaces this one.
    bool quick = false;
    // Where the still pictures of a drawing made again and again are kept.
    StillPictures* still = nullptr;
};

// The text font: "Quartz" where fontconfig has it, else the fourteen-segment
// "DSEG14 Classic", else "DejaVu Sans Mono".
const std::string& text_font_family();

// Draws one element onto cr (gauge pixels), unless it is hidden or its value
// cannot be drawn. At night it is lit as Light::night_bright when it is bright,
// else as Light::night.
void draw_element(cairo_t* cr, const ElementView& element, const Bitmaps& bitmaps,
                  const RenderOptions& options);

// The gauge after its last frame, at its background's size times the scale.
Surface render_gauge(const Module& module, const Bitmaps& bitmaps, const RenderOptions& options);

// Text bytes of a string element, Windows-1252, as UTF-8.
std::string windows1252_to_utf8(const std::string& text);

} // namespace standin
