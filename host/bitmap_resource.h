// A bitmap resource as a gauge names it: number, size and depth. The artwork
// generator draws one file per entry; the tests check the deliverables' copies.
#pragma once

#include <cstdint>

struct BitmapResource {
    int32_t id;
    int32_t width;
    int32_t height;
    int32_t bits_per_pixel; // 8 (palette) or 24
};
