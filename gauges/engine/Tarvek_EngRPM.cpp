// Engine RPM of both engines on one dial, 0 to 4000: the yellow L needle for
// engine 1, the white R needle for engine 2 drawn over it.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_EngRPM.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_EngRPM];

enum : int { POWER, ENGINE1_RPM, ENGINE2_RPM };

constinit MODULE_VAR module_vars[] = {{769}, {390}, {429}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

using namespace eng_rpm;

constinit NonlinearityEntry rpm_scale[] = {SCALE[0], SCALE[1]};

//                             token                       conversion  scale
constexpr NeedleRule engine1 = {&module_vars[ENGINE1_RPM], as_is,      0.0, SCALE_TOP};
constexpr NeedleRule engine2 = {&module_vars[ENGINE2_RPM], as_is,      0.0, SCALE_TOP};

struct Chain {
    StaticImageElement dial;  NextList to_needles;
    NeedlePair         needles;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_needles),
    next(chain.needles),
    needle_pair(chain.needles, LEFT_NEEDLE, RIGHT_NEEDLE, NEEDLE_POSITION, rpm_scale, engine1, engine2),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
