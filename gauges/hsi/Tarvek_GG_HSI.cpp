// The horizontal situation indicator: a compass card turning under a fixed
// lubber line, the heading bug, the course pointer with its deviation bar,
// the yellow ADF or GPS pointer and the blue second-receiver pointer, the
// glideslope, the marker lamp, the wind arrow, and the readouts above and
// below the card. Token navigation_source chooses the presentation: 0 radio, 1 GPS, and
// any value between shows both.
#include "framework/rules.h"
#include "gauges/hsi/Tarvek_GG_HSI.h"

namespace {

using namespace hsi;

// ---- module variables ------------------------------------------------------------

enum : int {
    POWER, HEADING, COURSE, HEADING_TARGET, VOR1_DISTANCE, VOR1_SPEED, ADF_BEARING,
    VOR2_DISTANCE, VOR2_SPEED, VOR2_BEARING, GLIDESLOPE, VOR1_DEVIATION, NAVIGATION_POWER,
    GLIDESLOPE_ALIVE, NAVIGATION_SOURCE, ADF_SIGNAL, VOR2_SIGNAL, VOR1_SIGNAL, GPS_DISTANCE,
    GPS_GROUND_SPEED, GPS_TRACK, GPS_DEVIATION, MARKER, HEADING_HOLD, WIND_DIRECTION, WIND_SPEED,
    MODULE_VAR_COUNT
};

constinit MODULE_VAR vars[] = {
    {token::electrical_power}, {token::heading}, {token::course}, {token::heading_target}, {token::nav1_distance},
    {token::nav1_speed}, {token::adf_relative_bearing}, {token::nav2_distance}, {token::nav2_speed},
    {token::nav2_relative_bearing}, {token::glideslope_deviation}, {token::nav1_deviation}, {token::navigation_power},
    {token::glideslope_usable}, {token::navigation_source}, {token::adf_usable}, {token::nav2_usable},
    {token::nav1_usable}, {token::gps_distance}, {token::gps_ground_speed}, {token::gps_track},
    {token::gps_cross_track}, {token::marker}, {token::heading_hold}, {token::wind_direction}, {token::wind_speed},
};
static_assert(std::size(vars) == MODULE_VAR_COUNT);

double heading() { return vars[HEADING].value; }
double course() { return vars[COURSE].value; }

// ---- computed slots --------------------------------------------------------------

// Token navigation_power truncated: the heading and navigation data are powered.
constinit int32_t navigation_power_flag = 0;
// The dashes of a receiver group show in place of its values: both power
// flags exactly 1 and no usable signal (VOR 1 in the radio presentation only).
constinit int32_t vor1_placeholder_flag = 0;
constinit int32_t vor2_placeholder_flag = 0;

bool both_powers_exactly_one() { return power_is_1() && navigation_power_flag == 1; }

int32_t vor1_placeholder(const MODULE_VAR* vor1_signal, int32_t) {
    return both_powers_exactly_one() && vor1_signal->value == 0.0 && vars[NAVIGATION_SOURCE].value == 0.0;
}

int32_t vor2_placeholder(const MODULE_VAR* vor2_signal, int32_t) {
    return both_powers_exactly_one() && vor2_signal->value == 0.0;
}

// In this order: the placeholders read the two flags just computed.
constinit ComputedSlot computed_slots[] = {
    power_flag_from(vars[POWER]),
    {&navigation_power_flag, &vars[NAVIGATION_POWER], truncated},
    {&vor1_placeholder_flag, &vars[VOR1_SIGNAL], vor1_placeholder},
    {&vor2_placeholder_flag, &vars[VOR2_SIGNAL], vor2_placeholder},
};

// ---- when an element shows ---------------------------------------------------------

// Navigation data: the power flag and the navigation power flag both not 0.
bool navigation() { return power_not_0() && navigation_power_flag != 0; }

// Radio: token navigation_source is not 1.0; GPS: it is not 0.0. Values between pass both.
bool radio() { return !is_1(vars[NAVIGATION_SOURCE]); }
bool gps() { return !is_0(vars[NAVIGATION_SOURCE]); }

bool navigation_radio() { return navigation() && radio(); }
bool navigation_gps() { return navigation() && gps(); }
bool heading_hold_on() { return navigation() && !is_0(vars[HEADING_HOLD]); }
bool adf_shown() { return navigation() && !is_0(vars[ADF_SIGNAL]) && radio(); }
bool vor1_values() { return navigation() && !is_0(vars[VOR1_SIGNAL]) && radio(); }
bool vor2_values() { return navigation() && !is_0(vars[VOR2_SIGNAL]); }
bool glideslope_shown() { return navigation() && !is_0(vars[GLIDESLOPE_ALIVE]) && radio(); }
// The power flag exactly 1 and token navigation_power itself exactly 1.0.
bool heading_hold_off() { return power_is_1() && is_1(vars[NAVIGATION_POWER]) && is_0(vars[HEADING_HOLD]); }
bool vor1_dashes() { return vor1_placeholder_flag == 1; }
bool vor2_dashes() { return vor2_placeholder_flag == 1; }

// ---- pointers ----------------------------------------------------------------------

// A needle's value: its reading, less the heading for a pointer that turns
// with the card.
enum class Turns { alone, with_card };

struct PointerRule {
    using Record = NeedleElement;
    ShownWhen shown;
    Reading value;
    Turns turns;
};

double GAUGE_CALL pointer(ElementHeader* needle) {
    const PointerRule& rule = rule_of<PointerRule>(needle);
    show_and_light(needle, rule.shown());
    double value = rule.value(needle);
    return rule.turns == Turns::with_card ? value - heading() : value;
}

using Pointer = Ruled<NeedleElement, PointerRule>;

template <const auto& table>
constexpr Pointer pointer_needle(int32_t bitmap, Point position, Point pivot, PointerRule rule) {
    return ruled(needle(bitmap, position, pivot, table_copy<table>, pointer), rule);
}

// A pointer that turns about the card centre.
template <const auto& table> constexpr Pointer card_pointer(int32_t bitmap, Point pivot, PointerRule rule) {
    return pointer_needle<table>(bitmap, CARD_CENTRE, pivot, rule);
}

// The card turns against the heading: 360 - heading puts the heading under
// the lubber line.
double GAUGE_CALL compass_card(ElementHeader* card) {
    show_and_light(card, power_not_0());
    return 360.0 - heading();
}

// Lubber line, index marks and marker boxes while the power flag is exactly
// 1, else the blank frame; never hidden.
double GAUGE_CALL display_overlay(ElementHeader* overlay) {
    set_bright(overlay);
    return power_is_1() ? 0.0 : 1.0;
}

// The scale while the first receiver has a glideslope, in the radio
// presentation, else the blank frame; never hidden. Tests token navigation_power itself,
// not the navigation power flag.
double GAUGE_CALL glideslope_scale(ElementHeader* scale) {
    set_bright(scale);
    bool alive = !is_0(vars[NAVIGATION_POWER]) && power_not_0() && !is_0(vars[VOR1_SIGNAL]) &&
                 !is_0(vars[GLIDESLOPE_ALIVE]) && radio();
    return alive ? 0.0 : 1.0;
}

// ---- deviation bars ----------------------------------------------------------------

// A bar laid along the course pointer and moved across it by a deviation,
// held to its limits.
struct BarRule {
    using Record = SpriteElement;
    ShownWhen shown;
    Reading deviation;
    HeldTo held_to;
};

double GAUGE_CALL bar_x(ElementHeader* bar) {
    show_and_light(bar, rule_of<BarRule>(bar).shown());
    return own_source_value(bar);
}

double GAUGE_CALL bar_y(ElementHeader* bar) {
    const BarRule& rule = rule_of<BarRule>(bar);
    show_and_light(bar, rule.shown());
    return held(rule.deviation(bar), rule.held_to);
}

double GAUGE_CALL bar_rotation(ElementHeader* bar) {
    show_and_light(bar, rule_of<BarRule>(bar).shown());
    return course() - heading() - 90.0;
}

using Bar = Ruled<SpriteElement, BarRule>;

constexpr Bar deviation_bar(int32_t bitmap, double y_scale, BarRule rule) {
    return ruled(sprite(bitmap, BAR_POSITION, CARD_CENTRE, y_scale, BAR_ROTATION_SCALE, bar_x, bar_y, bar_rotation),
                 rule);
}

// ---- marker lamp and glideslope diamond --------------------------------------------

// Token marker names the frame: 0 blank, 1 outer, 2 middle, 3 inner marker.
double GAUGE_CALL marker_lamp(ElementHeader* lamp) {
    show_and_light(lamp, navigation());
    return vars[MARKER].value;
}

double GAUGE_CALL diamond_x(ElementHeader* diamond) {
    show_and_light(diamond, glideslope_shown());
    return own_source_value(diamond);
}

double GAUGE_CALL diamond_y(ElementHeader* diamond) {
    show_and_light(diamond, glideslope_shown());
    return vars[GLIDESLOPE].value;
}

// ---- readouts ----------------------------------------------------------------------

// Held to 0 and an upper limit compared in double precision; a value above it
// becomes the limit's nearest single-precision value.
constexpr HeldTo zero_to(double limit, float above_limit) { return {0.0, limit, above_limit, AtLowBound::replaced}; }
constexpr HeldTo TENTHS_99 = zero_to(99.9, 99.9f);
constexpr HeldTo TENTHS_999 = zero_to(999.9, 999.9f);
constexpr HeldTo WHOLE_99 = zero_to(99.0f, 99.0f);
constexpr HeldTo WHOLE_999 = zero_to(999.0f, 999.0f);

// A time in minutes; 0 by 0 (no distance, no speed) is 0 minutes, never
// "nan". A distance over no speed is beyond every limit.
double minutes(double numerator, double denominator) {
    if (numerator == 0.0 && denominator == 0.0) return 0.0;
    return numerator / denominator;
}

// 0 while the distance or the speed is below 1.
double vor1_minutes(double distance) {
    double speed = vars[VOR1_SPEED].value;
    if (distance < 1.0 || speed < 1.0) return 0.0;
    return distance * 60.0 / speed;
}

double vor2_minutes(double distance) { return minutes(60.0 * distance, vars[VOR2_SPEED].value); }

double gps_minutes(double metres) {
    return minutes(nautical_miles(metres) * 60.0, knots(vars[GPS_GROUND_SPEED].value));
}

// Every box is 36 pixels high and ends at x = 452, two pixels past the gauge.
constexpr int32_t TEXT_RIGHT_EDGE = 452;
constexpr int32_t TEXT_HEIGHT = 36;

constexpr PrintedText text_field(Point position, uint32_t colour, Printed rule) {
    return printed_text(position, {TEXT_RIGHT_EDGE - position.x, TEXT_HEIGHT}, colour, rule);
}

// ---- the chain, in drawing order ---------------------------------------------------

constexpr auto ELEMENTS = in_drawing_order(
    static_image(BACKGROUND, {0, 0}),
    needle(CARD, CARD_CENTRE, CARD_PIVOT, table_copy<CARD_TABLE>, compass_card),

    //                          bitmap        pivot                   shown when       value                                 turns
    card_pointer<POINTER_TABLE>(HEADING_BUG,  HEADING_BUG_PIVOT,    {heading_hold_on, value_of<vars[HEADING_TARGET]>,      Turns::with_card}),
    icon(OVERLAY, {0, 0}, 2, display_overlay),
    icon(GLIDESLOPE_SCALE, GLIDESLOPE_SCALE_POSITION, 2, glideslope_scale),
    card_pointer<BEARING_TABLE>(ADF_POINTER,  YELLOW_POINTER_PIVOT, {adf_shown,       value_of<vars[ADF_BEARING]>,         Turns::alone}),
    card_pointer<BEARING_TABLE>(GPS_POINTER,  YELLOW_POINTER_PIVOT, {navigation_gps,  converted<vars[GPS_TRACK], dial_degrees>, Turns::with_card}),
    card_pointer<POINTER_TABLE>(VOR2_POINTER, BLUE_POINTER_PIVOT,   {vor2_values,     value_of<vars[VOR2_BEARING]>,        Turns::alone}),

    //         position     colour    shown when         value                                           held to     format
    text_field({208, 16},   WHITE,   {navigation,        value_of<vars[HEADING]>,                        UNHELD,     "%03.0f"}),
    card_pointer<POINTER_TABLE>(COURSE_POINTER, COURSE_POINTER_PIVOT, {navigation, value_of<vars[COURSE]>, Turns::with_card}),
    text_field({45, 41},    GREEN,   {navigation_radio,  value_of<vars[COURSE]>,                         UNHELD,     "CRS %03.0f"}),
    text_field({45, 41},    GREEN,   {navigation_gps,    value_of<vars[COURSE]>,                         UNHELD,     "DTK %03.0f"}),

    //            bitmap     y scale            shown when       deviation                        held to
    deviation_bar(RADIO_BAR, RADIO_BAR_SCALE, {vor1_values,    value_of<vars[VOR1_DEVIATION]>, UNHELD}),
    deviation_bar(GPS_BAR,   GPS_BAR_SCALE,   {navigation_gps, value_of<vars[GPS_DEVIATION]>,  within(-GPS_DEVIATION_LIMIT, GPS_DEVIATION_LIMIT)}),

    // Heading-hold legends.
    text_field({45, 16},    MAGENTA, {heading_hold_on,   value_of<vars[HEADING_TARGET]>,                 UNHELD,     "HDG %03.0f"}),
    text_field({45, 16},    MAGENTA, legend<"HDG OFF", 88, "%0.0f">(heading_hold_off)),

    // The VOR 1 group: the first receiver in the radio presentation, the GPS in the GPS one.
    text_field({45, 305},   GREEN,   legend<"VOR", 64, "%0.0f">(navigation_radio)),
    text_field({100, 305},  GREEN,   legend<"1", 51, "%.0f">(navigation_radio)),
    text_field({45, 305},   GREEN,   legend<"GPS", 62, "%.0f">(navigation_gps)),
    text_field({45, 330},   GREEN,   legend<"NM", 54, "%.0f">(navigation)),
    text_field({100, 330},  GREEN,   {vor1_values,       value_of<vars[VOR1_DISTANCE]>,                  TENTHS_99,  "%04.1f"}),
    text_field({100, 330},  GREEN,   {navigation_gps,    converted<vars[GPS_DISTANCE], nautical_miles>,  TENTHS_999, "%05.1f"}),
    text_field({45, 355},   GREEN,   legend<"KT", 48, "%.0f">(navigation)),
    text_field({100, 355},  GREEN,   {vor1_values,       value_of<vars[VOR1_SPEED]>,                     WHOLE_999,  "%03.0f"}),
    text_field({100, 355},  GREEN,   {navigation_gps,    converted<vars[GPS_GROUND_SPEED], knots>,       WHOLE_999,  "%03.0f"}),
    text_field({45, 380},   GREEN,   legend<"MIN", 44, "%.0f">(navigation)),
    text_field({100, 380},  GREEN,   {vor1_values,       converted<vars[VOR1_DISTANCE], vor1_minutes>,   WHOLE_99,   "%02.0f"}),
    text_field({100, 380},  GREEN,   {navigation_gps,    converted<vars[GPS_DISTANCE], gps_minutes>,     WHOLE_999,  "%03.0f"}),

    // Legends of the yellow pointer.
    text_field({208, 380},  YELLOW,  legend<"ADF", 41, "%0.0f">(navigation_radio)),
    text_field({208, 355},  YELLOW,  legend<"GPS", 89, "%.0f">(navigation_gps)),
    text_field({208, 380},  YELLOW,  legend<"TRK", 42, "%.0f">(navigation_gps)),

    // The VOR 2 group, in both presentations.
    text_field({300, 305},  BLUE,    legend<"VOR", 44, "%00.0f">(navigation)),
    text_field({355, 305},  BLUE,    legend<"2", 45, "%0.0f">(navigation)),
    text_field({300, 330},  BLUE,    legend<"NM", 48, "%.0f">(navigation)),
    text_field({355, 330},  BLUE,    {vor2_values,       value_of<vars[VOR2_DISTANCE]>,                  TENTHS_99,  "%04.1f"}),
    text_field({300, 355},  BLUE,    legend<"KT", 42, "%.0f">(navigation)),
    text_field({355, 355},  BLUE,    {vor2_values,       value_of<vars[VOR2_SPEED]>,                     WHOLE_999,  "%03.0f"}),
    text_field({300, 380},  BLUE,    legend<"MIN", 50, "%.0f">(navigation)),
    text_field({355, 380},  BLUE,    {vor2_values,       converted<vars[VOR2_DISTANCE], vor2_minutes>,   WHOLE_99,   "%02.0f"}),

    icon(MARKER_LAMP, MARKER_LAMP_POSITION, 4, marker_lamp),

    // The dashes that stand for a receiver's values while it has no signal.
    text_field({100, 330},  GREEN,   legend<"--.-", 58, "%.0f">(vor1_dashes)),
    text_field({100, 355},  GREEN,   legend<"---", 49, "%.0f">(vor1_dashes)),
    text_field({100, 380},  GREEN,   legend<"--", 50, "%.0f">(vor1_dashes)),
    text_field({355, 330},  BLUE,    legend<"--.-", 53, "%.0f">(vor2_dashes)),
    text_field({355, 355},  BLUE,    legend<"---", 45, "%.0f">(vor2_dashes)),
    text_field({355, 380},  BLUE,    legend<"--", 48, "%.0f">(vor2_dashes)),

    slider(GLIDESLOPE_DIAMOND, GLIDESLOPE_DIAMOND_POSITION, 0.0, GLIDESLOPE_DIAMOND_SCALE, diamond_x, diamond_y),
    pointer_needle<WIND_TABLE>(WIND_ARROW, WIND_ARROW_POSITION, WIND_ARROW_PIVOT,
                               {power_is_1, value_of<vars[WIND_DIRECTION]>, Turns::with_card}),

    // Wind: direction with a degree sign (0xB0 in Windows-1252) and a slash, then speed.
    text_field({317, 16},   WHITE,   {power_is_1,        value_of<vars[WIND_DIRECTION]>,                 UNHELD,     "%03.0f\xB0" "/"}),
    text_field({382, 16},  WHITE,   {power_is_1,       value_of<vars[WIND_SPEED]>,                   UNHELD,     "%02.0f"}));

constinit ChainOf<ELEMENTS> chain = linked(chain, ELEMENTS);

// ---- mouse areas -----------------------------------------------------------------

// Below the card, no legend: sends key::navigation_source with value 0, powered or not.
constinit MouseArea mouse_areas[] = {
    parent_area(),
    tooltip(MODULE.tooltip),
    child_area({189, 407, 36, 34}, CURSOR_HAND, MOUSE_LEFT_SINGLE, send_key_event_area<key::navigation_source>),
    end_of_parent(),
    end_of_list(),
};

} // namespace

constinit GaugeRegistration gauge =
    registration(MODULE.name, chain.element, mouse_areas, vars, computed_slots);
