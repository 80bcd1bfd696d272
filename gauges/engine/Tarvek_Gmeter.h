// Constants of the G-meter gauge that its artwork shares.
#pragma once

#include "framework/bitmap_spec.h"
#include "gauges/engine/round_gauge.h"

namespace g_meter {

inline constexpr int32_t DIAL = 8192;
inline constexpr int32_t NEEDLE = 8448; // plain white, tapered

inline constexpr Point NEEDLE_POSITION{174, 170};
inline constexpr Size NEEDLE_SIZE{130, 23};
inline constexpr Point NEEDLE_PIVOT{13, 11};

// Load factor in g: straight down at -6, left at 0, upper right at +10, all
// clockwise.
inline constexpr NonlinearityEntry SCALE[] = {
    {174, 284, -6.0, 0.0},
    {63, 169, 0.0, 0.0},
    {273, 113, 10.0, 0.0},
};
inline constexpr double SCALE_BOTTOM = -6.0;
inline constexpr double SCALE_TOP = 10.0;

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {NEEDLE, NEEDLE_SIZE.width, NEEDLE_SIZE.height, 8},
};

} // namespace g_meter
