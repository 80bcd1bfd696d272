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
inline constexpr double MAJOR_MARK_STEP = 1.0; // every second one labelled
inline constexpr double MINOR_MARK_STEP = 0.5;
// Red beyond the load limits: above +4 g and below -2 g.
inline constexpr double RED_ARC_ABOVE = 4.0;
inline constexpr double RED_ARC_BELOW = -2.0;

// Negative loads written with a true minus sign (U+2212).
inline constexpr round_gauge::ScaleLabel LABELS[] = {
    {-6.0, "\u22126"}, {-4.0, "\u22124"}, {-2.0, "\u22122"}, {0.0, "0"}, {2.0, "2"},
    {4.0, "4"},       {6.0, "6"},       {8.0, "8"},       {10.0, "10"},
};

// Dial geometry in pixels from the pivot. The needle is shorter than the L/R
// needles, so the marks sit further in than round_gauge's and its tip lies
// on the white part of every mark.
inline constexpr int32_t NEEDLE_TIP_DISTANCE = NEEDLE_SIZE.width - 1 - NEEDLE_PIVOT.x;
inline constexpr int32_t MARK_OUTER_RADIUS = 134;
inline constexpr int32_t MAJOR_MARK_INNER_RADIUS = 105;
inline constexpr int32_t MINOR_MARK_INNER_RADIUS = 113;
inline constexpr int32_t BAND_INNER_RADIUS = 124; // red arcs, under the marks' outer ends
inline constexpr int32_t LABEL_RADIUS = 85;       // centre of a mark's number
static_assert(MINOR_MARK_INNER_RADIUS + 2 <= NEEDLE_TIP_DISTANCE &&
              NEEDLE_TIP_DISTANCE + 2 < BAND_INNER_RADIUS,
              "the needle tip must land on the white part of every mark");

inline constexpr BitmapSpec BITMAPS[] = {
    {DIAL, 342, 338, 8},
    {NEEDLE, NEEDLE_SIZE.width, NEEDLE_SIZE.height, 8},
};

} // namespace g_meter
