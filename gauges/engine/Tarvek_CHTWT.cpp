// Cylinder-head and coolant temperatures of both engines, in degrees Celsius
// from degrees Rankine: coolant on the right-hand scale (0 to 120), cylinder
// heads on the left-hand one (0 to 300); yellow L needles for engine 1, white
// R needles for engine 2.
#include "gauges/engine/Tarvek_CHTWT.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace cht_wt;

enum : int { POWER, ENGINE1_COOLANT, ENGINE1_CHT, ENGINE2_COOLANT, ENGINE2_CHT };

constinit MODULE_VAR module_vars[] = {
    {token::electrical_power}, {token::coolant_1}, {token::cht_1}, {token::coolant_2}, {token::cht_2},
};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constexpr auto ELEMENTS = dial_and_two_pairs<COOLANT, CHT>(DIAL, NEEDLE_POSITION,
    // bitmaps         engine 1                                                     engine 2
    {COOLANT_NEEDLES, converted<module_vars[ENGINE1_COOLANT], rankine_to_celsius>, converted<module_vars[ENGINE2_COOLANT], rankine_to_celsius>},
    {CHT_NEEDLES,     converted<module_vars[ENGINE1_CHT], rankine_to_celsius>,     converted<module_vars[ENGINE2_CHT], rankine_to_celsius>});

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
