// Turbo boost: one dial 0 to 10 (x10 percent) and the yellow L and white R
// needles that turn over it.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_Boost.h"

namespace art {

namespace {

using namespace boost;
using namespace round_gauge;

//                                   from  to          step             inner radius             outer radius       width
constexpr MarkRun MAJOR_MARKS{0.0, SCALE_TOP, MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun MINOR_MARKS{0.0, SCALE_TOP, MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale BOOST_SCALE{SCALE, NEEDLE_POSITION, MAJOR_MARKS, MINOR_MARKS, LABELS, LABEL_RADIUS, 24.0};

//                              text           dx    dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"x10",         0.0, -56.0, 17.0, Font::condensed_bold, MARKING},
    {"%",           0.0, -35.0, 19.0, Font::condensed_bold, MARKING},
    {"TURBO BOOST", 0.0,  82.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&BOOST_SCALE};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, {}, {}, LEGENDS};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == LEFT_NEEDLE && BITMAPS[2].id == RIGHT_NEEDLE);

} // namespace

constinit const ModuleRecipe boost_recipe{"Tarvek_Boost", PICTURES};

} // namespace art
