// Oil pressure and temperature: the PSI x10 scale 0 to 8 on the left with red
// and yellow bands near both ends, the degrees C scale 0 to 120 on the right
// with a yellow band while the oil is cold and a red line at 120, and a yellow
// L and a white R needle for each scale.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_oil.h"

namespace art {

namespace {

using namespace oil;
using namespace round_gauge;

//                                     from  to               step                         inner radius             outer radius       width
constexpr MarkRun PRESSURE_MAJOR{0.0, PRESSURE_TOP, PRESSURE_MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun PRESSURE_MINOR{0.0, PRESSURE_TOP, PRESSURE_MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};
constexpr MarkRun TEMPERATURE_MAJOR{0.0, TEMPERATURE_TOP, TEMPERATURE_MAJOR_MARK_STEP, MAJOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MAJOR_MARK_WIDTH};
constexpr MarkRun TEMPERATURE_MINOR{0.0, TEMPERATURE_TOP, TEMPERATURE_MINOR_MARK_STEP, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS, MINOR_MARK_WIDTH};

constexpr Scale PRESSURE{PRESSURE_SCALE, NEEDLE_POSITION, PRESSURE_MAJOR, PRESSURE_MINOR, PRESSURE_LABELS, LABEL_RADIUS, 22.0};
constexpr Scale TEMPERATURE{TEMPERATURE_SCALE, NEEDLE_POSITION, TEMPERATURE_MAJOR, TEMPERATURE_MINOR, TEMPERATURE_LABELS, LABEL_RADIUS, 20.0};

constexpr Colour CAUTION_YELLOW{242, 196, 24};

//                                  from                         to                         inner radius       outer radius       colour
constexpr Band PRESSURE_BANDS[] = {
    {0.0,                       PRESSURE_LOW_RED_TO,       BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED},
    {PRESSURE_LOW_RED_TO,       PRESSURE_LOW_YELLOW_TO,    BAND_INNER_RADIUS, MARK_OUTER_RADIUS, CAUTION_YELLOW},
    {PRESSURE_HIGH_YELLOW_FROM, PRESSURE_HIGH_RED_FROM,    BAND_INNER_RADIUS, MARK_OUTER_RADIUS, CAUTION_YELLOW},
    {PRESSURE_HIGH_RED_FROM,    PRESSURE_TOP,              BAND_INNER_RADIUS, MARK_OUTER_RADIUS, WARNING_RED},
};
constexpr Band TEMPERATURE_YELLOW_ARC{TEMPERATURE_YELLOW_ARC_FROM, TEMPERATURE_YELLOW_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, CAUTION_YELLOW};

// The red line reaches past the marks' outer ends; the needle tip stays on white below it.
constexpr SingleMark TEMPERATURE_RED_LINE{TEMPERATURE_RED_MARK, BAND_INNER_RADIUS, FACE_RADIUS - 3, 5.0, WARNING_RED};

//                           text         dx     dy    size  font                  colour
constexpr Legend LEGENDS[] = {
    {"OIL",          0.0, -58.0, 20.0, Font::condensed_bold, MARKING},
    {"PSI x10",    -44.0, -22.0, 16.0, Font::condensed_bold, MARKING},
    {"\u00B0C",     46.0, -22.0, 19.0, Font::condensed_bold, MARKING},
};

constexpr const Scale* SCALES[] = {&PRESSURE, &TEMPERATURE};
constexpr ScaleBand BANDS[] = {{&PRESSURE, &PRESSURE_BANDS[0]}, {&PRESSURE, &PRESSURE_BANDS[1]}, {&PRESSURE, &PRESSURE_BANDS[2]}, {&PRESSURE, &PRESSURE_BANDS[3]}, {&TEMPERATURE, &TEMPERATURE_YELLOW_ARC}};
constexpr ScaleLine LINES[] = {{&TEMPERATURE, &TEMPERATURE_RED_LINE}};
constexpr Dial FACE{NEEDLE_POSITION, SCALES, BANDS, LINES, LEGENDS};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], dial_picture<FACE>,         ON_PANEL},
    {BITMAPS[1], draw_left_needle,  ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
    {BITMAPS[3], draw_left_needle,  ON_FACE},
    {BITMAPS[4], draw_right_needle, ON_FACE},
};
static_assert(BITMAPS[0].id == DIAL && BITMAPS[1].id == LEFT_TEMPERATURE_NEEDLE &&
              BITMAPS[2].id == RIGHT_TEMPERATURE_NEEDLE && BITMAPS[3].id == LEFT_PRESSURE_NEEDLE &&
              BITMAPS[4].id == RIGHT_PRESSURE_NEEDLE);

} // namespace

constinit const ModuleRecipe oil_recipe{"Tarvek_oil", PICTURES};

} // namespace art
