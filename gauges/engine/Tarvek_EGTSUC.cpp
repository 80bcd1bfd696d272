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
using round_gauge::LR_NEEDLE_PIVOT;

constinit NonlinearityEntry exhaust_scale[] = {EXHAUST_SCALE[0], EXHAUST_SCALE[1]};
constinit NonlinearityEntry manifold_scale[] = {MANIFOLD_SCALE[0], MANIFOLD_SCALE[1]};

constexpr NeedleRule exhaust1_rule  = {&module_vars[ENGINE1_EXHAUST],  rankine_to_celsius, 0.0, EXHAUST_TOP};
constexpr NeedleRule exhaust2_rule  = {&module_vars[ENGINE2_EXHAUST],  rankine_to_celsius, 0.0, EXHAUST_TOP};
constexpr NeedleRule manifold1_rule = {&module_vars[ENGINE1_MANIFOLD], inches_of_mercury,  0.0, MANIFOLD_TOP};
constexpr NeedleRule manifold2_rule = {&module_vars[ENGINE2_MANIFOLD], inches_of_mercury,  0.0, MANIFOLD_TOP};

struct Chain {
    StaticImageElement dial;    NextList to_exhaust1;
    RuledNeedle        exhaust1;   NextList to_exhaust2;
    RuledNeedle        exhaust2;   NextList to_manifold1;
    RuledNeedle        manifold1;   NextList to_manifold2;
    RuledNeedle        manifold2;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_exhaust1),
    next(chain.exhaust1),
    round_needle(LEFT_EXHAUST_NEEDLE  , NEEDLE_POSITION, LR_NEEDLE_PIVOT, exhaust_scale, exhaust1_rule, &chain.to_exhaust2),
    next(chain.exhaust2),
    round_needle(RIGHT_EXHAUST_NEEDLE , NEEDLE_POSITION, LR_NEEDLE_PIVOT, exhaust_scale, exhaust2_rule, &chain.to_manifold1),
    next(chain.manifold1),
    round_needle(LEFT_MANIFOLD_NEEDLE , NEEDLE_POSITION, LR_NEEDLE_PIVOT, manifold_scale, manifold1_rule, &chain.to_manifold2),
    next(chain.manifold2),
    round_needle(RIGHT_MANIFOLD_NEEDLE, NEEDLE_POSITION, LR_NEEDLE_PIVOT, manifold_scale, manifold2_rule),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
