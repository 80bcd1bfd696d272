// Points just inside and just outside each side and corner of a box, for the
// tests of mouse areas at their edges.
#pragma once

#include <vector>

#include "host/records.h"

struct Probe {
    int32_t x, y;
    bool inside;
};

inline std::vector<Probe> edges(Box b) {
    const int32_t left = b.x, top = b.y, right = b.x + b.width - 1, bottom = b.y + b.height - 1;
    const int32_t mid_x = b.x + b.width / 2, mid_y = b.y + b.height / 2;
    return {
        {left, mid_y, true},    {left - 1, mid_y, false},    // left side
        {right, mid_y, true},   {right + 1, mid_y, false},   // right side
        {mid_x, top, true},     {mid_x, top - 1, false},     // top
        {mid_x, bottom, true},  {mid_x, bottom + 1, false},  // bottom
        {left, top, true},      {left - 1, top - 1, false},  // corners
        {right, bottom, true},  {right + 1, bottom + 1, false},
        {mid_x, mid_y, true},
    };
}
