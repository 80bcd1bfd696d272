// Alternator load and bus volts: the ALT LOAD scale 0 to 60 on the left with
// its yellow L and white R needles, the BUS VOLTS scale 0 to 30 on the right,
// an inner ring for the shorter plain white voltage needle. The dial is the
// panel's one 24-bit picture.
#include "art/dial.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"

namespace art {

namespace {

using namespace amps_volts;

//                           text      dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"ALT",      -2.0, -86.0, 15.0, Font::condensed_bold, MARKING},
    {"LOAD",     -2.0, -69.0, 15.0, Font::condensed_bold, MARKING},
    {"BUS",      50.0, -86.0, 15.0, Font::condensed_bold, MARKING},
    {"VOLTS",    50.0, -69.0, 15.0, Font::condensed_bold, MARKING},
};

constexpr const NeedleScale* SCALES[] = {&LOAD, &VOLTAGE};
constexpr Dial DIAL_FACE{NEEDLE_POSITION, SCALES, LEGENDS};

// A short, slim tail behind the pivot.
constexpr PlainNeedle VOLTAGE_POINTER{.pivot = VOLTAGE_NEEDLE_PIVOT, .size = VOLTAGE_NEEDLE_SIZE, .tail_length = 9.0,
                                      .tail_half_width = 2.0, .tip_half_width = 1.0, .disc_radius = 6.0};

constexpr Picture PICTURES[] = {
    {bitmap(BITMAPS, DIAL),               dial_picture<DIAL_FACE>,               ON_PANEL},
    {bitmap(BITMAPS, LOAD_NEEDLES.left),  draw_left_needle,                      ON_FACE},
    {bitmap(BITMAPS, LOAD_NEEDLES.right), draw_right_needle,                     ON_FACE},
    {bitmap(BITMAPS, VOLTAGE_NEEDLE),     plain_needle_picture<VOLTAGE_POINTER>, ON_FACE},
};

} // namespace

template <> std::span<const Picture> pictures_of<module_id::Tarvek_AmpsVolts>() { return PICTURES; }
template <> const Dial& dial_of<module_id::Tarvek_AmpsVolts>() { return DIAL_FACE; }

} // namespace art
