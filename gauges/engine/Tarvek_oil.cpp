// Oil temperature (right-hand scale, 0 to 120 degrees Celsius from degrees
// Rankine) and oil pressure (left-hand scale, 0 to 80 PSI from pounds per
// square foot) of both engines; yellow L needles for engine 1, white R for
// engine 2.
#include "gauges/engine/Tarvek_oil.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace oil;

enum : int { ENGINE1_TEMPERATURE, POWER, ENGINE1_PRESSURE, ENGINE2_TEMPERATURE, ENGINE2_PRESSURE };

constinit MODULE_VAR module_vars[] = {
    {token::oil_temperature_1}, {token::electrical_power}, {token::oil_pressure_1}, {token::oil_temperature_2},
    {token::oil_pressure_2},
};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constexpr auto ELEMENTS = dial_and_two_pairs<TEMPERATURE, PRESSURE>(DIAL, NEEDLE_POSITION,
    // bitmaps             engine 1                                                         engine 2
    {TEMPERATURE_NEEDLES, converted<module_vars[ENGINE1_TEMPERATURE], rankine_to_celsius>, converted<module_vars[ENGINE2_TEMPERATURE], rankine_to_celsius>},
    {PRESSURE_NEEDLES,    converted<module_vars[ENGINE1_PRESSURE], psi>,                   converted<module_vars[ENGINE2_PRESSURE], psi>});

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
