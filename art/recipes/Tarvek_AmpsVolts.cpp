// Alternator load and bus volts: the ALT LOAD scale 0 to 60 on the left with
// its yellow L and white R needles, the BUS VOLTS scale 0 to 30 on the right,
// an inner ring for the shorter plain white voltage needle. The dial is the
// panel's one 24-bit picture.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"

namespace art {

namespace {

using namespace amps_volts;
using namespace round_gauge;

//                                    from  to           step                    inner radius                     outer radius               width
constexpr MarkRun LOAD_MAJOR   {0.0, LOAD_TOP,    LOAD_MAJOR_MARK_STEP,    MAJOR_MARK_INNER_RADIUS,         MARK_OUTER_RADIUS,         MAJOR_MARK_WIDTH};
constexpr MarkRun LOAD_MINOR   {0.0, LOAD_TOP,    LOAD_MINOR_MARK_STEP,    MINOR_MARK_INNER_RADIUS,         MARK_OUTER_RADIUS,         MINOR_MARK_WIDTH};
constexpr MarkRun VOLTAGE_MAJOR{0.0, VOLTAGE_TOP, VOLTAGE_MAJOR_MARK_STEP, VOLTAGE_MAJOR_MARK_INNER_RADIUS, VOLTAGE_MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun VOLTAGE_MINOR{0.0, VOLTAGE_TOP, VOLTAGE_MINOR_MARK_STEP, VOLTAGE_MINOR_MARK_INNER_RADIUS, VOLTAGE_MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale LOAD{LOAD_SCALE, NEEDLE_POSITION, LOAD_MAJOR, LOAD_MINOR, LOAD_LABELS, LABEL_RADIUS, 22.0};
constexpr Scale VOLTAGE{VOLTAGE_SCALE, NEEDLE_POSITION, VOLTAGE_MAJOR, VOLTAGE_MINOR, VOLTAGE_LABELS, VOLTAGE_LABEL_RADIUS, 20.0};

//                           text      dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"ALT",     -40.0, -30.0, 16.0, Font::condensed_bold, MARKING},
    {"LOAD",    -40.0, -12.0, 16.0, Font::condensed_bold, MARKING},
    {"BUS",      38.0, -30.0, 16.0, Font::condensed_bold, MARKING},
    {"VOLTS",    38.0, -12.0, 16.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&LOAD, &VOLTAGE};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, {}, {}, LEGENDS};

// A short tail behind the pivot and a straight taper whose blunt tip fills
// the bitmap's last column.
constexpr double VOLTAGE_TIP = VOLTAGE_NEEDLE_TIP_DISTANCE + 0.5;
constexpr NeedleStation PLAIN_OUTLINE[] = {{-9.0, 2.0}, {0.0, 3.5}, {VOLTAGE_TIP, 1.0}};
static_assert(VOLTAGE_NEEDLE_PIVOT.x + 0.5 + VOLTAGE_TIP == VOLTAGE_NEEDLE_SIZE.width);

void draw_plain_needle(Canvas& canvas) {
    draw_needle(canvas, {VOLTAGE_NEEDLE_PIVOT, PLAIN_OUTLINE, 6.0, ENGINE2_WHITE, nullptr, 0.0, 0.0});
}

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
    {BITMAPS[3], draw_plain_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[0].bits_per_pixel == 24 && BITMAPS[1].id == LEFT_LOAD_NEEDLE &&
              BITMAPS[2].id == RIGHT_LOAD_NEEDLE && BITMAPS[3].id == VOLTAGE_NEEDLE);

} // namespace

constinit const ModuleRecipe amps_volts_recipe{"Tarvek_AmpsVolts", PICTURES};

} // namespace art
