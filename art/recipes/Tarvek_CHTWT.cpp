// Cylinder-head and coolant temperatures: the CHT scale 0 to 30 on the left and
// the WT scale 0 to 12 on the right (both x10 degrees C), each with a red arc
// at its top end, and a yellow L and a white R needle for each scale.
#include "art/dial.h"
#include "gauges/engine/Tarvek_CHTWT.h"

namespace art {

namespace {

using namespace cht_wt;

//                           text              dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"\u00B0C x10",   0.0, -104.0, 16.0, Font::condensed_bold, MARKING},
    {"CHT",         -26.0,  104.0, 16.0, Font::condensed_bold, MARKING},
    {"WT",           26.0,  104.0, 16.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&CHT, &COOLANT};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

constexpr auto PICTURES = dial_and_pairs<DIAL_FACE>(BITMAPS, DIAL, {COOLANT_NEEDLES, CHT_NEEDLES});

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_CHTWT>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_CHTWT>() { return DIAL_FACE; }

} // namespace art
