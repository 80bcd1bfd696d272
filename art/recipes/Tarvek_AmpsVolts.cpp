// The alternator load and bus voltage gauge: for now a bezel and the needles; its scales follow.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"

namespace art {

namespace {

using namespace amps_volts;
using namespace round_gauge;

void draw_dial(Canvas& canvas) { draw_bezel(canvas, NEEDLE_POSITION, {BEZEL_RADIUS, FACE_RADIUS}); }
void draw_left_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE1_YELLOW, "L")); }
void draw_right_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE2_WHITE, "R")); }
constexpr NeedleStation PLAIN_OUTLINE[] = {{0.0, 3.0}, {VOLTAGE_NEEDLE_SIZE.width - VOLTAGE_NEEDLE_PIVOT.x - 0.5, 1.0}};
void draw_plain_needle(Canvas& canvas) {
    draw_needle(canvas, {VOLTAGE_NEEDLE_PIVOT, PLAIN_OUTLINE, 6.0, ENGINE2_WHITE, nullptr, 0.0, 0.0});
}

constexpr Finish ON_PANEL{{40, 40, 42}, false};
constexpr Finish ON_FACE{FACE, false};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], draw_dial, ON_PANEL},
    {BITMAPS[1], draw_left_needle, ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
    {BITMAPS[3], draw_plain_needle, ON_FACE},
};

} // namespace

constinit const ModuleRecipe amps_volts_recipe{"Tarvek_AmpsVolts", PICTURES};

} // namespace art
