// Propeller torque: one dial 0 to 35 (x100 foot-pounds) with a red line at
// the limit, 35, and the yellow L and white R needles that turn over it.
#include "art/dial.h"
#include "gauges/engine/Tarvek_Torque.h"

namespace art {

namespace {

using namespace torque;

//                           text           dx    dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"FT-LB x100",  0.0,  38.0, 17.0, Font::condensed_bold, MARKING},
    {"PROP TORQUE", 0.0,  64.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&TORQUE};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

constexpr auto PICTURES = dial_and_pairs<DIAL_FACE>(BITMAPS, DIAL, {NEEDLES});

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_Torque>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_Torque>() { return DIAL_FACE; }

} // namespace art
