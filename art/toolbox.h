// The drawing toolbox of every gauge picture: a transparent canvas and the
// parts of an instrument (bezel, face, radial marks, legends, needles, mask
// windows), drawn in one style across the panel: dark faces, white marks and
// numbers, colours named by each gauge.
//
// Positions are gauge pixels as the host counts them: a whole-number point
// names the centre of that pixel.
#pragma once

#include <cairo.h>

#include <span>
#include <string>

#include "host/records.h"

namespace art {

// A colour of the drawing, each channel 0 to 255.
struct Colour {
    int r, g, b;
};

// The panel's colours.
inline constexpr Colour FACE{26, 26, 28};          // dial faces
inline constexpr Colour MARKING{242, 242, 238};    // marks, numbers and legends
inline constexpr Colour WARNING_RED{222, 32, 28};  // red arcs and marks
inline constexpr Colour CAUTION_YELLOW{242, 196, 24}; // yellow arcs and bands
inline constexpr Colour ENGINE1_YELLOW{250, 206, 20};
inline constexpr Colour ENGINE2_WHITE{240, 240, 240};
inline constexpr Colour NEEDLE_LETTER{36, 36, 38}; // "L" and "R" on the needles
// The glass flight display's screen, and its symbols in its readouts' colours.
inline constexpr Colour SCREEN_BLACK{8, 8, 10}; // the darkest a bitmap keeps drawn
inline constexpr Colour SCREEN_GREY{30, 30, 34}; // behind the windows
inline constexpr Colour SYMBOL_OUTLINE{22, 22, 24};
inline constexpr Colour INDEX_YELLOW{255, 236, 0};
inline constexpr Colour TARGET_MAGENTA{255, 0, 255};
inline constexpr Colour DEVIATION_GREEN{0, 255, 0};
inline constexpr Colour TAPE_BLUE{26, 50, 98};
inline constexpr Colour TAPE_BROWN{100, 64, 30};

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

// Cairo's coordinates of a gauge pixel's centre.
constexpr double centre(int32_t pixel) { return pixel + 0.5; }

void set_colour(cairo_t* cr, Colour colour);

// Text centred on (x, y) by its ink, so digits and capitals sit alike.
void centred_text(cairo_t* cr, const char* text, double x, double y, double size, Font font, Colour colour);

// A line from the pivot's centre outwards at a screen angle (radians,
// clockwise from +x), across two radii, with square-cut ends.
void radial_line(cairo_t* cr, Point pivot, double angle, double inner_radius, double outer_radius,
                 double width, Colour colour);

// A line of text centred at an offset from the pivot.
struct Legend {
    const char* text;
    double dx, dy;
    double size;
    Font font;
    Colour colour;
};
void draw_legend(Canvas& canvas, Point pivot, const Legend& legend);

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

// A round window: every pixel whose centre lies within the radius of the
// centre pixel's centre, exactly (1, 1, 1) and unblended.
void draw_disc_window(Canvas& canvas, Point centre, double radius);

// A point in Cairo's coordinates (or in a frame the caller set up).
struct Vertex {
    double x, y;
};

// Shapes in the current coordinates: a filled polygon, a filled disc, a
// circle's outline, a straight line with square-cut ends.
void fill_polygon(cairo_t* cr, std::span<const Vertex> corners, Colour colour);
void fill_disc(cairo_t* cr, Vertex centre, double radius, Colour colour);
void stroke_circle(cairo_t* cr, Vertex centre, double radius, double width, Colour colour);
void line(cairo_t* cr, Vertex from, Vertex to, double width, Colour colour);

// A box's outline drawn inside its pixels, the line's outer edge on the
// box's edge.
void outline_box(cairo_t* cr, const Box& box, double line_width, Colour colour);

// Text on a round card: centred at the radius along a screen angle (radians,
// clockwise from +x) from the pivot's centre, turned so that its top faces
// away from the pivot.
void text_on_card(cairo_t* cr, Point pivot, double angle, double radius, const char* text, double size, Font font,
                  Colour colour);

// A mask's window: a rectangle of exactly (1, 1, 1), its edges on whole
// pixels, unblended, so that the quantiser keeps it as the window colour.
void draw_window(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height);

// ---- rectangular panels: plates, boxes, fitted text ------------------------

// A rectangle's path, its corners rounded by the radius (0: square).
void rounded_box(cairo_t* cr, double x, double y, double width, double height, double radius);

// A box of whole pixels filled in one colour, its edges unblended.
void fill_box(Canvas& canvas, const Box& box, Colour colour);

// A rectangular metal plate over the box, lit from the upper left, with a
// darker rim: the ground of the panels that are not round.
void draw_plate(Canvas& canvas, const Box& box);

// Text centred in a box by its ink, at the given size or smaller where it
// would not fit the box's width (one pixel kept free at each side).
void text_in_box(cairo_t* cr, const char* text, const Box& box, double size, Font font, Colour colour);
// ---- the flight display: masks with cut-outs, markings, tapes ---------------

// A mask that is all window.
void draw_whole_window(Canvas& canvas);

// Makes a box of whole pixels transparent again: a mask's cut-out, where a
// picture drawn later passes under what an earlier mask drew.
void cut_out(Canvas& canvas, const Box& box);

// Draws nothing: the blank frame of an icon.
void draw_nothing(Canvas& canvas);

// A filled polygon with an outline of the given width drawn inside its
// edges, so that nothing reaches past them.
void outlined_polygon(cairo_t* cr, std::span<const Vertex> corners, Colour fill, Colour outline, double width);

// A rectangle with rounded corners, filled.
void fill_rounded_box(cairo_t* cr, double x, double y, double width, double height, double radius, Colour colour);

// Parallel lines rising to the right at 45 degrees, `spacing` apart, across a
// box and cut at its edges.
void hatch(cairo_t* cr, const Box& box, double spacing, double width, Colour colour);

// Text placed by the middle of its ink's left edge, or of its right edge.
void left_aligned_text(cairo_t* cr, const char* text, double x, double y, double size, Font font, Colour colour);
void right_aligned_text(cairo_t* cr, const char* text, double x, double y, double size, Font font, Colour colour);

// A tape: a moving image's picture that the host scrolls behind its window
// by placement::range_offset. row_of gives the picture's row (Cairo y) that
// the host brings to the window's reading line for a value, by the linear
// mapping placement::range_value_at inverts; it goes on past the range's
// ends, where the picture still carries marks that show while it is held.
struct TapeTravel {
    double first, second; // the element's y range
    double travel;        // window height minus picture height
    double reading_line;  // window rows from the window's top edge

    double row_of(double value) const;
};

} // namespace art
