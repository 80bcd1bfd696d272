// Exhaust gas temperature (right-hand scale, 0 to 650 degrees Celsius from
// degrees Rankine) and manifold pressure (left-hand scale, 0 to 100 inches of
// mercury from pounds per square foot) of both engines; yellow L needles for
// engine 1, white R for engine 2.
#include "gauges/engine/Tarvek_EGTSUC.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace egt_suc;

enum : int { POWER, ENGINE1_EXHAUST, ENGINE1_MANIFOLD, ENGINE2_EXHAUST, ENGINE2_MANIFOLD };

constinit MODULE_VAR module_vars[] = {
    {token::electrical_power}, {token::egt_1}, {token::manifold_1}, {token::egt_2}, {token::manifold_2},
};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constexpr auto ELEMENTS = dial_and_two_pairs<EXHAUST, MANIFOLD>(DIAL, NEEDLE_POSITION,
    // bitmaps          engine 1                                                     engine 2
    {EXHAUST_NEEDLES,  converted<module_vars[ENGINE1_EXHAUST], rankine_to_celsius>, converted<module_vars[ENGINE2_EXHAUST], rankine_to_celsius>},
    {MANIFOLD_NEEDLES, converted<module_vars[ENGINE1_MANIFOLD], inches_of_mercury>, converted<module_vars[ENGINE2_MANIFOLD], inches_of_mercury>});

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
