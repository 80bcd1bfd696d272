// Manifold pressure and exhaust gas temperature: the INHG scale 0 to 10 on the
// left, the x100 degrees C scale 0 to 6 on the right with a red line at its
// end (650), and a yellow L and a white R needle for each scale.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_EGTSUC.h"

namespace art {

namespace {

using namespace egt_suc;
using namespace round_gauge;

//                                     from  to                      step                      inner radius             outer radius       width
constexpr MarkRun MANIFOLD_MAJOR{0.0, MANIFOLD_TOP,           MANIFOLD_MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun MANIFOLD_MINOR{0.0, MANIFOLD_TOP,           MANIFOLD_MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};
constexpr MarkRun EXHAUST_MAJOR {0.0, EXHAUST_MAJOR_MARK_TOP, EXHAUST_MAJOR_MARK_STEP,  MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun EXHAUST_MINOR {0.0, EXHAUST_TOP,            EXHAUST_MINOR_MARK_STEP,  MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale MANIFOLD{MANIFOLD_SCALE, NEEDLE_POSITION, MANIFOLD_MAJOR, MANIFOLD_MINOR, MANIFOLD_LABELS, LABEL_RADIUS, 22.0};
constexpr Scale EXHAUST{EXHAUST_SCALE, NEEDLE_POSITION, EXHAUST_MAJOR, EXHAUST_MINOR, EXHAUST_LABELS, LABEL_RADIUS, 22.0};

// The red line reaches past the marks' outer ends; the needle tip stays on white below it.
constexpr SingleMark EXHAUST_RED_LINE{EXHAUST_RED_MARK, BAND_INNER_RADIUS, FACE_RADIUS - 3, 5.0, WARNING_RED};

//                           text         dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"MAN PR",     -44.0, -22.0, 17.0, Font::condensed_bold, MARKING},
    {"INHG",       -44.0,   2.0, 15.0, Font::condensed_bold, MARKING},
    {"EGT",         46.0, -22.0, 17.0, Font::condensed_bold, MARKING},
    {"\u00B0C x100", 46.0,  2.0, 15.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&MANIFOLD, &EXHAUST};
constexpr ScaleLine LINES[] = {{&EXHAUST, &EXHAUST_RED_LINE}};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, {}, LINES, LEGENDS};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
    {BITMAPS[3], draw_left_needle,  ON_FACE},
    {BITMAPS[4], draw_right_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == LEFT_EXHAUST_NEEDLE &&
              BITMAPS[2].id == RIGHT_EXHAUST_NEEDLE && BITMAPS[3].id == LEFT_MANIFOLD_NEEDLE &&
              BITMAPS[4].id == RIGHT_MANIFOLD_NEEDLE);

} // namespace

constinit const ModuleRecipe egt_suc_recipe{"Tarvek_EGTSUC", PICTURES};

} // namespace art
