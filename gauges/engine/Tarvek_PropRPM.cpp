// Propeller RPM of both engines on one dial, 0 to 2000. The engine-1 value
// arrives signed and is shown negated, through the propeller slot that the
// service routine computes.
#include "gauges/engine/Tarvek_PropRPM.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace prop_rpm;

enum : int { POWER, ENGINE1_PROPELLER, ENGINE2_PROPELLER };

constinit MODULE_VAR module_vars[] = {{token::electrical_power}, {token::prop_rpm_1}, {token::prop_rpm_2}};

// 2000.0 minus the engine-1 value, truncated toward zero.
constinit int32_t propeller_slot = 0;

int32_t from_engine1_propeller(const MODULE_VAR* source, int32_t) {
    return truncate_to_int32(2000.0 - source->value);
}

constinit ComputedSlot computed_slots[] = {
    power_flag_from(module_vars[POWER]),
    {&propeller_slot, &module_vars[ENGINE1_PROPELLER], from_engine1_propeller},
};

// The slot plus -2000 (a single-precision constant): the negated engine-1
// speed in whole RPM.
double negated_engine1_speed(ElementHeader*) { return propeller_slot + double{-2000.0f}; }

constexpr auto ELEMENTS = dial_and_pair<RPM>(DIAL, NEEDLES, NEEDLE_POSITION,
                                             negated_engine1_speed,
                                             value_of<module_vars[ENGINE2_PROPELLER]>);

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
