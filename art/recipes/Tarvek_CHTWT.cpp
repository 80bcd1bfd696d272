// Cylinder-head and coolant temperatures: the CHT scale 0 to 30 on the left and
// the WT scale 0 to 12 on the right (both x10 degrees C), each with a red arc
// at its top end, and a yellow L and a white R needle for each scale.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_CHTWT.h"

namespace art {

namespace {

using namespace cht_wt;
using namespace round_gauge;

//                                 from  to          step                     inner radius             outer radius       width
constexpr MarkRun CHT_MAJOR{0.0, CHT_TOP, CHT_MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun CHT_MINOR{0.0, CHT_TOP, CHT_MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};
constexpr MarkRun COOLANT_MAJOR{0.0, COOLANT_TOP, COOLANT_MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun COOLANT_MINOR{0.0, COOLANT_TOP, COOLANT_MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale CHT{CHT_SCALE, NEEDLE_POSITION, CHT_MAJOR, CHT_MINOR, CHT_LABELS, LABEL_RADIUS, 22.0};
constexpr Scale COOLANT{COOLANT_SCALE, NEEDLE_POSITION, COOLANT_MAJOR, COOLANT_MINOR, COOLANT_LABELS, LABEL_RADIUS, 22.0};

constexpr Band CHT_RED_ARC{CHT_RED_ARC_FROM, CHT_RED_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED};
constexpr Band COOLANT_RED_ARC{COOLANT_RED_ARC_FROM, COOLANT_RED_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED};

//                           text              dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"\u00B0C x10",   0.0, -58.0, 17.0, Font::condensed_bold, MARKING},
    {"CHT",         -46.0, -22.0, 19.0, Font::condensed_bold, MARKING},
    {"WT",           46.0, -22.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&CHT, &COOLANT};
constexpr ScaleBand BANDS[] = {{&CHT, &CHT_RED_ARC}, {&COOLANT, &COOLANT_RED_ARC}};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, BANDS, {}, LEGENDS};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
    {BITMAPS[3], draw_left_needle,  ON_FACE},
    {BITMAPS[4], draw_right_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == LEFT_COOLANT_NEEDLE &&
              BITMAPS[2].id == RIGHT_COOLANT_NEEDLE && BITMAPS[3].id == LEFT_CHT_NEEDLE &&
              BITMAPS[4].id == RIGHT_CHT_NEEDLE);

} // namespace

constinit const ModuleRecipe cht_wt_recipe{"Tarvek_CHTWT", PICTURES};

} // namespace art
