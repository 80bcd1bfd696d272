// G-meter: one dial from -6 g at the bottom through 0 at the left to +10 at
// the upper right, red beyond the load limits, and its plain white needle.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_Gmeter.h"

namespace art {

namespace {

using namespace g_meter;

//                                   from          to         step             inner radius             outer radius       width
constexpr MarkRun MAJOR_MARKS{SCALE_BOTTOM, SCALE_TOP, MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, round_gauge::MAJOR_MARK_WIDTH};
constexpr MarkRun MINOR_MARKS{SCALE_BOTTOM, SCALE_TOP, MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, round_gauge::MINOR_MARK_WIDTH};

constexpr Scale G_SCALE{SCALE, NEEDLE_POSITION, MAJOR_MARKS, MINOR_MARKS, LABELS, LABEL_RADIUS, 24.0};

//                            from           to             inner radius       outer radius       colour
constexpr Band RED_ARCS[] = {
    {RED_ARC_ABOVE, SCALE_TOP,     BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED},
    {SCALE_BOTTOM,  RED_ARC_BELOW, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED},
};

// In the open quarter between -6 and +10.
constexpr Legend LEGENDS[] = {{"G", 48.0, 48.0, 26.0, Font::sans_bold, MARKING}};

constexpr const Scale* SCALES[] = {&G_SCALE};
constexpr ScaleBand BANDS[] = {{&G_SCALE, &RED_ARCS[0]}, {&G_SCALE, &RED_ARCS[1]}};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, BANDS, {}, LEGENDS};

// A counterweight behind the pivot, then a steady taper to a blunt tip that
// fills the bitmap's last column.
constexpr double TIP = NEEDLE_TIP_DISTANCE + 0.5;
constexpr NeedleStation PLAIN_OUTLINE[] = {{-12.0, 3.5}, {0.0, 3.5}, {TIP, 1.2}};
static_assert(NEEDLE_PIVOT.x + 0.5 + TIP == NEEDLE_SIZE.width);

void draw_plain_needle(Canvas& canvas) {
    draw_needle(canvas, {NEEDLE_PIVOT, PLAIN_OUTLINE, 7.0, ENGINE2_WHITE, nullptr, 0.0, 0.0});
}

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_plain_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == NEEDLE);

} // namespace

constinit const ModuleRecipe g_meter_recipe{"Tarvek_Gmeter", PICTURES};

} // namespace art
