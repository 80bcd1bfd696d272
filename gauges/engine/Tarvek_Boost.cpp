// Turbo boost of both engines on one dial, in percent: the token values are
// fractions, shown times 100.
#include "gauges/engine/Tarvek_Boost.h"
#include "gauges/engine/round_gauge.h"

namespace {

using namespace boost;

// These index module_vars, so both lists must keep the same order; nothing here checks it at
// compile time.
enum : int { POWER, ENGINE1_BOOST, ENGINE2_BOOST };

constinit MODULE_VAR module_vars[] = {{token::electrical_power}, {token::boost_1}, {token::boost_2}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

double percent(double fraction) { return fraction * 100.0; }

// Engine 1's reading comes first, matching the left needle's place in NEEDLES.
constexpr auto ELEMENTS = dial_and_pair<BOOST>(DIAL, NEEDLES, NEEDLE_POSITION,
                                               converted<module_vars[ENGINE1_BOOST], percent>,
                                               converted<module_vars[ENGINE2_BOOST], percent>);

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

constinit auto mouse_areas = tooltip_only(MODULE.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, module_vars, computed_slots);
