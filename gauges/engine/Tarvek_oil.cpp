// Oil temperature (right-hand scale, 0 to 120 degrees Celsius from degrees
// Rankine) and oil pressure (left-hand scale, 0 to 80 PSI from pounds per
// square foot) of both engines; yellow L needles for engine 1, white R for
// engine 2.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_oil.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_oil];

enum : int { ENGINE1_TEMPERATURE, POWER, ENGINE1_PRESSURE, ENGINE2_TEMPERATURE, ENGINE2_PRESSURE };

constinit MODULE_VAR module_vars[] = {{561}, {769}, {562}, {571}, {572}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

double psi(double pounds_per_square_foot) { return 0.00694 * pounds_per_square_foot; }

using namespace oil;

constinit NonlinearityEntry temperature_scale[] = {TEMPERATURE_SCALE[0], TEMPERATURE_SCALE[1]};
constinit NonlinearityEntry pressure_scale[] = {PRESSURE_SCALE[0], PRESSURE_SCALE[1]};

constexpr NeedleRule temperature1_rule = {&module_vars[ENGINE1_TEMPERATURE], rankine_to_celsius, 0.0, TEMPERATURE_TOP};
constexpr NeedleRule temperature2_rule = {&module_vars[ENGINE2_TEMPERATURE], rankine_to_celsius, 0.0, TEMPERATURE_TOP};
constexpr NeedleRule pressure1_rule    = {&module_vars[ENGINE1_PRESSURE],    psi,               0.0, PRESSURE_TOP};
constexpr NeedleRule pressure2_rule    = {&module_vars[ENGINE2_PRESSURE],    psi,               0.0, PRESSURE_TOP};

struct Chain {
    StaticImageElement dial;         NextList to_temperature;
    NeedlePair         temperature;  NextList to_pressure;
    NeedlePair         pressure;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_temperature),
    next(chain.temperature),
    needle_pair(chain.temperature, LEFT_TEMPERATURE_NEEDLE, RIGHT_TEMPERATURE_NEEDLE, NEEDLE_POSITION, temperature_scale, temperature1_rule, temperature2_rule, &chain.to_pressure),
    next(chain.pressure),
    needle_pair(chain.pressure, LEFT_PRESSURE_NEEDLE, RIGHT_PRESSURE_NEEDLE, NEEDLE_POSITION, pressure_scale, pressure1_rule, pressure2_rule),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
