// Propeller RPM: one dial 0 to 20 (x100 RPM) with a red arc from 19 to 20,
// and the yellow L and white R needles that turn over it.
#include "art/dial.h"
#include "gauges/engine/Tarvek_PropRPM.h"

namespace art {

namespace {

using namespace prop_rpm;

//                           text        dx    dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"x100",     0.0,  38.0, 17.0, Font::condensed_bold, MARKING},
    {"PROP RPM", 0.0,  64.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&RPM};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

constexpr auto PICTURES = dial_and_pairs<DIAL_FACE>(BITMAPS, DIAL, {NEEDLES});

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_PropRPM>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_PropRPM>() { return DIAL_FACE; }

} // namespace art
