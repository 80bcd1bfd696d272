// Where an element draws: the box of gauge pixels that its drawing touches
// for its values now, so that a picture kept between frames is painted again
// only where an element that changed was and is. Each kind by the rule it is
// drawn by (standin/render.cpp), a pixel wider where a picture is turned or
// placed between pixels, so that every pixel its filter reaches lies inside.
#pragma once

#include "drawing/bmp.h"
#include "host/records.h"
#include "standin/render.h"

namespace standin {

// The element's drawn box in gauge pixels; empty (0 x 0) when it draws
// nothing: hidden, a value it cannot draw, a picture it does not have.
Box drawn_bounds(const ElementView& element, const Bitmaps& bitmaps);

// The box of a picture's pixels that are not pure black (empty when none
// is): all that drawing it, or masking with it, can touch.
Box shown_pixels(const DecodedBitmap& picture);

// Boxes of any size; an empty one adds nothing.
Box united(const Box& a, const Box& b);
bool overlap(const Box& a, const Box& b);
inline bool empty(const Box& box) { return box.width <= 0 || box.height <= 0; }

} // namespace standin
