#include "standin/render.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "drawing/needle_geometry.h"
#include "drawing/placement.h"
#include "host/conversion.h"
#include "pe/pe_image.h"
#include "standin/element_bounds.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a few allocations of its font matching past exit; they are
// its own, once per process, and not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace standin {

namespace {

constexpr Rgb TRANSPARENT{0, 0, 0};
constexpr Rgb WINDOW{1, 1, 1};

// The widest character advance of a readout, as a part of the font's size.
constexpr double NARROW_ADVANCE = 0.55;

using placement::drawable;

// A surface of the given size, or a RenderError naming what it was for:
// Cairo draws on at most 32767 pixels a side and fails on none.
Surface make_surface(int32_t width, int32_t height, const std::string& what) {
    if (width <= 0 || height <= 0 || width > MAX_SURFACE_SIDE || height > MAX_SURFACE_SIDE)
        throw RenderError(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels; the drawing takes 1 to " + std::to_string(MAX_SURFACE_SIDE) + " a side");
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError(what + ": " + cairo_status_to_string(cairo_surface_status(surface.get())));
    return surface;
}

// An ARGB32 surface of the bitmap's pixels that pass the filter, opaque;
// the others transparent.
template <class Keep> Surface surface_of(const DecodedBitmap& bitmap, const std::string& what, Keep keep) {
    Surface surface = make_surface(bitmap.width, bitmap.height, what);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const Rgb& c = bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x];
            row[x] = keep(c) ? 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b : 0u;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The picture in a night light: every opaque pixel lit as that light shows it.
// Pictures are lit once, where they are drawn from, as their paint is lit: a
// turned or scaled picture's edges blend its lit colours.
Surface lit_picture(cairo_surface_t* day, Light light) {
    if (day == nullptr) return Surface(nullptr, cairo_surface_destroy);
    const int width = cairo_image_surface_get_width(day), height = cairo_image_surface_get_height(day);
    Surface night = make_surface(width, height, "a picture");
    cairo_surface_flush(day);
    const unsigned char* from = cairo_image_surface_get_data(day);
    unsigned char* to = cairo_image_surface_get_data(night.get());
    const int from_stride = cairo_image_surface_get_stride(day), to_stride = cairo_image_surface_get_stride(night.get());
    std::unordered_map<uint32_t, uint32_t> shown; // a picture has few colours, most of them 256 or fewer
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<ptrdiff_t>(y) * from_stride);
        auto* out = reinterpret_cast<uint32_t*>(to + static_cast<ptrdiff_t>(y) * to_stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            if (p >> 24 != 0xFF) { // the pictures' pixels are opaque or transparent
                out[x] = p;
                continue;
            }
            auto [it, added] = shown.try_emplace(p);
            if (added) {
                const Rgb c = lit(Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)}, light);
                it->second = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
            }
            out[x] = it->second;
        }
    }
    cairo_surface_mark_dirty(night.get());
    return night;
}

// What one element is drawn from: the module's pictures in its light.
struct Lighting {
    const Bitmaps& bitmaps;
    Light light;
    cairo_filter_t filter; // for a picture turned or scaled
    StillPictures* still;  // where pictures that lie still are kept, if anywhere
    cairo_surface_t* picture(int32_t id) const { return bitmaps.picture(id, light); }
    cairo_surface_t* drawn_over(int32_t id) const { return bitmaps.drawn_over(id, light); }
};

// Paints the picture with its top-left corner at (x, y), where it exists.
void paint_at(cairo_t* cr, cairo_surface_t* picture, double x, double y, const Lighting& lighting) {
    if (picture == nullptr) return;
    cairo_set_source_surface(cr, picture, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), lighting.filter);
    cairo_paint(cr);
}

// The same for a picture that lies still from frame to frame: from the
// still pictures where they are kept.
void paint_still(cairo_t* cr, cairo_surface_t* picture, double x, double y, const Lighting& lighting) {
    cairo_surface_t* placed =
        lighting.still && picture ? lighting.still->placed(cr, picture, x, y, lighting.filter, false) : nullptr;
    if (placed == nullptr) return paint_at(cr, picture, x, y, lighting);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, placed, 0, 0);
    cairo_paint(cr);
}

// Masks the source with a mask's window, which lies still, its top-left
// corner at (x, y). A mask is filtered as Cairo filters one by default.
void mask_with_window(cairo_t* cr, cairo_surface_t* window, double x, double y, const Lighting& lighting) {
    cairo_surface_t* placed = lighting.still ? lighting.still->placed(cr, window, x, y, CAIRO_FILTER_GOOD, true) : nullptr;
    if (placed == nullptr) return cairo_mask_surface(cr, window, x, y);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, placed, 0, 0);
}

// The whole pixels that the rectangle from (left, top) to (right, bottom)
// covers under the matrix, `margin` pixels wider each way; nothing where
// they lie beyond any picture's reach.
Box transformed(const cairo_matrix_t& matrix, double left, double top, double right, double bottom, double margin) {
    double low_x = INFINITY, high_x = -INFINITY, low_y = INFINITY, high_y = -INFINITY;
    for (double x : {left, right})
        for (double y : {top, bottom}) {
            double u = x, v = y;
            cairo_matrix_transform_point(&matrix, &u, &v);
            low_x = std::min(low_x, u), high_x = std::max(high_x, u), low_y = std::min(low_y, v), high_y = std::max(high_y, v);
        }
    constexpr double FAR = 1 << 24;
    if (!(std::fabs(low_x) < FAR && std::fabs(high_x) < FAR && std::fabs(low_y) < FAR && std::fabs(high_y) < FAR))
        return {0, 0, 0, 0};
    const int32_t x = int32_t(std::floor(low_x - margin)), y = int32_t(std::floor(low_y - margin));
    return {x, y, int32_t(std::ceil(high_x + margin)) - x, int32_t(std::ceil(high_y + margin)) - y};
}
Box transformed(const cairo_matrix_t& matrix, const Box& box) {
    return transformed(matrix, box.x, box.y, double(box.x) + box.width, double(box.y) + box.height, 1.0);
}

// A picture drawn again and again under a transform that changes (a sphere
// turned behind its window), within the area of the target's pixels: in
// cells of PLAIN_CELL pixels, a cell that the picture fills with one colour
// there painted in that colour (nothing where it is transparent), the rest
// drawn from the picture, filtered. The same pixels as drawing it whole; the
// picture filtered only where it is not plain (its ladder, its horizon).
// cr's matrix takes the picture's pixels to the gauge's; `composite` paints
// the source as the element does.
constexpr int32_t PLAIN_CELL = 16;
template <class Composite>
void draw_in_plain_cells(cairo_t* cr, int32_t id, Box area, const Lighting& lighting, Composite composite) {
    cairo_surface_t* picture = lighting.picture(id);
    cairo_matrix_t to_picture;
    cairo_get_matrix(cr, &to_picture);
    // Only where the clip lets it draw.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    const int64_t left = std::max<int64_t>(area.x, int64_t(std::floor(x1)));
    const int64_t top = std::max<int64_t>(area.y, int64_t(std::floor(y1)));
    const int64_t right = std::min<int64_t>(int64_t{area.x} + area.width, int64_t(std::ceil(x2)));
    const int64_t bottom = std::min<int64_t>(int64_t{area.y} + area.height, int64_t(std::ceil(y2)));
    constexpr int64_t MOST_CELLS = 16384;
    if (right <= left || bottom <= top) return;
    const int64_t columns = (right - left + PLAIN_CELL - 1) / PLAIN_CELL, rows = (bottom - top + PLAIN_CELL - 1) / PLAIN_CELL;
    // Bilinear filtering reads the picture's pixels on either side of each
    // point it samples: a pixel further than the cell's corners, no more.
    if (picture == nullptr || lighting.filter != CAIRO_FILTER_BILINEAR ||
        cairo_matrix_invert(&to_picture) != CAIRO_STATUS_SUCCESS || columns * rows > MOST_CELLS) {
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), lighting.filter);
        return composite();
    }
    // Each cell: its colour, or none (drawn from the picture).
    std::vector<std::optional<Rgb>> cells(size_t(columns * rows));
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < columns; ++column) {
            const double x = double(left + column * PLAIN_CELL), y = double(top + row * PLAIN_CELL);
            constexpr double REACH = 1.0; // the filter's, in the picture's pixels (above)
            cells[size_t(row * columns + column)] =
                lighting.bitmaps.one_colour(id, transformed(to_picture, x, y, x + PLAIN_CELL, y + PLAIN_CELL, REACH));
        }
    // The cells of one kind as rectangles: runs along each row of cells.
    auto clip_to_cells = [&](auto&& of_kind) {
        bool any = false;
        cairo_new_path(cr);
        for (int64_t row = 0; row < rows; ++row)
            for (int64_t column = 0; column < columns;) {
                if (!of_kind(cells[size_t(row * columns + column)])) {
                    ++column;
                    continue;
                }
                int64_t end = column;
                while (end < columns && of_kind(cells[size_t(row * columns + end)])) ++end;
                cairo_rectangle(cr, double(left + column * PLAIN_CELL), double(top + row * PLAIN_CELL),
                                double((end - column) * PLAIN_CELL), PLAIN_CELL);
                any = true;
                column = end;
            }
        if (any) cairo_clip(cr);
        return any;
    };
    std::vector<Rgb> colours;
    for (const std::optional<Rgb>& cell : cells)
        if (cell && *cell != TRANSPARENT && std::find(colours.begin(), colours.end(), *cell) == colours.end())
            colours.push_back(*cell);
    for (const Rgb& colour : colours) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        clip_to_cells([&](const std::optional<Rgb>& cell) { return cell && *cell == colour; });
        const Rgb shown = lit(colour, lighting.light);
        cairo_set_source_rgb(cr, shown.r / 255.0, shown.g / 255.0, shown.b / 255.0);
        composite();
        cairo_restore(cr);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (clip_to_cells([](const std::optional<Rgb>& cell) { return !cell; })) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
        cairo_pattern_set_matrix(pattern, &to_picture);
        cairo_pattern_set_filter(pattern, lighting.filter);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        composite();
    }
    cairo_restore(cr);
}


// ---- one function per element kind ----------------------------------------

void draw_static_image(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const ElementHeader& e = *element.record;
    paint_still(cr, lighting.picture(e.bitmap), e.x, e.y, lighting);
}

// The bitmap turned about its pivot, placed at the position, so that its +x
// axis points at the table's angle for the value.
void draw_needle(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const auto& n = *reinterpret_cast<const NeedleElement*>(element.record);
    const ElementHeader& e = n.head.header;
    cairo_surface_t* picture = lighting.picture(e.bitmap);
    if (picture == nullptr || n.table == nullptr) return;
    std::span<const NonlinearityEntry> table(n.table, std::min<uint32_t>(n.table_entries, 16));
    double angle = needle_geometry::angle_of(table, e.x, e.y, element.values[0]);
    if (!std::isfinite(angle)) return;
    cairo_save(cr);
    cairo_translate(cr, e.x + 0.5, e.y + 0.5); // pixel centres
    cairo_rotate(cr, angle);
    if (lighting.still) { // drawn again and again: its box is mostly empty
        cairo_translate(cr, -(e.offset_x + 0.5), -(e.offset_y + 0.5));
        cairo_matrix_t to_device;
        cairo_get_matrix(cr, &to_device);
        const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        draw_in_plain_cells(cr, e.bitmap, transformed(to_device, {0, 0, width, height}), lighting, [&] { cairo_paint(cr); });
        return cairo_restore(cr);
    }
    cairo_set_source_surface(cr, picture, -(e.offset_x + 0.5), -(e.offset_y + 0.5));
    cairo_pattern_set_filter(cairo_get_source(cr), lighting.filter);
    cairo_paint(cr);
    cairo_restore(cr);
}

// One line of text from the box's left edge, centred in its height, clipped.
void draw_string(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const auto& s = *reinterpret_cast<const StringElement*>(element.record);
    const ElementHeader& e = s.head.header;
    if (s.box_width <= 0 || s.box_height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, e.x, e.y, s.box_width, s.box_height);
    cairo_clip(cr);
    cairo_select_font_face(cr, text_font_family().c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    const double size = s.box_height * 0.6;
    cairo_set_font_size(cr, size);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const uint32_t c = s.text_colour; // red in the low byte
    const Colour colour = lit(Colour{(c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c >> 16 & 0xFF) / 255.0}, lighting.light);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    double baseline = e.y + (s.box_height - (font.ascent + font.descent)) / 2.0 + font.ascent;
    // A readout face is narrow: a character no wider than NARROW_ADVANCE of
    // the font's size. A wider face is drawn narrowed to that, from the box's
    // left edge, so that readouts laid out side by side keep apart.
    cairo_text_extents_t digit;
    cairo_text_extents(cr, "0", &digit);
    cairo_translate(cr, e.x, baseline);
    if (digit.x_advance > NARROW_ADVANCE * size) cairo_scale(cr, NARROW_ADVANCE * size / digit.x_advance, 1.0);
    cairo_move_to(cr, 0.0, 0.0);
    std::string text = windows1252_to_utf8(element.text);
    // The segment faces draw a blank of a digit's width as '!', so that a
    // blank and a minus sign take the same place, as in a readout.
    if (text_font_family().starts_with("DSEG")) std::replace(text.begin(), text.end(), ' ', '!');
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

void draw_slider(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const auto& s = *reinterpret_cast<const SliderElement*>(element.record);
    placement::Offset move = placement::slider_offset(s, element.values[0], element.values[1]);
    if (!drawable(move.x) || !drawable(move.y)) return;
    const ElementHeader& e = s.head.header;
    paint_at(cr, lighting.picture(e.bitmap), e.x + move.x, e.y + move.y, lighting);
}

void draw_icon(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const auto& i = *reinterpret_cast<const IconElement*>(element.record);
    double value = element.values[0];
    if (!std::isfinite(value)) return;
    int32_t frame = truncate_to_int32(value);
    if (frame < 0 || static_cast<uint32_t>(frame) >= i.frame_count) return;
    const ElementHeader& e = i.head.header;
    paint_still(cr, lighting.picture(e.bitmap + frame), e.x, e.y, lighting);
}

// The picture moves behind the mask's window; the mask's other non-black
// pixels are drawn over it.
void draw_moving_image(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const auto& m = *reinterpret_cast<const MovingImageElement*>(element.record);
    const ElementHeader& e = m.head.header;
    const DecodedBitmap* picture = lighting.bitmaps.decoded(e.bitmap);
    const DecodedBitmap* mask = lighting.bitmaps.decoded(e.bitmap + 1);
    if (picture == nullptr || mask == nullptr) return;
    if (!std::isfinite(element.values[0]) || !std::isfinite(element.values[1])) return;
    placement::Offset move = placement::moving_image_offset(m, element.values[0], element.values[1],
                                                            {picture->width, picture->height},
                                                            {mask->width, mask->height});
    cairo_surface_t* moved = lighting.picture(e.bitmap);
    if (moved == nullptr) return;
    cairo_matrix_t gauge;
    cairo_get_matrix(cr, &gauge);
    auto masked = [&] {
        cairo_set_matrix(cr, &gauge);
        mask_with_window(cr, lighting.bitmaps.window(e.bitmap + 1), e.x, e.y, lighting);
    };
    const Box* window = lighting.bitmaps.shown_box(e.bitmap + 1);
    if (lighting.still && window) { // a tape's plain ground painted in its colour
        cairo_translate(cr, e.x + move.x, e.y + move.y);
        draw_in_plain_cells(cr, e.bitmap, transformed(gauge, {e.x + window->x, e.y + window->y, window->width, window->height}),
                            lighting, masked);
    } else {
        cairo_set_source_surface(cr, moved, e.x + move.x, e.y + move.y);
        cairo_pattern_set_filter(cairo_get_source(cr), lighting.filter);
        masked();
    }
    cairo_set_matrix(cr, &gauge);
    paint_still(cr, lighting.drawn_over(e.bitmap + 1), e.x, e.y, lighting);
}

// The texture turned about its centre (counter-clockwise for positive
// degrees), shifted along its own axes, centred at position plus offset, and
// seen only through the mask's window.
void draw_sprite(cairo_t* cr, const ElementView& element, const Lighting& lighting) {
    const auto& s = *reinterpret_cast<const SpriteElement*>(element.record);
    const ElementHeader& e = s.head.header;
    const DecodedBitmap* texture = lighting.bitmaps.decoded(e.bitmap);
    if (texture == nullptr || lighting.bitmaps.window(e.bitmap + 1) == nullptr) return;
    placement::SpritePlacement p =
        placement::sprite_placement(s, element.values[0], element.values[1], element.values[2]);
    if (!drawable(p)) return;
    // The texture's placement is fixed in its pattern when it becomes the
    // source; the mask is placed in the gauge's own pixels.
    cairo_matrix_t gauge;
    cairo_get_matrix(cr, &gauge);
    cairo_translate(cr, p.centre_x, p.centre_y);
    cairo_rotate(cr, -std::fmod(p.degrees, 360.0) * std::numbers::pi / 180.0);
    cairo_translate(cr, p.shift_x, p.shift_y);
    cairo_scale(cr, p.scale_x, p.scale_y);
    cairo_translate(cr, -texture->width / 2.0, -texture->height / 2.0);
    auto masked = [&] {
        cairo_set_matrix(cr, &gauge);
        mask_with_window(cr, lighting.bitmaps.window(e.bitmap + 1), e.x, e.y, lighting);
    };
    const Box* window = lighting.bitmaps.shown_box(e.bitmap + 1);
    if (lighting.still && window)
        return draw_in_plain_cells(cr, e.bitmap, transformed(gauge, {e.x + window->x, e.y + window->y, window->width, window->height}),
                                   lighting, masked);
    cairo_set_source_surface(cr, lighting.picture(e.bitmap), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), lighting.filter);
    masked();
}

using DrawKind = void (*)(cairo_t*, const ElementView&, const Lighting&);
constexpr DrawKind draw_kind[] = {draw_static_image, draw_needle, draw_string, draw_slider,
                                  draw_icon,         draw_moving_image, draw_sprite};
static_assert(std::size(draw_kind) == ELEMENT_KIND_COUNT);

bool font_installed(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* found = nullptr;
    bool installed = match != nullptr &&
                     FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                     strcasecmp(reinterpret_cast<const char*>(found), family) == 0;
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return installed;
}

} // namespace

void Bitmaps::add(int32_t id, const DecodedBitmap& bitmap) {
    Entry entry;
    entry.decoded = bitmap;
    entry.shown = shown_pixels(bitmap);
    constexpr int32_t B = FLAT_BLOCK;
    const int32_t columns = (bitmap.width + B - 1) / B, rows = (bitmap.height + B - 1) / B;
    entry.blocks.resize(size_t(columns) * size_t(rows));
    auto pixel = [&](int32_t x, int32_t y) { return bitmap.pixels[size_t(y) * size_t(bitmap.width) + size_t(x)]; };
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            const Rgb first = pixel(column * B, row * B);
            bool plain = true;
            for (int32_t y = row * B; plain && y < std::min(bitmap.height, (row + 1) * B); ++y)
                for (int32_t x = column * B; plain && x < std::min(bitmap.width, (column + 1) * B); ++x)
                    plain = pixel(x, y) == first;
            if (plain) entry.blocks[size_t(row) * size_t(columns) + size_t(column)] = first;
        }
    const std::string what = "picture " + std::to_string(id);
    entry.picture = surface_of(bitmap, what, [](const Rgb& c) { return c != TRANSPARENT; });
    entry.window = surface_of(bitmap, what, [](const Rgb& c) { return c == WINDOW; });
    entry.drawn_over = surface_of(bitmap, what, [](const Rgb& c) { return c != TRANSPARENT && c != WINDOW; });
    entries_.insert_or_assign(id, std::move(entry));
}

bool Bitmaps::load_directory(const std::string& directory) {
    // Closed however the loop ends: a picture too large to draw throws.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (dir == nullptr) return false;
    int loaded = 0;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name.size() < 5 || name.substr(name.size() - 4) != ".bmp") continue;
        std::string stem = name.substr(0, name.size() - 4);
        if (stem.empty() || stem.size() > 9 || stem.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto bytes = read_file(directory + "/" + name);
        auto bitmap = bytes ? decode_bmp(*bytes) : std::nullopt;
        if (!bitmap) continue;
        try {
            add(std::stoi(stem), *bitmap);
        } catch (const RenderError& error) {
            throw RenderError(directory + "/" + name + ": " + error.what());
        }
        ++loaded;
    }
    return loaded > 0;
}

bool Bitmaps::load_module_file(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) return false;
    int loaded = 0;
    try {
        const ::pe::PeImage image(*bytes);
        for (const ::pe::Resource& resource : image.resources()) {
            if (resource.type != ::pe::RESOURCE_TYPE_BITMAP || resource.id > INT32_MAX) continue;
            // A picture whose header lies is said as the reader says it.
            if (const std::string fault = image.bitmap_fault(resource); !fault.empty())
                throw RenderError(path + ": " + fault);
            auto bitmap = decode_bmp(image.bitmap_file(resource.id));
            if (!bitmap)
                throw RenderError(path + ": bitmap " + std::to_string(resource.id) +
                                  ": not an uncompressed 8-bit or 24-bit picture");
            try {
                add(static_cast<int32_t>(resource.id), *bitmap);
            } catch (const RenderError& error) {
                throw RenderError(path + ": " + error.what());
            }
            ++loaded;
        }
    } catch (const ::pe::FileError& error) {
        throw RenderError(path + ": " + error.what());
    }
    return loaded > 0;
}

const DecodedBitmap* Bitmaps::decoded(int32_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second.decoded;
}

const Box* Bitmaps::shown_box(int32_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second.shown;
}

std::optional<Rgb> Bitmaps::one_colour(int32_t id, const Box& area) const {
    auto it = entries_.find(id);
    if (it == entries_.end() || empty(area)) return std::nullopt;
    const Entry& entry = it->second;
    const int32_t width = entry.decoded.width, height = entry.decoded.height;
    const int64_t left = std::max<int64_t>(area.x, 0), top = std::max<int64_t>(area.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{area.x} + area.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t{area.y} + area.height, height);
    if (right <= left || bottom <= top) return TRANSPARENT;
    std::optional<Rgb> colour;
    if (left > area.x || top > area.y || right < int64_t{area.x} + area.width || bottom < int64_t{area.y} + area.height)
        colour = TRANSPARENT; // it reaches past the picture
    const size_t columns = size_t(width + FLAT_BLOCK - 1) / FLAT_BLOCK;
    for (int64_t row = top / FLAT_BLOCK; row <= (bottom - 1) / FLAT_BLOCK; ++row)
        for (int64_t column = left / FLAT_BLOCK; column <= (right - 1) / FLAT_BLOCK; ++column) {
            const std::optional<Rgb>& block = entry.blocks[size_t(row) * columns + size_t(column)];
            if (!block || (colour && *colour != *block)) return std::nullopt;
            colour = block;
        }
    return colour;
}

cairo_surface_t* Bitmaps::in_light(const Surface& day, Surface (&night)[LIGHT_COUNT - 1], Light light) {
    if (light == Light::day) return day.get();
    Surface& made = night[static_cast<int>(light) - 1];
    if (made == nullptr) made = lit_picture(day.get(), light);
    return made.get();
}

cairo_surface_t* Bitmaps::picture(int32_t id, Light light) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : in_light(it->second.picture, it->second.night_picture, light);
}

cairo_surface_t* Bitmaps::window(int32_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.window.get();
}

cairo_surface_t* Bitmaps::drawn_over(int32_t id, Light light) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : in_light(it->second.drawn_over, it->second.night_drawn_over, light);
}

cairo_surface_t* StillPictures::placed(cairo_t* cr, cairo_surface_t* picture, double x, double y,
                                       cairo_filter_t filter, bool alpha_only) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (picture == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    const int32_t width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    cairo_matrix_t transform;
    cairo_get_matrix(cr, &transform);
    auto same = [&](const cairo_matrix_t& m) {
        return m.xx == transform.xx && m.yx == transform.yx && m.xy == transform.xy && m.yy == transform.yy &&
               m.x0 == transform.x0 && m.y0 == transform.y0;
    };
    for (const Placed& p : placed_)
        if (p.picture == picture && p.x == x && p.y == y && p.filter == filter && p.alpha_only == alpha_only &&
            p.width == width && p.height == height && same(p.transform))
            return p.drawn.get();
    if (pixels_left_ == nullptr || int64_t{width} * height > *pixels_left_ || placed_.size() >= MOST_PICTURES)
        return nullptr;
    Surface drawn(cairo_image_surface_create(alpha_only ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, width, height),
                  cairo_surface_destroy);
    if (cairo_surface_status(drawn.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_t* on = cairo_create(drawn.get());
    cairo_set_matrix(on, &transform);
    cairo_set_source_surface(on, picture, x, y);
    cairo_pattern_set_filter(cairo_get_source(on), filter);
    cairo_paint(on);
    cairo_destroy(on);
    cairo_surface_flush(drawn.get());
    pixels_ += int64_t{width} * height;
    *pixels_left_ -= int64_t{width} * height;
    placed_.push_back({picture, x, y, filter, alpha_only, transform, width, height, std::move(drawn)});
    return placed_.back().drawn.get();
}

const std::string& text_font_family() {
    static const std::string family = [] {
        for (const char* candidate : {"Quartz", "DSEG14 Classic", "DejaVu Sans Mono"})
            if (font_installed(candidate)) return std::string(candidate);
        return std::string("monospace");
    }();
    return family;
}

void draw_element(cairo_t* cr, const ElementView& element, const Bitmaps& bitmaps,
                  const RenderOptions& options) {
    if (element.hidden() || element.kind() >= ELEMENT_KIND_COUNT) return;
    cairo_save(cr);
    draw_kind[element.kind()](cr, element, Lighting{bitmaps, light_of(options.night, element.bright()),
                                                    options.quick ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD,
                                                    options.still});
    cairo_restore(cr);
}

Surface render_gauge(const Module& module, const Bitmaps& bitmaps, const RenderOptions& options) {
    const DecodedBitmap* background =
        module.elements().empty() ? nullptr : bitmaps.decoded(module.elements()[0].record->bitmap);
    int32_t width = background ? background->width : 64;
    int32_t height = background ? background->height : 64;
    double scale = std::clamp(options.scale, 0.1, 16.0);
    Surface surface = make_surface(static_cast<int32_t>(std::ceil(width * scale)),
                                   static_cast<int32_t>(std::ceil(height * scale)), "the drawing of " + module.name());
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    for (const ElementView& element : module.elements()) draw_element(cr, element, bitmaps, options);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return surface;
}

std::string windows1252_to_utf8(const std::string& text) {
    // 0x80 to 0x9F; the rest of the upper half is Latin-1.
    static constexpr char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (unsigned char byte : text) {
        char32_t c = byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace standin
