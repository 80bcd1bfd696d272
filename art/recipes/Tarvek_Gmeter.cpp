// The G-meter gauge: for now a bezel and the needles; its scales follow.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_Gmeter.h"

namespace art {

namespace {

using namespace g_meter;
using namespace round_gauge;

void draw_dial(Canvas& canvas) { draw_bezel(canvas, NEEDLE_POSITION, {BEZEL_RADIUS, FACE_RADIUS}); }
constexpr NeedleStation PLAIN_OUTLINE[] = {{0.0, 3.0}, {NEEDLE_SIZE.width - NEEDLE_PIVOT.x - 0.5, 1.0}};
void draw_plain_needle(Canvas& canvas) {
    draw_needle(canvas, {NEEDLE_PIVOT, PLAIN_OUTLINE, 6.0, ENGINE2_WHITE, nullptr, 0.0, 0.0});
}

constexpr Finish ON_PANEL{{40, 40, 42}, false};
constexpr Finish ON_FACE{FACE, false};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], draw_dial, ON_PANEL},
    {BITMAPS[1], draw_plain_needle, ON_FACE},
};

} // namespace

constinit const ModuleRecipe g_meter_recipe{"Tarvek_Gmeter", PICTURES};

} // namespace art
