// What the instruments of the flight display share with their artwork: the
// window they show through, rows 83 to 367 of every instrument, and the
// pictures that move behind it.
#pragma once

#include "host/bitmap_resource.h"
#include "host/records.h"

namespace screen {

// The window's top row and height in gauge pixels.
inline constexpr int32_t WINDOW_TOP = 83;
inline constexpr int32_t WINDOW_ROWS = 285;
static_assert(WINDOW_TOP + WINDOW_ROWS - 1 == 367);

// Where a tape is read: the middle of the window's middle row, in the
// window's own coordinates (a pixel's top edge is a whole number), so gauge
// row 225.5.
inline constexpr double CENTRE_LINE = WINDOW_ROWS / 2.0;

// An 8-bit picture of the given number and size.
constexpr BitmapResource picture(int32_t id, Size size) { return {id, size.width, size.height, 8}; }

// A moving image: its picture, and its mask at the next number, placed at the
// position; the picture's top edge lies on the window's top at the y range's
// first value, its bottom edge on the window's bottom at the second. The x
// range is (0, 0): the picture never moves sideways.
struct MovingPicture {
    int32_t bitmap;
    Point position;
    Size picture;
    Size window; // the mask
    double first, second;

    // How far the picture moves along y from the first value to the second.
    constexpr double travel() const { return window.height - picture.height; }
    constexpr BitmapResource picture_bitmap() const { return screen::picture(bitmap, picture); }
    constexpr BitmapResource mask_bitmap() const { return screen::picture(bitmap + 1, window); }
};

// The window of a mask as a box in the mask's own pixels.
constexpr Box whole(Size mask) { return {0, 0, mask.width, mask.height}; }

// The 3 x 3 blank frame of an icon that shows nothing.
inline constexpr Size BLANK_FRAME{3, 3};

} // namespace screen
