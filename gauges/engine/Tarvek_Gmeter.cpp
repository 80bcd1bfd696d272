// The load factor, -6 to +10 g, with one needle: straight down at -6, left at
// 0, upper right at +10. Unpowered, the needle shows 0 g.
#include "gauges/engine/Tarvek_Gmeter.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace g_meter;

enum : int { POWER, LOAD_FACTOR };

constinit MODULE_VAR module_vars[] = {{token::electrical_power}, {token::g_load}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

// The token counts 1/624 g.
double g(double load_factor) { return load_factor / 624.0; }

constexpr auto ELEMENTS = in_drawing_order(
    static_image(DIAL, {0, 0}),
    round_needle<G>(NEEDLE, NEEDLE_POSITION, NEEDLE_PIVOT, converted<module_vars[LOAD_FACTOR], g>));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
