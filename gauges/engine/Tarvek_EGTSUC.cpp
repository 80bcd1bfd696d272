// Exhaust gas temperature (right-hand scale, 0 to 650 degrees Celsius from
// degrees Rankine) and manifold pressure (left-hand scale, 0 to 100 inches of
// mercury from pounds per square foot) of both engines; yellow L needles for
// engine 1, white R for engine 2.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_EGTSUC.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_EGTSUC];

enum : int { POWER, ENGINE1_EXHAUST, ENGINE1_MANIFOLD, ENGINE2_EXHAUST, ENGINE2_MANIFOLD };

constinit MODULE_VAR module_vars[] = {{769}, {567}, {391}, {577}, {430}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

double inches_of_mercury(double pounds_per_square_foot) { return pounds_per_square_foot / 70.72619; }

using namespace egt_suc;

constinit NonlinearityEntry exhaust_scale[] = {EXHAUST_SCALE[0], EXHAUST_SCALE[1]};
constinit NonlinearityEntry manifold_scale[] = {MANIFOLD_SCALE[0], MANIFOLD_SCALE[1]};

constexpr NeedleRule exhaust1_rule  = {&module_vars[ENGINE1_EXHAUST],  rankine_to_celsius, 0.0, EXHAUST_TOP};
constexpr NeedleRule exhaust2_rule  = {&module_vars[ENGINE2_EXHAUST],  rankine_to_celsius, 0.0, EXHAUST_TOP};
constexpr NeedleRule manifold1_rule = {&module_vars[ENGINE1_MANIFOLD], inches_of_mercury,  0.0, MANIFOLD_TOP};
constexpr NeedleRule manifold2_rule = {&module_vars[ENGINE2_MANIFOLD], inches_of_mercury,  0.0, MANIFOLD_TOP};

struct Chain {
    StaticImageElement dial;      NextList to_exhaust;
    NeedlePair         exhaust;   NextList to_manifold;
    NeedlePair         manifold;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_exhaust),
    next(chain.exhaust),
    needle_pair(chain.exhaust, LEFT_EXHAUST_NEEDLE, RIGHT_EXHAUST_NEEDLE, NEEDLE_POSITION, exhaust_scale, exhaust1_rule, exhaust2_rule, &chain.to_manifold),
    next(chain.manifold),
    needle_pair(chain.manifold, LEFT_MANIFOLD_NEEDLE, RIGHT_MANIFOLD_NEEDLE, NEEDLE_POSITION, manifold_scale, manifold1_rule, manifold2_rule),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
