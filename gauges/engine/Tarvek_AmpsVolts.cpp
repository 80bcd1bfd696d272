// Alternator load of both engines (left-hand scale, 0 to 60: yellow L for
// engine 1, white R for engine 2) and the bus voltage (right-hand scale, 0 to
// 30, a plain white needle) on one dial.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_AmpsVolts];

enum : int { POWER, ENGINE1_LOAD, ENGINE2_LOAD, BUS_VOLTAGE };

constinit MODULE_VAR module_vars[] = {{769}, {762}, {764}, {759}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

using namespace amps_volts;

constinit NonlinearityEntry load_scale[] = {LOAD_SCALE[0], LOAD_SCALE[1]};
constinit NonlinearityEntry voltage_scale[] = {VOLTAGE_SCALE[0], VOLTAGE_SCALE[1]};

constexpr NeedleRule load1   = {&module_vars[ENGINE1_LOAD], as_is, 0.0, LOAD_TOP};
constexpr NeedleRule load2   = {&module_vars[ENGINE2_LOAD], as_is, 0.0, LOAD_TOP};
constexpr NeedleRule voltage = {&module_vars[BUS_VOLTAGE],  as_is, 0.0, VOLTAGE_TOP};

struct Chain {
    StaticImageElement dial;   NextList to_loads;
    NeedlePair         loads;  NextList to_voltage;
    RuledNeedle        voltage;
};

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_loads),
    next(chain.loads),
    needle_pair(chain.loads, LEFT_LOAD_NEEDLE, RIGHT_LOAD_NEEDLE, NEEDLE_POSITION, load_scale, load1, load2, &chain.to_voltage),
    next(chain.voltage),
    round_needle(VOLTAGE_NEEDLE, NEEDLE_POSITION, VOLTAGE_NEEDLE_PIVOT, voltage_scale, voltage),
};

constinit auto mouse_areas = tooltip_only(module.tooltip);

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial, mouse_areas, module_vars, computed_slots);
