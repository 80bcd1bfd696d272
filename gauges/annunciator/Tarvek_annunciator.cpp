// The annunciator panel: warning, caution and advisory lights in three
// columns of eight rows, each lit by its condition or by the lamp test that a
// click on the field switches; a dark mask covers the field while unpowered.
#include "framework/rules.h"
#include "gauges/annunciator/Tarvek_annunciator.h"

namespace {

using namespace annunciator;

enum : int {
    ENGINE1_FIRE, BRAKE_VALUE, ENGINE2_FIRE, ENGINE1_FAILED, ENGINE2_FAILED,
    ENGINE1_OIL_TEMPERATURE, ENGINE2_OIL_TEMPERATURE, STALL_WARNING, PARKING_BRAKE, VOLTS_WARNING,
    ENGINE1_GENERATOR, ENGINE2_GENERATOR, ENGINE1_OIL_PRESSURE, ENGINE2_OIL_PRESSURE, OVERSPEED_WARNING,
    ELECTRICAL_LOAD, BUS_VOLTAGE, FUEL_TANK_A, FUEL_TANK_B, FUEL_TANK_C,
    ENGINE1_STARTER, ENGINE2_STARTER, HYDRAULICS_VALUE, DOOR, ENGINE1_RUNNING,
    ENGINE2_RUNNING, BEACON_LIGHT, STROBE_LIGHTS, PROPELLER_DEICE, VACUUM_WARNING,
    NAVIGATION_LIGHTS, TAXI_LIGHT, LANDING_LIGHT, PITOT_HEAT, VARIABLE_COUNT
};

constinit MODULE_VAR vars[] = {
    {token::engine_fire_1}, {token::brakes}, {token::engine_fire_2}, {token::engine_failed_1}, {token::engine_failed_2},
    {token::oil_temperature_1}, {token::oil_temperature_2}, {token::stall_warning}, {token::parking_brake},
    {token::bus_on_battery}, {token::generator_1}, {token::generator_2}, {token::oil_pressure_1},
    {token::oil_pressure_2}, {token::overspeed_warning}, {token::battery_load}, {token::bus_volts_warning},
    {token::fuel_left}, {token::fuel_right}, {token::fuel_centre}, {token::starter_1}, {token::starter_2},
    {token::hydraulics}, {token::door_open}, {token::engine_running_1}, {token::engine_running_2},
    {token::beacon_light}, {token::strobe_lights}, {token::prop_deice}, {token::vacuum_low}, {token::navigation_lights},
    {token::taxi_light}, {token::landing_light}, {token::pitot_heat},
};
static_assert(std::size(vars) == VARIABLE_COUNT);

// A click adds 1; the test is on while the counter is exactly 1, and the
// service routine puts it back to 0 above 1, so each click switches it.
constinit int32_t lamp_test = 0;
// Updates in a row with the electrical load below -1.0; held at 20 while AMPS is lit.
constinit int32_t amps_delay = 0;

int32_t back_to_zero_above_one(const MODULE_VAR*, int32_t counter) { return counter > 1 ? 0 : counter; }

// No power flag: the lamp-test counter after each refresh; both counters
// cleared at the first draw.
constinit ComputedSlot computed_slots[] = {
    {&lamp_test, nullptr, back_to_zero_above_one},
    {&amps_delay, nullptr, nullptr},
};

bool lamp_test_on() { return lamp_test == 1; }

// ---- the lights' conditions ---------------------------------------------------

// A light is lit while any of its conditions holds; each tests one token's
// reading with an exact equality or a strict threshold (framework/rules.h),
// so a value that is not a number holds none of them.
struct LightRule {
    using Record = IconElement;
    ShownWhen any_of[3]; // nullptr: no condition

    bool lit() const {
        for (ShownWhen holds : any_of)
            if (holds != nullptr && holds()) return true;
        return false;
    }
};

// Frame 1 while the light's rule holds or the lamp test is on; always bright.
double GAUGE_CALL light(ElementHeader* legend) {
    set_bright(legend);
    return lamp_test_on() || rule_of<LightRule>(legend).lit() ? 1.0 : 0.0;
}

// AMPS lights once the electrical load has stayed below -1.0 for 20 updates
// in a row and stays lit while it does; it goes out at the first update above
// -1.0 (after a lamp test too). A load of exactly -1.0 changes nothing.
constexpr double DISCHARGE = -1.0;
constexpr int32_t AMPS_DELAY = 20;

double GAUGE_CALL amps_light(ElementHeader* legend) {
    const double load = vars[ELECTRICAL_LOAD].value;
    if (load < DISCHARGE) ++amps_delay;
    if (load > DISCHARGE) amps_delay = 0;
    if (lamp_test_on()) amps_delay = AMPS_DELAY;
    const bool lit = amps_delay >= AMPS_DELAY;
    if (lit && load > DISCHARGE) amps_delay = 0;
    if (lit && load < DISCHARGE) amps_delay = AMPS_DELAY;
    set_bright(legend);
    return lit ? 1.0 : 0.0;
}

// ---- the chain ----------------------------------------------------------------

using LightIcon = Ruled<IconElement, LightRule>;

// A light of the chain: its legend, its callback and its rule.
struct LightRow {
    const Legend* legend;
    UpdateCallback update;
    LightRule rule;
};

constexpr LightRow lit_while(const Legend& legend, ShownWhen a, ShownWhen b = nullptr, ShownWhen c = nullptr) {
    return {&legend, light, {{a, b, c}}};
}

// In chain order; the digits of a pair light by their engine, the word by either.
constexpr LightRow LIGHTS[] = {
    //        legend        lit while any of
    lit_while(FIRE,         equals<vars[ENGINE1_FIRE], 1.0>, equals<vars[ENGINE2_FIRE], 1.0>),
    lit_while(FIRE_1,       equals<vars[ENGINE1_FIRE], 1.0>),
    lit_while(FIRE_2,       equals<vars[ENGINE2_FIRE], 1.0>),
    lit_while(FAILURE,      equals<vars[ENGINE1_FAILED], 1.0>, equals<vars[ENGINE2_FAILED], 1.0>),
    lit_while(FAILURE_1,    equals<vars[ENGINE1_FAILED], 1.0>),
    lit_while(FAILURE_2,    equals<vars[ENGINE2_FAILED], 1.0>),
    lit_while(OIL_TEMP,     above<vars[ENGINE1_OIL_TEMPERATURE], 110.0, rankine_to_celsius>, above<vars[ENGINE2_OIL_TEMPERATURE], 110.0, rankine_to_celsius>),
    lit_while(OIL_TEMP_1,   above<vars[ENGINE1_OIL_TEMPERATURE], 110.0, rankine_to_celsius>),
    lit_while(OIL_TEMP_2,   above<vars[ENGINE2_OIL_TEMPERATURE], 110.0, rankine_to_celsius>),
    lit_while(GEN,          equals<vars[ENGINE1_GENERATOR], 0.0>, equals<vars[ENGINE2_GENERATOR], 0.0>),
    lit_while(GEN_1,        equals<vars[ENGINE1_GENERATOR], 0.0>),
    lit_while(GEN_2,        equals<vars[ENGINE2_GENERATOR], 0.0>),
    lit_while(ENG_OFF,      equals<vars[ENGINE1_RUNNING], 0.0>, equals<vars[ENGINE2_RUNNING], 0.0>),
    lit_while(ENG_OFF_1,    equals<vars[ENGINE1_RUNNING], 0.0>),
    lit_while(ENG_OFF_2,    equals<vars[ENGINE2_RUNNING], 0.0>),
    lit_while(OIL_PRESS,    below<vars[ENGINE1_OIL_PRESSURE], 20.0, psi>, below<vars[ENGINE2_OIL_PRESSURE], 20.0, psi>),
    lit_while(OIL_PRESS_1,  below<vars[ENGINE1_OIL_PRESSURE], 20.0, psi>),
    lit_while(OIL_PRESS_2,  below<vars[ENGINE2_OIL_PRESSURE], 20.0, psi>),
    lit_while(FUEL_LOW,     below<vars[FUEL_TANK_A], 15.0>, below<vars[FUEL_TANK_B], 15.0>, below<vars[FUEL_TANK_C], 15.0>),
    lit_while(START,        equals<vars[ENGINE1_STARTER], 1.0>, equals<vars[ENGINE2_STARTER], 1.0>),
    lit_while(START_1,      equals<vars[ENGINE1_STARTER], 1.0>),
    lit_while(START_2,      equals<vars[ENGINE2_STARTER], 1.0>),
    lit_while(HYDRAULICS,   below<vars[HYDRAULICS_VALUE], 0.5>),
    lit_while(STALL,        equals<vars[STALL_WARNING], 1.0>),
    {&AMPS, amps_light, {}},
    lit_while(BEACON,       equals<vars[BEACON_LIGHT], 1.0>),
    lit_while(OVERSPEED,    equals<vars[OVERSPEED_WARNING], 1.0>),
    lit_while(VOLTS,        below<vars[BUS_VOLTAGE], 22.0>, equals<vars[VOLTS_WARNING], 1.0>),
    lit_while(STROBE,       equals<vars[STROBE_LIGHTS], 1.0>),
    lit_while(PARK_BRAKE,   above<vars[PARKING_BRAKE], 30000.0>),
    lit_while(VACUUM,       equals<vars[VACUUM_WARNING], 1.0>),
    lit_while(NAVIGATION,   equals<vars[NAVIGATION_LIGHTS], 1.0>),
    lit_while(BRAKES,       above<vars[BRAKE_VALUE], 20.0>),
    lit_while(PROP_DEICE,   equals<vars[PROPELLER_DEICE], 1.0>),
    lit_while(TAXI,         equals<vars[TAXI_LIGHT], 1.0>),
    lit_while(DOOR_OPEN,    equals<vars[DOOR], 1.0>),
    lit_while(PITOT,        equals<vars[PITOT_HEAT], 1.0>),
    lit_while(LANDING,      equals<vars[LANDING_LIGHT], 1.0>),
};
static_assert(in_order(LIGHTS, &LightRow::legend, LEGENDS), "the lights follow the legends' chain order");

// The power mask shows its own source value, token electrical_power, as its frame: at 0
// the dark cover over the field, at 1 the small patch in its corner.
double GAUGE_CALL power_mask(ElementHeader* mask) { return own_source_value(mask); }

constexpr LightIcon light_of(const LightRow& row) {
    return ruled(icon(row.legend->bitmap, row.legend->position, 2, row.update), row.rule);
}

// The face, the lights, and the power mask over them.
constexpr auto ELEMENTS = in_drawing_order(
    static_image(PANEL_FACE, {0, 0}),
    one_per_row(LIGHTS, light_of),
    with_source(icon(POWER_MASK, {FIELD.x, FIELD.y}, 2, power_mask), token::electrical_power));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

// ---- the lamp test ------------------------------------------------------------

// Held short of overflowing: any count above 1 leaves the test off all the same.
int32_t GAUGE_CALL switch_lamp_test(MousePosition*, uint32_t) {
    if (lamp_test < INT32_MAX) ++lamp_test;
    return 0;
}

constinit MouseArea mouse_areas[] = {
    parent_area(),
    tooltip(MODULE.tooltip),
    child_area(LAMP_TEST_AREA, CURSOR_HAND, MOUSE_LEFT_SINGLE, switch_lamp_test),
    end_of_parent(),
    end_of_list(),
};

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, vars, computed_slots);
