// Propeller torque of both engines on one dial, 0 to 3500 foot-pounds: the
// yellow L needle for engine 1, the white R needle for engine 2 over it.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_Torque.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_Torque];

enum : int { POWER, ENGINE1_TORQUE, ENGINE2_TORQUE };

constinit MODULE_VAR module_vars[] = {{769}, {404}, {443}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

using namespace torque;

constinit NonlinearityEntry torque_scale[] = {SCALE[0], SCALE[1]};

constexpr NeedleRule engine1 = {&module_vars[ENGINE1_TORQUE], as_is,   0.0, SCALE_TOP};
constexpr NeedleRule engine2 = {&module_vars[ENGINE2_TORQUE], as_is,   0.0, SCALE_TOP};

struct Chain {
    StaticImageElement dial;  NextList to_needles;
    NeedlePair         needles;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_needles),
    next(chain.needles),
    needle_pair(chain.needles, LEFT_NEEDLE, RIGHT_NEEDLE, NEEDLE_POSITION, torque_scale, engine1, engine2),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
