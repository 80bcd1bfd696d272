// Cylinder-head and coolant temperatures of both engines, in degrees Celsius
// from degrees Rankine: coolant on the right-hand scale (0 to 120), cylinder
// heads on the left-hand one (0 to 300); yellow L needles for engine 1, white
// R needles for engine 2.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_CHTWT.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_CHTWT];

enum : int { POWER, ENGINE1_COOLANT, ENGINE1_CHT, ENGINE2_COOLANT, ENGINE2_CHT };

constinit MODULE_VAR module_vars[] = {{769}, {417}, {415}, {456}, {454}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

using namespace cht_wt;

constinit NonlinearityEntry coolant_scale[] = {COOLANT_SCALE[0], COOLANT_SCALE[1]};
constinit NonlinearityEntry cht_scale[] = {CHT_SCALE[0], CHT_SCALE[1]};

constexpr NeedleRule coolant1_rule = {&module_vars[ENGINE1_COOLANT], rankine_to_celsius, 0.0, COOLANT_TOP};
constexpr NeedleRule coolant2_rule = {&module_vars[ENGINE2_COOLANT], rankine_to_celsius, 0.0, COOLANT_TOP};
constexpr NeedleRule cht1_rule     = {&module_vars[ENGINE1_CHT],     rankine_to_celsius, 0.0, CHT_TOP};
constexpr NeedleRule cht2_rule     = {&module_vars[ENGINE2_CHT],     rankine_to_celsius, 0.0, CHT_TOP};

struct Chain {
    StaticImageElement dial;     NextList to_coolant;
    NeedlePair         coolant;  NextList to_cht;
    NeedlePair         cht;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_coolant),
    next(chain.coolant),
    needle_pair(chain.coolant, LEFT_COOLANT_NEEDLE, RIGHT_COOLANT_NEEDLE, NEEDLE_POSITION, coolant_scale, coolant1_rule, coolant2_rule, &chain.to_cht),
    next(chain.cht),
    needle_pair(chain.cht, LEFT_CHT_NEEDLE, RIGHT_CHT_NEEDLE, NEEDLE_POSITION, cht_scale, cht1_rule, cht2_rule),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
