// The autopilot panel: ten mode buttons whose lamps show their modes, amber
// readouts of the targets the autopilot holds, and the window halves that
// lower and raise those targets. Every lamp and figure is a token shown as it
// comes; every click is one key event with the value 0, sent whether or not
// the panel has power.
#include "framework/gauge.h"
#include "gauges/autopilot/Tarvek_autopilot_S.h"

namespace {

using namespace autopilot;

enum : int {
    FLIGHT_DIRECTOR, AUTOPILOT_ENGAGED, POWER, AIRSPEED_HOLD, HEADING_HOLD, NAV_HOLD, APPROACH_MODE,
    BACK_COURSE_MODE, ALTITUDE_HOLD, WING_LEVELER, YAW_DAMPER, AIRSPEED_TARGET, HEADING_TARGET,
    ALTITUDE_TARGET, VERTICAL_SPEED_TARGET, COURSE, VARIABLE_COUNT
};

constinit MODULE_VAR module_vars[] = {
    {792}, {103}, {769}, {115}, {106}, {105}, {112}, {113}, {108}, {104}, {114}, {116}, {107}, {109}, {120}, {854},
};
static_assert(std::size(module_vars) == VARIABLE_COUNT);

constinit ComputedSlot computed_slots[] = {power_flag_from(module_vars[POWER])};

// ---- button lamps ---------------------------------------------------------------

struct LampRule {
    using Record = IconElement;
    const MODULE_VAR* mode;
};

using Lamp = Ruled<IconElement, LampRule>;

// The mode's token as the button's frame (0 unlit, 1 lit); hidden while the
// panel is dark.
double GAUGE_CALL lamp(ElementHeader* button) {
    show_when(button, power_flag != 0);
    return rule_of<LampRule>(button).mode->value;
}

constexpr Lamp button_lamp(const Button& button, int mode, NextList* next_list) {
    return ruled(icon(button.bitmap, button.position, 2, lamp, next_list), LampRule{&module_vars[mode]});
}

// ---- readouts -----------------------------------------------------------------

// The vertical-speed target has two readouts in one place: zero and climb,
// and descents of 50 and more, which print their sign where the other has
// its blank. Targets between them show none.
enum class Shown { always, not_below_zero, not_above_minus_50 };

struct ReadoutRule {
    using Record = StringElement;
    const MODULE_VAR* target;
    const char* format;
    Shown shown;

    // On the single-precision value, against single-precision constants.
    bool shows(double narrowed) const {
        switch (shown) {
        case Shown::always: return true;
        case Shown::not_below_zero: return !(narrowed < 0.0);
        case Shown::not_above_minus_50: return !(narrowed > double{-50.0f});
        }
        return false;
    }
};

using Text = Ruled<StringElement, ReadoutRule>;

// The target narrowed to single precision, tested, lit and printed; the text
// is written whether the readout shows or not.
double GAUGE_CALL readout(ElementHeader* text) {
    const ReadoutRule& rule = rule_of<ReadoutRule>(text);
    const double narrowed = narrow_to_float(rule.target->value);
    show_when(text, power_flag != 0 && rule.shows(narrowed));
    set_bright(text);
    write_text(text, rule.format, narrowed);
    return 0.0;
}

constexpr Text target_readout(const Readout& place, int target, const char* format, Shown shown,
                              NextList* next_list = nullptr) {
    return ruled(text(place.position, place.box, READOUT_COLOUR, readout, next_list),
                 ReadoutRule{&module_vars[target], format, shown});
}

// ---- the chain ------------------------------------------------------------------

struct Chain {
    StaticImageElement face;         NextList to_fd;
    Lamp               fd;           NextList to_ap;
    Lamp               ap;           NextList to_ias;
    Lamp               ias;          NextList to_hdg;
    Lamp               hdg;          NextList to_nav;
    Lamp               nav;          NextList to_apr;
    Lamp               apr;          NextList to_rev;
    Lamp               rev;          NextList to_alt;
    Lamp               alt;          NextList to_lvl;
    Lamp               lvl;          NextList to_yd;
    Lamp               yd;           NextList to_ias_window;
    Text               ias_window;   NextList to_hdg_window;
    Text               hdg_window;   NextList to_nav_window;
    Text               nav_window;   NextList to_alt_readout;
    Text               alt_readout;  NextList to_vsi_climb;
    Text               vsi_climb;    NextList to_vsi_descent;
    Text               vsi_descent;
};

constinit Chain chain = {
    static_image(PANEL_FACE, {0, 0}, &chain.to_fd),                                                      next(chain.fd),
    button_lamp(FD,  FLIGHT_DIRECTOR,   &chain.to_ap),                                                    next(chain.ap),
    button_lamp(AP,  AUTOPILOT_ENGAGED, &chain.to_ias),                                                   next(chain.ias),
    button_lamp(IAS, AIRSPEED_HOLD,     &chain.to_hdg),                                                   next(chain.hdg),
    button_lamp(HDG, HEADING_HOLD,      &chain.to_nav),                                                   next(chain.nav),
    button_lamp(NAV, NAV_HOLD,          &chain.to_apr),                                                   next(chain.apr),
    button_lamp(APR, APPROACH_MODE,     &chain.to_rev),                                                   next(chain.rev),
    button_lamp(REV, BACK_COURSE_MODE,  &chain.to_alt),                                                   next(chain.alt),
    button_lamp(ALT, ALTITUDE_HOLD,     &chain.to_lvl),                                                   next(chain.lvl),
    button_lamp(LVL, WING_LEVELER,      &chain.to_yd),                                                    next(chain.yd),
    button_lamp(YD,  YAW_DAMPER,        &chain.to_ias_window),                                            next(chain.ias_window),
    //             place        target                 format        shown
    target_readout(IAS_WINDOW,  AIRSPEED_TARGET,       "%03.0f",     Shown::always,             &chain.to_hdg_window),  next(chain.hdg_window),
    target_readout(HDG_WINDOW,  HEADING_TARGET,        "%03.0f",     Shown::always,             &chain.to_nav_window),  next(chain.nav_window),
    target_readout(NAV_WINDOW,  COURSE,                "%03.0f",     Shown::always,             &chain.to_alt_readout), next(chain.alt_readout),
    target_readout(ALT_READOUT, ALTITUDE_TARGET,       "ALT %05.0f", Shown::always,             &chain.to_vsi_climb),   next(chain.vsi_climb),
    target_readout(VSI_READOUT, VERTICAL_SPEED_TARGET, "VSI %05.0f", Shown::not_below_zero,     &chain.to_vsi_descent), next(chain.vsi_descent),
    target_readout(VSI_READOUT, VERTICAL_SPEED_TARGET, "VSI%06.0f",  Shown::not_above_minus_50),
};

// ---- mouse areas ----------------------------------------------------------------

// A mode button, clicked once; a window half, repeated while held.
template <uint32_t event> constexpr MouseArea button(Box box) {
    return child_area(box, CURSOR_HAND, MOUSE_LEFT_SINGLE, send_key_event_area<event>);
}
template <uint32_t event> constexpr MouseArea lower(Box box) {
    return child_area(box, CURSOR_DOWN_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, send_key_event_area<event>);
}
template <uint32_t event> constexpr MouseArea raise(Box box) {
    return child_area(box, CURSOR_UP_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, send_key_event_area<event>);
}

constinit MouseArea mouse_areas[] = {
    parent_area(),
    tooltip(MODULE.tooltip),
    button<0x102f0>({  7, 28, 26, 18}),  // FD
    button<0x1002c>({  6, 52, 27, 18}),  // AP
    button<0x10163>({ 41, 53, 27, 18}),  // IAS
    button<0x10106>({ 77, 52, 25, 18}),  // HDG
    button<0x100c1>({111, 53, 26, 17}),  // NAV
    button<0x100bc>({146, 52, 27, 18}),  // APR
    button<0x100c0>({182, 52, 26, 19}),  // REV
    button<0x10107>({215,  5, 28, 18}),  // ALT
    button<0x100bf>({216, 28, 27, 19}),  // LVL
    button<0x10101>({217, 52, 26, 18}),  // YD
    lower <0x10169>(IAS_HALVES.lower),   // airspeed target
    raise <0x10168>(IAS_HALVES.raise),
    lower <0x10158>(HDG_HALVES.lower),   // heading target
    raise <0x10157>(HDG_HALVES.raise),
    lower <0x1007e>(NAV_HALVES.lower),   // course
    raise <0x1007f>(NAV_HALVES.raise),
    lower <0x10167>({ 77,  6, 21, 19}),  // vertical-speed target
    raise <0x10166>({ 98,  8, 23, 17}),
    lower <0x10165>({160,  8, 22, 18}),  // altitude target
    raise <0x10164>({181,  7, 26, 21}),
    end_of_parent(),
    end_of_list(),
};

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.face, mouse_areas, module_vars, computed_slots);
