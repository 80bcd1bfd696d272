// Propeller RPM of both engines on one dial, 0 to 2000. The engine-1 value
// arrives signed and is shown negated, through the propeller slot that the
// service routine computes.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_PropRPM.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_PropRPM];

enum : int { POWER, ENGINE1_PROPELLER, ENGINE2_PROPELLER };

constinit MODULE_VAR module_vars[] = {{769}, {700}, {708}};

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
double negated_engine1_speed(double) { return propeller_slot + double{-2000.0f}; }

using namespace prop_rpm;

constinit NonlinearityEntry rpm_scale[] = {SCALE[0], SCALE[1]};

//                             token                             conversion             scale
constexpr NeedleRule engine1 = {nullptr,                          negated_engine1_speed, 0.0, SCALE_TOP};
constexpr NeedleRule engine2 = {&module_vars[ENGINE2_PROPELLER], as_is,                 0.0, SCALE_TOP};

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
