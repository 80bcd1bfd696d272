// Constants of the G-meter gauge that its artwork shares.
#pragma once

#include "gauges/engine/dial.h"

namespace g_meter {

using namespace round_gauge;

inline constexpr const ModuleInfo& MODULE = module_manifest[module_id::Tarvek_Gmeter];

inline constexpr int32_t DIAL = 8192;
inline constexpr int32_t NEEDLE = 8448; // plain white, tapered

inline constexpr Point NEEDLE_POSITION{174, 170};
inline constexpr Size NEEDLE_SIZE{130, 23};
inline constexpr Point NEEDLE_PIVOT{13, 11};
inline constexpr int32_t NEEDLE_TIP_DISTANCE = NEEDLE_SIZE.width - 1 - NEEDLE_PIVOT.x;

// Load factor in g: straight down at -6, left at 0, upper right at +10, all
// clockwise. Red beyond the load limits: above +4 g and below -2 g.
inline constexpr NonlinearityEntry G_TABLE[] = {
    {174, 284, -6.0, 0.0},
    {63, 169, 0.0, 0.0},
    {273, 113, 10.0, 0.0},
};
// Every second mark numbered; negative loads with a true minus sign (U+2212).
inline constexpr ScaleLabel G_LABELS[] = {
    {-6.0, "\u22126"}, {-4.0, "\u22124"}, {-2.0, "\u22122"}, {0.0, "0"}, {2.0, "2"},
    {4.0, "4"},       {6.0, "6"},       {8.0, "8"},       {10.0, "10"},
};
inline constexpr ScaleBand G_BANDS[] = {
    {4.0, 10.0, Zone::warning},
    {-6.0, -2.0, Zone::warning},
};

// The needle is shorter than the L/R needles, so the marks sit further in and
// its tip lies on the white part of every mark.
inline constexpr ScaleRings G_RINGS{105, 113, 134, 124, 85};
static_assert(G_RINGS.minor_inner + 2 <= NEEDLE_TIP_DISTANCE && NEEDLE_TIP_DISTANCE + 2 < G_RINGS.band_inner,
              "the needle tip must land on the white part of every mark");

//                            table    bottom top   major minor major top  labels    size  rings    bands
inline constexpr NeedleScale G{G_TABLE, -6.0, 10.0, 1.0,  0.5,  10.0,      G_LABELS, 24.0, G_RINGS, G_BANDS};

inline constexpr BitmapResource BITMAPS[] = {
    dial_bitmap(MODULE, DIAL),
    {NEEDLE, NEEDLE_SIZE.width, NEEDLE_SIZE.height, 8},
};

} // namespace g_meter
