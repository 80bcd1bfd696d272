// The propeller RPM gauge: for now a bezel and the needles; its scales follow.
#include "art/recipes.h"
#include "gauges/engine/Tarvek_PropRPM.h"

namespace art {

namespace {

using namespace prop_rpm;
using namespace round_gauge;

void draw_dial(Canvas& canvas) { draw_bezel(canvas, NEEDLE_POSITION, {BEZEL_RADIUS, FACE_RADIUS}); }
void draw_left_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE1_YELLOW, "L")); }
void draw_right_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE2_WHITE, "R")); }

constexpr Finish ON_PANEL{{40, 40, 42}, false};
constexpr Finish ON_FACE{FACE, false};

constexpr Picture PICTURES[] = {
    {BITMAPS[0], draw_dial, ON_PANEL},
    {BITMAPS[1], draw_left_needle, ON_FACE},
    {BITMAPS[2], draw_right_needle, ON_FACE},
};

} // namespace

constinit const ModuleRecipe prop_rpm_recipe{"Tarvek_PropRPM", PICTURES};

} // namespace art
