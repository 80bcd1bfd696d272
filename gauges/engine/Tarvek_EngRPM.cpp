// Engine RPM of both engines on one dial, 0 to 4000: yellow L needle for
// engine 1, white R needle for engine 2 drawn over it.
#include "framework/module_manifest.h"
#include "gauges/engine/Tarvek_EngRPM.h"

namespace {

constexpr const ModuleInfo& module = module_manifest[module_id::Tarvek_EngRPM];

enum : int { POWER, ENGINE1_RPM, ENGINE2_RPM };

constinit MODULE_VAR module_vars[] = {{769}, {390}, {429}};

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

constinit NonlinearityEntry rpm_scale[] = {eng_rpm::SCALE[0], eng_rpm::SCALE[1]};

struct Chain {
    StaticImageElement dial;    NextList to_engine1;
    RuledNeedle        engine1; NextList to_engine2;
    RuledNeedle        engine2;
};

using namespace eng_rpm;
using round_gauge::LR_NEEDLE_PIVOT;

constinit Chain chain = {
    static_image(DIAL, {0, 0}, &chain.to_engine1),
    next(chain.engine1.record.head.header),
    {needle(LEFT_NEEDLE,  NEEDLE_POSITION, LR_NEEDLE_PIVOT, rpm_scale, ruled_needle, &chain.to_engine2),
     {&module_vars[ENGINE1_RPM], as_is, 0.0, SCALE_TOP}},
    next(chain.engine2.record.head.header),
    {needle(RIGHT_NEEDLE, NEEDLE_POSITION, LR_NEEDLE_PIVOT, rpm_scale, ruled_needle),
     {&module_vars[ENGINE2_RPM], as_is, 0.0, SCALE_TOP}},
};

constinit MouseArea mouse_areas[] = {
    parent_area(),
    tooltip(module.tooltip),
    end_of_parent(),
    end_of_list(),
};

} // namespace

constinit GaugeRegistration gauge =
    registration(module.name, chain.dial.header, mouse_areas, module_vars, computed_slots);
