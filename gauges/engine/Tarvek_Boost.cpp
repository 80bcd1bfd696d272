// Turbo boost of both engines on one dial, in percent: the token values are
// fractions, shown times 100.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_Boost.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_Boost];

enum : int { POWER, ENGINE1_BOOST, ENGINE2_BOOST };

constinit MODULE_VAR module_vars[] = {{769}, {410}, {449}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

double percent(double fraction) { return fraction * 100.0; }

using namespace boost;

constinit NonlinearityEntry boost_scale[] = {SCALE[0], SCALE[1]};

constexpr NeedleRule engine1 = {&module_vars[ENGINE1_BOOST], percent, 0.0, SCALE_TOP};
constexpr NeedleRule engine2 = {&module_vars[ENGINE2_BOOST], percent, 0.0, SCALE_TOP};

struct Chain {
    StaticImageElement dial;  NextList to_needles;
    NeedlePair         needles;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_needles),
    next(chain.needles),
    needle_pair(chain.needles, LEFT_NEEDLE, RIGHT_NEEDLE, NEEDLE_POSITION, boost_scale, engine1, engine2),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
