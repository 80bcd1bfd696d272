// Manifold pressure and exhaust gas temperature: the INHG x10 scale 0 to 10 on the
// left, the x100 degrees C scale 0 to 6 on the right with a red line at its
// end (650), and a yellow L and a white R needle for each scale.
#include "art/dial.h"
#include "gauges/engine/Tarvek_EGTSUC.h"

namespace art {

namespace {

using namespace egt_suc;

//                           text           dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"MAN PR",       -38.0, -104.0, 14.0, Font::condensed_bold, MARKING},
    {"EGT",           28.0, -104.0, 14.0, Font::condensed_bold, MARKING},
    {"INHG",         -54.0,  106.0, 14.0, Font::condensed_bold, MARKING},
    {"x10",          -54.0,  121.0, 14.0, Font::condensed_bold, MARKING}, // the numbers count tens of inches
    {"\u00B0C x100",  14.0,  106.0, 14.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&MANIFOLD, &EXHAUST};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

constexpr auto PICTURES = dial_and_pairs<DIAL_FACE>(BITMAPS, DIAL, {EXHAUST_NEEDLES, MANIFOLD_NEEDLES});

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_EGTSUC>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_EGTSUC>() { return DIAL_FACE; }

} // namespace art
