// Turbo boost: one dial 0 to 10 (x10 percent) and the yellow L and white R
// needles that turn over it.
#include "art/dial.h"
#include "gauges/engine/Tarvek_Boost.h"

namespace art {

namespace {

using namespace boost;

//                           text           dx    dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"% x10",       0.0,  40.0, 17.0, Font::condensed_bold, MARKING},
    {"TURBO BOOST", 0.0,  80.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&BOOST};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

constexpr auto PICTURES = dial_and_pairs<DIAL_FACE>(BITMAPS, DIAL, {NEEDLES});

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_Boost>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_Boost>() { return DIAL_FACE; }

} // namespace art
