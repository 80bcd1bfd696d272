/*
 * Draws the parts of gauge pictures with Cairo: bezels, needles, windows, plates, hatching, tape
 * rows and text. A Canvas owns one in-memory image and its context; the drawing functions work on
 * that context and argb() reads the result back. Shape functions start a new path, set their own
 * colour and paint at once, while circle() and rounded_box() just leave a path for the caller to
 * paint. Text goes through font faces kept in file-wide state, so load_fonts() has to succeed
 * before text is drawn and release_fonts() comes after the drawing is over.
 */
#include "art/toolbox.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cassert>
#include <cmath>
#include <numbers>

#include "drawing/placement.h"

#ifndef GAUGE_FONT_DIR
// Has to be a string literal without a trailing slash, since the table of font files joins it to
// the file names at compile time.
#define GAUGE_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace art {

// The context is made from the surface, and members are initialised in declaration order, so the
// class has to declare surface_ before cr_. A new ARGB32 surface starts fully transparent, which
// is what undrawn pixels stay.
Canvas::Canvas(int32_t width, int32_t height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Outlines only, no hinting: the same pixels on every machine and run.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    // The context took its own copy of the options, so they can go right away.
    cairo_font_options_destroy(options);
    // The font options above do not cover paths. This setting does, and it also governs text,
    // which aligned_text() fills as a path.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Returns one pixel as 0xAARRGGBB with the colours premultiplied by alpha, as Cairo stores them.
// There is no range check: x and y have to lie inside the canvas. The flush makes pending drawing
// reach memory before it is read.
uint32_t Canvas::argb(int32_t x, int32_t y) const {
    cairo_surface_flush(surface_);
    // The stride is in bytes and may exceed the width times four, so the row is found in bytes
    // before the cast to whole pixels.
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

namespace {

// ---- Fonts: DejaVu files read through FreeType, so no font lookup can vary.

struct FontFile {
    Font font;
    const char* file;
};
constexpr FontFile FONT_FILES[] = {
    {Font::condensed_bold, GAUGE_FONT_DIR "/DejaVuSansCondensed-Bold.ttf"},
    {Font::sans_bold, GAUGE_FONT_DIR "/DejaVuSans-Bold.ttf"},
};

FT_Library freetype = nullptr;
// Runs parallel to FONT_FILES: the face at an index belongs to the file at that index, and null
// means not loaded.
cairo_font_face_t* faces[std::size(FONT_FILES)] = {};
// Cairo tells user data apart by the address of the key; its content does not matter.
const cairo_user_data_key_t FACE_KEY{};

// Cairo calls this when it lets go of a face: the FreeType face goes with it.
void done_face(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// An entry whose face is still null counts as not found, so drawing text too early ends in the
// assert, whose negated string literal is false by construction.
cairo_font_face_t* face_of(Font font) {
    for (size_t i = 0; i < std::size(FONT_FILES); ++i)
        if (FONT_FILES[i].font == font && faces[i] != nullptr) return faces[i];
    assert(!"load_fonts() must succeed before drawing text");
    return nullptr;
}

void add_stop(cairo_pattern_t* pattern, double at, Colour c) {
    cairo_pattern_add_color_stop_rgb(pattern, at, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Without the new path, cairo_arc would join the circle to the previous current point with a
// straight line.
void circle(cairo_t* cr, double x, double y, double radius) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, radius, 0.0, 2 * std::numbers::pi);
}

} // namespace

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

namespace {

// Text whose ink lies with its left edge (side 0), its middle (0.5) or its
// right edge (1) at x, and its middle at y.
void aligned_text(cairo_t* cr, const char* text, double x, double y, double size, Font font, Colour colour,
                  double side) {
    cairo_set_font_face(cr, face_of(font));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, text, &ink);
    cairo_new_path(cr);
    // The bearings lead from the text origin to the ink's upper left corner, so subtracting them
    // places the ink itself. For x 100, y 50, side 0.5 and ink 20 wide and 10 high with bearings 1
    // and -10, the origin is (89, 55) and the ink spans 90 to 110 across and 45 to 55 down.
    cairo_move_to(cr, x - ink.x_bearing - ink.width * side, y - ink.y_bearing - ink.height / 2);
    cairo_text_path(cr, text);
    set_colour(cr, colour);
    cairo_fill(cr);
}

} // namespace

void centred_text(cairo_t* cr, const char* text, double x, double y, double size, Font font,
                  Colour colour) {
    aligned_text(cr, text, x, y, size, font, colour, 0.5);
}

// The angle is in radians from the +x axis and y grows downwards, so larger angles turn clockwise
// on screen: pi/2 points straight down. Butt caps end the line exactly at the two radii.
void radial_line(cairo_t* cr, Point pivot, double angle, double inner_radius, double outer_radius,
                 double width, Colour colour) {
    double cx = centre(pivot.x), cy = centre(pivot.y);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + inner_radius * std::cos(angle), cy + inner_radius * std::sin(angle));
    cairo_line_to(cr, cx + outer_radius * std::cos(angle), cy + outer_radius * std::sin(angle));
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    set_colour(cr, colour);
    cairo_stroke(cr);
}

// Returns an empty string on success and the reason otherwise. Faces already loaded are skipped,
// so repeated calls cost little and a call after a failure carries on with the missing ones.
std::string load_fonts() {
    if (freetype == nullptr && FT_Init_FreeType(&freetype) != 0) return "cannot start FreeType";
    for (size_t i = 0; i < std::size(FONT_FILES); ++i) {
        if (faces[i] != nullptr) continue;
        FT_Face face;
        if (FT_New_Face(freetype, FONT_FILES[i].file, 0, &face) != 0)
            return std::string("cannot read the font ") + FONT_FILES[i].file;
        faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
        // Cairo does not take ownership of the FreeType face. Attaching it as user data has
        // done_face free it when the last reference to the Cairo face goes, which may be later
        // than release_fonts() dropping its own.
        cairo_font_face_set_user_data(faces[i], &FACE_KEY, face, done_face);
    }
    return "";
}

// The order matters: first the references held here, then Cairo's caches, then FreeType itself.
// Canvases that drew text have to be gone before, because their contexts still hold a face.
// Afterwards load_fonts() can start afresh, as the pointers are null again.
void release_fonts() {
    for (cairo_font_face_t*& face : faces) {
        // Cairo ignores a null face, so this also works after a partial load or none.
        cairo_font_face_destroy(face);
        face = nullptr;
    }
    cairo_debug_reset_static_data(); // drops the cached fonts, which hold the faces
    // This frees whatever faces the library still has, so a done_face call arriving later would
    // free one twice.
    if (freetype != nullptr) FT_Done_FreeType(freetype);
    freetype = nullptr;
}

// A light-to-dark metal ring lit from the upper left, a dark lip and the face.
void draw_bezel(Canvas& canvas, Point pivot, const Bezel& bezel) {
    cairo_t* cr = canvas.cr();
    double x = centre(pivot.x), y = centre(pivot.y), r = bezel.outer_radius;

    // The gradient runs between corners of the bounding square, so the circle meets only its
    // middle part, from about 0.15 to 0.85, and never shows the end colours in full.
    cairo_pattern_t* metal = cairo_pattern_create_linear(x - r, y - r, x + r, y + r);
    add_stop(metal, 0.0, {178, 178, 182});
    add_stop(metal, 0.5, {98, 98, 104});
    add_stop(metal, 1.0, {44, 44, 48});
    circle(cr, x, y, r);
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);

    // The lip reaches 4 pixels beyond the face and is shaded the other way round, dark at the
    // upper left, which makes the face look sunken. Metal stays visible only where outer_radius is
    // larger than this.
    double lip = bezel.face_radius + 4;
    cairo_pattern_t* shade = cairo_pattern_create_linear(x - lip, y - lip, x + lip, y + lip);
    add_stop(shade, 0.0, {36, 36, 40});
    add_stop(shade, 1.0, {132, 132, 138});
    circle(cr, x, y, lip);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    cairo_pattern_t* face = cairo_pattern_create_radial(x, y, 0, x, y, bezel.face_radius);
    // Slightly lighter in the middle than at the rim. FACE's channels have to leave room for +8
    // and -6 within 0 to 255.
    add_stop(face, 0.0, {FACE.r + 8, FACE.g + 8, FACE.b + 8});
    add_stop(face, 1.0, {FACE.r - 6, FACE.g - 6, FACE.b - 6});
    circle(cr, x, y, bezel.face_radius);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

void draw_legend(Canvas& canvas, Point pivot, const Legend& legend) {
    centred_text(canvas.cr(), legend.text, centre(pivot.x) + legend.dx, centre(pivot.y) + legend.dy,
                 legend.size, legend.font, legend.colour);
}

// Body, pivot disc with a dark hub, and the letter, in the needle's own
// frame: origin at the pivot, +x towards the tip.
void draw_needle(Canvas& canvas, const Needle& needle) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, centre(needle.pivot.x), centre(needle.pivot.y));

    cairo_new_path(cr);
    // On an empty path the first cairo_line_to acts as a move. This loop follows one edge towards
    // the last station and the next comes back along the other: stations (0, 3) and (100, 1), as x
    // and half width, give (0, -3), (100, -1), (100, 1), (0, 3).
    for (const NeedleStation& station : needle.outline) cairo_line_to(cr, station.x, -station.half_width);
    // The test comes before the decrement, so the unsigned index runs from the last station down
    // to 0, and an empty outline runs no turn.
    for (size_t i = needle.outline.size(); i-- > 0;)
        cairo_line_to(cr, needle.outline[i].x, needle.outline[i].half_width);
    cairo_close_path(cr);
    set_colour(cr, needle.body);
    cairo_fill(cr);

    circle(cr, 0, 0, needle.disc_radius);
    set_colour(cr, needle.body);
    cairo_fill(cr);
    circle(cr, 0, 0, needle.disc_radius * 0.55);
    set_colour(cr, {70, 70, 74});
    cairo_fill(cr);

    if (needle.letter != nullptr)
        centred_text(cr, needle.letter, needle.letter_x, 0, needle.letter_size, Font::sans_bold,
                     NEEDLE_LETTER);
    cairo_restore(cr);
}

// Tests pixel indices against the centre pixel and adds a unit square for each hit, so the edge is
// made of whole pixels. With centre column 50 and radius 2, the centre row covers columns 48 to
// 52.
void draw_disc_window(Canvas& canvas, Point centre, double radius) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Replaces what is there instead of blending, so with antialiasing off the pixels become
    // exactly opaque 1, 1, 1.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1 / 255.0, 1 / 255.0, 1 / 255.0);
    cairo_new_path(cr);
    for (int32_t y = 0; y < canvas.height(); ++y)
        for (int32_t x = 0; x < canvas.width(); ++x)
            if (std::hypot(x - centre.x, y - centre.y) <= radius) cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

void fill_polygon(cairo_t* cr, std::span<const Vertex> corners, Colour colour) {
    cairo_new_path(cr);
    for (const Vertex& v : corners) cairo_line_to(cr, v.x, v.y);
    cairo_close_path(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
}

void fill_disc(cairo_t* cr, Vertex centre, double radius, Colour colour) {
    circle(cr, centre.x, centre.y, radius);
    set_colour(cr, colour);
    cairo_fill(cr);
}

// The stroke straddles the radius: radius 50 and width 4 cover 48 to 52.
void stroke_circle(cairo_t* cr, Vertex centre, double radius, double width, Colour colour) {
    circle(cr, centre.x, centre.y, radius);
    cairo_set_line_width(cr, width);
    set_colour(cr, colour);
    cairo_stroke(cr);
}

void line(cairo_t* cr, Vertex from, Vertex to, double width, Colour colour) {
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    set_colour(cr, colour);
    cairo_stroke(cr);
}

void outline_box(cairo_t* cr, const Box& box, double line_width, Colour colour) {
    // Strokes are centred on their path, so moving it in by half the width keeps the outline
    // within the box. A box from 10 to 110 with a line of 2 has its path from 11 to 109 and paints
    // 10 to 110.
    double inset = line_width / 2;
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x + inset, box.y + inset, box.width - line_width, box.height - line_width);
    cairo_set_line_width(cr, line_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    set_colour(cr, colour);
    cairo_stroke(cr);
}

void text_on_card(cairo_t* cr, Point pivot, double angle, double radius, const char* text, double size, Font font,
                  Colour colour) {
    cairo_save(cr);
    // Moving before rotating makes the text turn about its own middle.
    cairo_translate(cr, centre(pivot.x) + radius * std::cos(angle), centre(pivot.y) + radius * std::sin(angle));
    // The extra quarter turn points the top of the text away from the pivot: at angle -pi/2,
    // straight above it, the rotation is 0 and the text upright.
    cairo_rotate(cr, angle + std::numbers::pi / 2);
    centred_text(cr, text, 0, 0, size, font, colour);
    cairo_restore(cr);
}

void draw_window(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgb(cr, 1 / 255.0, 1 / 255.0, 1 / 255.0);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Leaves the path for the caller to fill. The radius is cut to half the shorter side so that the
// arcs cannot overlap: a 20 by 10 box with radius 8 gets 5.
void rounded_box(cairo_t* cr, double x, double y, double width, double height, double radius) {
    double r = std::fmin(radius, std::fmin(width, height) / 2);
    cairo_new_path(cr);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // Clockwise from the upper right corner; Cairo adds the straight sides by joining each arc to
    // the one before.
    cairo_arc(cr, x + width - r, y + r, r, -quarter, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, quarter);
    cairo_arc(cr, x + r, y + height - r, r, quarter, 2 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void fill_box(Canvas& canvas, const Box& box, Colour colour) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // Keeps the edges hard, without blended pixels along them.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    set_colour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_plate(Canvas& canvas, const Box& box) {
    cairo_t* cr = canvas.cr();
    double x = box.x, y = box.y, w = box.width, h = box.height;
    rounded_box(cr, x, y, w, h, 4);
    set_colour(cr, {30, 30, 33});
    cairo_fill(cr);
    cairo_pattern_t* metal = cairo_pattern_create_linear(x, y, x + w * 0.35, y + h);
    add_stop(metal, 0.0, {112, 112, 118});
    add_stop(metal, 0.55, {74, 74, 80});
    add_stop(metal, 1.0, {52, 52, 58});
    // The smaller box leaves a dark border of 1.5 pixels from the fill beneath.
    rounded_box(cr, x + 1.5, y + 1.5, w - 3, h - 3, 3);
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);
}

void text_in_box(cairo_t* cr, const char* text, const Box& box, double size, Font font, Colour colour) {
    cairo_set_font_face(cr, face_of(font));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, text, &ink);
    double room = box.width - 2.0;
    // Ink width grows in proportion to size because metrics are not hinted, so one scaling is
    // enough: ink 100 wide in a box of 52 has room for 50, and size 20 becomes 10. Text that fits
    // keeps its size; height is not considered.
    if (ink.width > room && ink.width > 0) size *= room / ink.width;
    centred_text(cr, text, box.x + box.width / 2.0, box.y + box.height / 2.0, size, font, colour);
}

// ---- the flight display: masks with cut-outs, markings, tapes ---------------

void draw_whole_window(Canvas& canvas) { draw_window(canvas, 0, 0, canvas.width(), canvas.height()); }

void cut_out(Canvas& canvas, const Box& box) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // Clearing sets colour and alpha to zero, so the box becomes transparent whatever was drawn
    // there before.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_nothing(Canvas&) {}

// The outline is stroked twice as wide, clipped to the polygon: its inner half.
void outlined_polygon(cairo_t* cr, std::span<const Vertex> corners, Colour fill, Colour outline, double width) {
    cairo_save(cr);
    cairo_new_path(cr);
    for (const Vertex& v : corners) cairo_line_to(cr, v.x, v.y);
    cairo_close_path(cr);
    // Preserving the path lets the same polygon serve as clip, fill and stroke. The restore at the
    // end lifts the clip.
    cairo_clip_preserve(cr);
    set_colour(cr, fill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2 * width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    set_colour(cr, outline);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fill_rounded_box(cairo_t* cr, double x, double y, double width, double height, double radius,
                      Colour colour) {
    rounded_box(cr, x, y, width, height, radius);
    set_colour(cr, colour);
    cairo_fill(cr);
}

void hatch(cairo_t* cr, const Box& box, double spacing, double width, Colour colour) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    cairo_new_path(cr);
    double bottom = box.y + box.height;
    // The lines rise to the right at 45 degrees, so the first starts one box height to the left to
    // reach the upper left corner. A box at 0, 20 wide and 10 high, with spacing 5 gets lines from
    // -10 to 15, six in all. Spacing has to be positive for the loop to end.
    for (double x = box.x - box.height; x < box.x + box.width; x += spacing) {
        cairo_move_to(cr, x, bottom);
        cairo_line_to(cr, x + box.height, box.y);
    }
    cairo_set_line_width(cr, width);
    set_colour(cr, colour);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void left_aligned_text(cairo_t* cr, const char* text, double x, double y, double size, Font font,
                       Colour colour) {
    aligned_text(cr, text, x, y, size, font, colour, 0.0);
}

void right_aligned_text(cairo_t* cr, const char* text, double x, double y, double size, Font font,
                        Colour colour) {
    aligned_text(cr, text, x, y, size, font, colour, 1.0);
}

// range_value_at is linear in the row: two of its values give the line.
double TapeTravel::row_of(double value) const {
    double at_row_0 = placement::range_value_at(0.0, reading_line, first, second, travel);
    double per_row = placement::range_value_at(1.0, reading_line, first, second, travel) - at_row_0;
    // Solves the line for the row, fractional and not limited to the tape. With 200 at row 0 and
    // -0.5 per row, the value 150 lies at row 100.
    return (value - at_row_0) / per_row;
}

} // namespace art
