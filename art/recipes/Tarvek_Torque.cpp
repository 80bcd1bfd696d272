// Propeller torque: one dial 0 to 35 (x100 foot-pounds) with a red line at
// the limit, 35, and the yellow L and white R needles that turn over it.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_Torque.h"

namespace art {

namespace {

using namespace torque;
using namespace round_gauge;

//                                   from  to          step             inner radius             outer radius       width
constexpr MarkRun MAJOR_MARKS{0.0, SCALE_TOP, MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun MINOR_MARKS{0.0, SCALE_TOP, MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale TORQUE_SCALE{SCALE, NEEDLE_POSITION, MAJOR_MARKS, MINOR_MARKS, LABELS, LABEL_RADIUS, 24.0};

// Over the outer end of the limit's white mark and out towards the bezel;
// the white part below it stays where the needle tip lands.
constexpr SingleMark RED_LINE{RED_MARK, BAND_INNER_RADIUS, FACE_RADIUS - 2, 7.0, WARNING_RED};

//                              text           dx    dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"x100",        0.0, -56.0, 17.0, Font::condensed_bold, MARKING},
    {"FT-LB",       0.0, -36.0, 17.0, Font::condensed_bold, MARKING},
    {"PROP TORQUE", 0.0,  66.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&TORQUE_SCALE};
constexpr ScaleLine LINES[] = {{&TORQUE_SCALE, &RED_LINE}};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, {}, LINES, LEGENDS};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == LEFT_NEEDLE && BITMAPS[2].id == RIGHT_NEEDLE);

} // namespace

constinit const ModuleRecipe torque_recipe{"Tarvek_Torque", PICTURES};

} // namespace art
