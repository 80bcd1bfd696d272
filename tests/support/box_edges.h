// Probing a mouse area at its edges: points just inside and just outside
// each side and corner of a box, and which of a gauge's boxes hold a point.
#pragma once

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "host/records.h"

namespace box_edges {

struct Probe {
    int32_t x, y;
    bool inside;
};

inline bool contains(const Box& b, int32_t x, int32_t y) {
    return int64_t{x} >= b.x && int64_t{x} < int64_t{b.x} + b.width && int64_t{y} >= b.y &&
           int64_t{y} < int64_t{b.y} + b.height;
}

inline std::vector<Probe> edges(const Box& b) {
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

// The rows of a table of areas (each with a .box) whose box holds the point.
template <class Areas> auto holding(const Areas& areas, int32_t x, int32_t y) {
    std::vector<const std::remove_cvref_t<decltype(*std::begin(areas))>*> found;
    for (const auto& area : areas)
        if (contains(area.box, x, y)) found.push_back(&area);
    return found;
}

} // namespace box_edges
