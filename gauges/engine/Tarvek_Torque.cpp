// Propeller torque of both engines on one dial, 0 to 3500 foot-pounds: the
// yellow L needle for engine 1, the white R needle for engine 2 over it.
#include "gauges/engine/Tarvek_Torque.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace torque;

enum : int { POWER, ENGINE1_TORQUE, ENGINE2_TORQUE };

constinit MODULE_VAR module_vars[] = {{token::electrical_power}, {token::torque_1}, {token::torque_2}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constexpr auto ELEMENTS = dial_and_pair<TORQUE>(DIAL, NEEDLES, NEEDLE_POSITION,
                                                value_of<module_vars[ENGINE1_TORQUE]>,
                                                value_of<module_vars[ENGINE2_TORQUE]>);

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
