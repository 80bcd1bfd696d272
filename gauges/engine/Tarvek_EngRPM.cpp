// Engine RPM of both engines on one dial, 0 to 4000: the yellow L needle for
// engine 1, the white R needle for engine 2 drawn over it.
#include "gauges/engine/Tarvek_EngRPM.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace eng_rpm;

enum : int { POWER, ENGINE1_RPM, ENGINE2_RPM };

constinit MODULE_VAR module_vars[] = {{token::electrical_power}, {token::engine_rpm_1}, {token::engine_rpm_2}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constexpr auto ELEMENTS = dial_and_pair<RPM>(DIAL, NEEDLES, NEEDLE_POSITION,
                                             value_of<module_vars[ENGINE1_RPM]>,
                                             value_of<module_vars[ENGINE2_RPM]>);

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
