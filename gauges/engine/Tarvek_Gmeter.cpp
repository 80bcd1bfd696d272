// The load factor, -6 to +10 g, with one needle: straight down at -6, left at
// 0, upper right at +10. Unpowered, the needle shows 0 g.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_Gmeter.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_Gmeter];

enum : int { POWER, LOAD_FACTOR };

constinit MODULE_VAR module_vars[] = {{769}, {351}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

// The token counts 1/624 g.
double g(double load_factor) { return load_factor / 624.0; }

using namespace g_meter;

constinit NonlinearityEntry g_scale[] = {SCALE[0], SCALE[1], SCALE[2]};

constexpr NeedleRule load_factor = {&module_vars[LOAD_FACTOR], g, SCALE_BOTTOM, SCALE_TOP};

struct Chain {
    StaticImageElement dial;  NextList to_needle;
    RuledNeedle        needle;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_needle),
    next(chain.needle),
    round_needle(NEEDLE, NEEDLE_POSITION, NEEDLE_PIVOT, g_scale, load_factor),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
