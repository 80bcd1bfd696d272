/*
 * Turns an element's record and current values into the box of pixels it may change. drawn_bounds
 * picks a routine by the element's kind; that routine works out where the picture or text lies,
 * and most go through picture_at, which narrows a picture to its shown part, and then pixels_of,
 * which rounds to whole pixels. Anything that cannot be drawn comes out as NOTHING, which united
 * and overlap treat as no area. The values are read as they stand, so they must be updated first.
 */
#include "standin/element_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "drawing/needle_geometry.h"
#include "drawing/placement.h"
#include "host/conversion.h"

namespace standin {

namespace {

constexpr Box NOTHING{0, 0, 0, 0};

// The whole pixels that the area from (left, top) to (right, bottom)
// touches, `margin` pixels wider each way; nothing for an area that is not
// finite or lies beyond the gauge's reach.
Box pixels_of(double left, double top, double right, double bottom, int32_t margin) {
    // Keeps the conversions to int32_t below, and the sums with the margin, well inside range.
    constexpr double REACH = 1 << 24;
    // Written as a negated test so that a NaN edge, for which each comparison is false, is refused
    // too.
    if (!(left <= right && top <= bottom) || !std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
        !std::isfinite(bottom) || std::fabs(left) > REACH || std::fabs(right) > REACH || std::fabs(top) > REACH ||
        std::fabs(bottom) > REACH)
        return NOTHING;
    // Rounds outwards: edges 2.3 and 5.1 with margin 1 give x = 1 and width 6 + 1 - 1 = 6, pixels
    // 1 to 6.
    const int32_t x = int32_t(std::floor(left)) - margin, y = int32_t(std::floor(top)) - margin;
    return {x, y, int32_t(std::ceil(right)) + margin - x, int32_t(std::ceil(bottom)) + margin - y};
}

// A picture of the module's placed with its top-left corner at (x, y): the
// part of it that is not transparent.
Box picture_at(const Bitmaps& bitmaps, int32_t id, double x, double y, int32_t margin) {
    const Box* shown = bitmaps.shown_box(id);
    if (shown == nullptr || empty(*shown)) return NOTHING;
    return pixels_of(x + shown->x, y + shown->y, x + shown->x + shown->width, y + shown->y + shown->height, margin);
}

Box static_image_bounds(const ElementView& element, const Bitmaps& bitmaps) {
    const ElementHeader& e = *element.record;
    return picture_at(bitmaps, e.bitmap, e.x, e.y, 0);
}

// The needle's picture turned about its pivot: the box of its four corners.
Box needle_bounds(const ElementView& element, const Bitmaps& bitmaps) {
    const auto& n = *reinterpret_cast<const NeedleElement*>(element.record);
    const ElementHeader& e = n.head.header;
    const Box* picture = bitmaps.shown_box(e.bitmap);
    if (picture == nullptr || empty(*picture) || n.table == nullptr) return NOTHING;
    // At most 16 entries are read, whatever count the record gives.
    std::span<const NonlinearityEntry> table(n.table, std::min<uint32_t>(n.table_entries, 16));
    const double angle = needle_geometry::angle_of(table, e.x, e.y, element.values[0]);
    if (!std::isfinite(angle)) return NOTHING;
    const double c = std::cos(angle), s = std::sin(angle);
    // Starts inside out, so the first corner sets all four edges.
    double left = std::numeric_limits<double>::infinity(), right = -left, top = left, bottom = -left;
    for (double u : {double(picture->x), double(picture->x) + picture->width})
        for (double v : {double(picture->y), double(picture->y) + picture->height}) {
            // Measured from the centre of the pivot pixel, which lands on the centre of the gauge
            // pixel (e.x, e.y). At angle 0, with e.x = 100 and offset_x = 10, a corner at u = 10
            // gives du = -0.5 and x = 100.
            const double du = u - (e.offset_x + 0.5), dv = v - (e.offset_y + 0.5);
            const double x = e.x + 0.5 + c * du - s * dv, y = e.y + 0.5 + s * du + c * dv;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return pixels_of(left, top, right, bottom, 1);
}

// The text's box: its drawing is clipped to it.
Box string_bounds(const ElementView& element, const Bitmaps&) {
    const auto& s = *reinterpret_cast<const StringElement*>(element.record);
    const ElementHeader& e = s.head.header;
    if (s.box_width <= 0 || s.box_height <= 0) return NOTHING;
    return pixels_of(e.x, e.y, double(e.x) + s.box_width, double(e.y) + s.box_height, 0);
}

Box slider_bounds(const ElementView& element, const Bitmaps& bitmaps) {
    const auto& s = *reinterpret_cast<const SliderElement*>(element.record);
    placement::Offset move = placement::slider_offset(s, element.values[0], element.values[1]);
    // Tested before the offsets are added to the position.
    if (!placement::drawable(move.x) || !placement::drawable(move.y)) return NOTHING;
    const ElementHeader& e = s.head.header;
    return picture_at(bitmaps, e.bitmap, e.x + move.x, e.y + move.y, 1);
}

Box icon_bounds(const ElementView& element, const Bitmaps& bitmaps) {
    const auto& i = *reinterpret_cast<const IconElement*>(element.record);
    const double value = element.values[0];
    if (!std::isfinite(value)) return NOTHING;
    const int32_t frame = truncate_to_int32(value);
    // The sign is tested first, since a negative frame would turn into a huge unsigned number.
    if (frame < 0 || static_cast<uint32_t>(frame) >= i.frame_count) return NOTHING;
    const ElementHeader& e = i.head.header;
    // The frames are pictures with consecutive ids, starting at the element's own.
    return picture_at(bitmaps, e.bitmap + frame, e.x, e.y, 0);
}

// A moving image and a sprite show only through their mask, which lies
// still: its box, whatever the values.
Box masked_bounds(const ElementView& element, const Bitmaps& bitmaps) {
    const ElementHeader& e = *element.record;
    // The mask has the next id, but without the picture itself nothing is drawn.
    if (bitmaps.decoded(e.bitmap) == nullptr) return NOTHING;
    return picture_at(bitmaps, e.bitmap + 1, e.x, e.y, 1);
}

using BoundsOfKind = Box (*)(const ElementView&, const Bitmaps&);
// Indexed by element kind, so the order must follow the kind numbers; the assertion below checks
// only the count.
constexpr BoundsOfKind bounds_of_kind[] = {static_image_bounds, needle_bounds, string_bounds,  slider_bounds,
                                           icon_bounds,         masked_bounds, masked_bounds};
static_assert(std::size(bounds_of_kind) == ELEMENT_KIND_COUNT);

} // namespace

// Right and bottom are the last lit pixels, hence the + 1: lit columns 3 to 7 give width 5. A
// right still at -1 means that no lit pixel was found.
Box shown_pixels(const DecodedBitmap& picture) {
    int32_t left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] != Rgb{0, 0, 0}) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? NOTHING : Box{left, top, right - left + 1, bottom - top + 1};
}

Box drawn_bounds(const ElementView& element, const Bitmaps& bitmaps) {
    // The kind is checked here because it indexes the table next.
    if (element.hidden() || element.kind() >= ELEMENT_KIND_COUNT) return NOTHING;
    return bounds_of_kind[element.kind()](element, bitmaps);
}

// An empty box is dropped whatever its position, so it cannot stretch the result towards its
// corner. The edges are summed in 64 bits, and a width or height too large for int32_t is held at
// INT32_MAX.
Box united(const Box& a, const Box& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    const int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int64_t right = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t bottom = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    return {int32_t(left), int32_t(top), int32_t(std::min<int64_t>(right - left, INT32_MAX)),
            int32_t(std::min<int64_t>(bottom - top, INT32_MAX))};
}

// Right and bottom edges are exclusive: boxes at x = 0 and x = 4, both 4 wide, touch but do not
// overlap, as 4 < 0 + 4 is false.
bool overlap(const Box& a, const Box& b) {
    return !empty(a) && !empty(b) && int64_t{a.x} < int64_t{b.x} + b.width && int64_t{b.x} < int64_t{a.x} + a.width &&
           int64_t{a.y} < int64_t{b.y} + b.height && int64_t{b.y} < int64_t{a.y} + a.height;
}

} // namespace standin
