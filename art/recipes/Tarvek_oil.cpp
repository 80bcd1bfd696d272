// Oil pressure and temperature: the PSI x10 scale 0 to 8 on the left with red
// and yellow bands near both ends, the degrees C scale 0 to 120 on the right
// with a yellow band while the oil is cold and a red line at 120, and a yellow
// L and a white R needle for each scale.
#include "art/dial.h"
#include "gauges/engine/Tarvek_oil.h"

namespace art {

namespace {

using namespace oil;

//                           text         dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"OIL",          0.0, -66.0, 20.0, Font::condensed_bold, MARKING},
    {"PSI x10",    -34.0,  92.0, 15.0, Font::condensed_bold, MARKING},
    {"\u00B0C",     26.0,  92.0, 17.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&PRESSURE, &TEMPERATURE};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

constexpr auto PICTURES = dial_and_pairs<DIAL_FACE>(BITMAPS, DIAL, {TEMPERATURE_NEEDLES, PRESSURE_NEEDLES});

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_oil>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_oil>() { return DIAL_FACE; }

} // namespace art
