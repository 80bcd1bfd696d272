// Engine RPM: one dial 0 to 40 (x100 RPM) with a red arc from 35 to 40, and
// the yellow L and white R needles that turn over it.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_EngRPM.h"

namespace art {

namespace {

using namespace eng_rpm;
using namespace round_gauge;

//                                   from  to          step             inner radius             outer radius       width
constexpr MarkRun MAJOR_MARKS{0.0, SCALE_TOP, MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun MINOR_MARKS{0.0, SCALE_TOP, MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale RPM_SCALE{SCALE, NEEDLE_POSITION, MAJOR_MARKS, MINOR_MARKS, LABELS, LABEL_RADIUS, 24.0};

constexpr Band RED_ARC{RED_ARC_FROM, RED_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED};

//                           text       dx    dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"x100",    0.0, -50.0, 17.0, Font::condensed_bold, MARKING},
    {"ENG RPM", 0.0,  58.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&RPM_SCALE};
constexpr ScaleBand BANDS[] = {{&RPM_SCALE, &RED_ARC}};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, BANDS, {}, LEGENDS};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == LEFT_NEEDLE && BITMAPS[2].id == RIGHT_NEEDLE);

} // namespace

constinit const ModuleRecipe eng_rpm_recipe{"Tarvek_EngRPM", PICTURES};

} // namespace art
