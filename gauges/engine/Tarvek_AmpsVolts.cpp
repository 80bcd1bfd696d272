// Alternator load of both engines (left-hand scale, 0 to 60: yellow L for
// engine 1, white R for engine 2) and the bus voltage (right-hand scale, 0 to
// 30, a plain white needle) on one dial.
#include "gauges/engine/Tarvek_AmpsVolts.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace amps_volts;

enum : int { POWER, ENGINE1_LOAD, ENGINE2_LOAD, BUS_VOLTAGE };

constinit MODULE_VAR module_vars[] = {
    {token::electrical_power}, {token::alternator_load_1}, {token::alternator_load_2}, {token::bus_volts},
};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constexpr auto ELEMENTS = in_drawing_order(
    static_image(DIAL, {0, 0}),
    left_needle<LOAD>(LOAD_NEEDLES, NEEDLE_POSITION, value_of<module_vars[ENGINE1_LOAD]>),
    right_needle<LOAD>(LOAD_NEEDLES, NEEDLE_POSITION, value_of<module_vars[ENGINE2_LOAD]>),
    round_needle<VOLTAGE>(VOLTAGE_NEEDLE, NEEDLE_POSITION, VOLTAGE_NEEDLE_PIVOT, value_of<module_vars[BUS_VOLTAGE]>));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
