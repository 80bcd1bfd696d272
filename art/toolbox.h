// The drawing toolbox of every gauge picture: a transparent canvas and the
// parts of an instrument (bezel, face, scales with marks and numbers, coloured
// bands, legends, needles), drawn in one style across the panel: dark faces,
// white marks and numbers, colours named by each gauge.
//
// Positions are gauge pixels as the host counts them: a whole-number point
// names the centre of that pixel. Every scale is centred on its needles'
// pivot and places each mark with needle_geometry::angle_of, the mapping the host
// turns the needles with, so a needle points exactly at the mark of its value.
#pragma once

#include <cairo.h>

#include <span>
#include <string>

#include "framework/gauge.h"
#include "gauges/engine/round_gauge.h"

namespace art {

// A colour of the drawing, each channel 0 to 255.
struct Colour {
    int r, g, b;
};

// The panel's colours.
inline constexpr Colour FACE{26, 26, 28};          // dial faces
inline constexpr Colour MARKING{242, 242, 238};    // marks, numbers and legends
inline constexpr Colour WARNING_RED{222, 32, 28};  // red arcs and marks
inline constexpr Colour ENGINE1_YELLOW{250, 206, 20};
inline constexpr Colour ENGINE2_WHITE{240, 240, 240};
inline constexpr Colour NEEDLE_LETTER{36, 36, 38}; // "L" and "R" on the needles

// A picture being drawn: a transparent ARGB surface of the bitmap's size.
class Canvas {
public:
    Canvas(int32_t width, int32_t height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    // Premultiplied 0xAARRGGBB of pixel (x, y).
    uint32_t argb(int32_t x, int32_t y) const;

private:
    int32_t width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

enum class Font { condensed_bold, sans_bold };

// Loads the fonts once; an empty string when they are ready, else what is missing.
std::string load_fonts();

// Frees the fonts and Cairo's caches at the end of the program.
void release_fonts();

// The bezel ring and the dark face inside it, centred on the pivot.
struct Bezel {
    double outer_radius;
    double face_radius;
};
void draw_bezel(Canvas& canvas, Point pivot, const Bezel& bezel);

// Marks at from, from + step, ..., to, each a line across the given radii.
struct MarkRun {
    double from, to, step;
    double inner_radius, outer_radius;
    double width;
};

// A scale: where its needles point (table and pivot), its marks and numbers.
// Minor marks are left out where a major mark stands.
struct Scale {
    std::span<const NonlinearityEntry> table;
    Point pivot;
    MarkRun major;
    MarkRun minor;
    std::span<const round_gauge::ScaleLabel> labels;
    double label_radius;
    double label_size; // pixels, the font's em
};
void draw_scale(Canvas& canvas, const Scale& scale);

// A coloured arc of the scale from one value to another, across the radii.
struct Band {
    double from, to;
    double inner_radius, outer_radius;
    Colour colour;
};
void draw_band(Canvas& canvas, const Scale& scale, const Band& band);

// One mark of its own colour at a value of the scale (a red line), across the
// radii; drawn after the scale, it covers the white mark beneath it there.
struct SingleMark {
    double value;
    double inner_radius, outer_radius;
    double width;
    Colour colour;
};
void draw_single_mark(Canvas& canvas, const Scale& scale, const SingleMark& mark);

// A line of text centred at an offset from the pivot.
struct Legend {
    const char* text;
    double dx, dy;
    double size;
    Font font;
    Colour colour;
};
void draw_legend(Canvas& canvas, Point pivot, const Legend& legend);

// A band or a single mark of one of a dial's scales.
struct ScaleBand {
    const Scale* scale;
    const Band* band;
};
struct ScaleLine {
    const Scale* scale;
    const SingleMark* mark;
};

// A round dial as data, drawn in this order: the round gauges' bezel and face
// about the pivot, the coloured bands, the scales over them, the single marks
// over the scales, then the legends.
struct Dial {
    Point pivot;
    std::span<const Scale* const> scales;
    std::span<const ScaleBand> bands;
    std::span<const ScaleLine> lines;
    std::span<const Legend> legends;
};
void draw_dial(Canvas& canvas, const Dial& dial);

// The drawing function of a picture that is the given dial.
template <const Dial& dial> void dial_picture(Canvas& canvas) { draw_dial(canvas, dial); }

// A needle drawn pointing right with its pivot disc at the bitmap's pivot
// pixel. Its outline is a table of stations along the needle: at distance x
// from the pivot the body is 2 * half_width wide, straight between stations;
// the last station is the tip, at the bitmap's right edge.
struct NeedleStation {
    double x, half_width;
};
struct Needle {
    Point pivot;
    std::span<const NeedleStation> outline;
    double disc_radius;
    Colour body;
    const char* letter; // written on the body at letter_x; nullptr for none
    double letter_x;
    double letter_size;
};
void draw_needle(Canvas& canvas, const Needle& needle);

// A mask's window: a rectangle of exactly (1, 1, 1), its edges on whole
// pixels, unblended, so that the quantiser keeps it as the window colour.
void draw_window(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height);

// The yellow "L" (engine 1) and the white "R" (engine 2) needles of the
// round gauges.
Needle lr_needle(Colour body, const char* letter);

} // namespace art
