// G-meter: one dial from -6 g at the bottom through 0 at the left to +10 at
// the upper right, red beyond the load limits, and its plain white needle.
#include "art/dial.h"
#include "gauges/engine/Tarvek_Gmeter.h"

namespace art {

namespace {

using namespace g_meter;

// In the open quarter between -6 and +10.
constexpr Legend LEGENDS[] = {{"G", 48.0, 48.0, 26.0, Font::sans_bold, MARKING}};

constexpr const NeedleScale* SCALES[] = {&G};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

// A counterweight behind the pivot as wide as the shaft.
constexpr PlainNeedle WHITE_NEEDLE{.pivot = NEEDLE_PIVOT, .size = NEEDLE_SIZE, .tail_length = 12.0,
                                   .tail_half_width = 3.5, .tip_half_width = 1.2, .disc_radius = 7.0};

constexpr Picture PICTURES[] = {
    {bitmap(BITMAPS, DIAL),   dial_picture<DIAL_FACE>,            ON_PANEL},
    {bitmap(BITMAPS, NEEDLE), plain_needle_picture<WHITE_NEEDLE>, ON_FACE},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_Gmeter>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_Gmeter>() { return DIAL_FACE; }

} // namespace art
