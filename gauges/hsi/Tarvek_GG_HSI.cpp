// The horizontal situation indicator: a compass card turning under a fixed
// lubber line, the heading bug, the course pointer with its deviation bar,
// the yellow ADF or GPS pointer and the blue second-receiver pointer, the
// glideslope, the marker lamp, the wind arrow, and the readouts above and
// below the card. Token navigation_source chooses the presentation: 0 radio, 1 GPS, and
// any value between shows both.
#include <limits>

#include "framework/gauge.h"
#include "framework/text_style.h"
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

bool both_powers_exactly_one() { return power_flag == 1 && navigation_power_flag == 1; }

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

enum class Gate {
    power_is_one,     // power flag exactly 1
    navigation,       // power flag and navigation power flag both not 0
    heading_hold_off, // power flag 1, token navigation_power exactly 1.0, heading hold exactly 0.0
    vor1_dashes,      // VOR 1 placeholder flag 1
    vor2_dashes,      // VOR 2 placeholder flag 1
};

// Radio: token navigation_source is not 1.0; GPS: it is not 0.0. Values between pass both.
enum class Presentation { both, radio, gps };

// A gate, a token that must not be 0 (none when null), and a presentation.
struct Shown {
    Gate gate;
    const MODULE_VAR* needs = nullptr;
    Presentation presentation = Presentation::both;
};

bool gate_open(Gate gate) {
    switch (gate) {
    case Gate::power_is_one: return power_flag == 1;
    case Gate::navigation: return power_flag != 0 && navigation_power_flag != 0;
    case Gate::heading_hold_off:
        return power_flag == 1 && vars[NAVIGATION_POWER].value == 1.0 && vars[HEADING_HOLD].value == 0.0;
    case Gate::vor1_dashes: return vor1_placeholder_flag == 1;
    case Gate::vor2_dashes: return vor2_placeholder_flag == 1;
    }
    return false;
}

bool presented(Presentation presentation) {
    double source = vars[NAVIGATION_SOURCE].value;
    switch (presentation) {
    case Presentation::both: return true;
    case Presentation::radio: return source != 1.0;
    case Presentation::gps: return source != 0.0;
    }
    return false;
}

// Hidden unless the rule holds; then lit, whatever the rule said.
void show_and_light(ElementHeader* element, const Shown& rule) {
    show_when(element, gate_open(rule.gate) && (rule.needs == nullptr || rule.needs->value != 0.0) &&
                           presented(rule.presentation));
    set_bright(element);
}

//                                gate                    needs not 0               presentation
constexpr Shown NAVIGATION       {Gate::navigation};
constexpr Shown NAVIGATION_RADIO {Gate::navigation,       nullptr,                  Presentation::radio};
constexpr Shown NAVIGATION_GPS   {Gate::navigation,       nullptr,                  Presentation::gps};
constexpr Shown HEADING_HOLD_ON  {Gate::navigation,       &vars[HEADING_HOLD]};
constexpr Shown ADF_SHOWN        {Gate::navigation,       &vars[ADF_SIGNAL],        Presentation::radio};
constexpr Shown VOR1_VALUES      {Gate::navigation,       &vars[VOR1_SIGNAL],       Presentation::radio};
constexpr Shown VOR2_VALUES      {Gate::navigation,       &vars[VOR2_SIGNAL]};
constexpr Shown GLIDESLOPE_SHOWN {Gate::navigation,       &vars[GLIDESLOPE_ALIVE],  Presentation::radio};
constexpr Shown HEADING_HOLD_OFF {Gate::heading_hold_off};
constexpr Shown VOR1_DASHES      {Gate::vor1_dashes};
constexpr Shown VOR2_DASHES      {Gate::vor2_dashes};
constexpr Shown DISPLAY_ON       {Gate::power_is_one};

// ---- pointers ----------------------------------------------------------------------

// A needle's value: its token times a factor, less the heading for a pointer
// that turns with the card.
enum class Turns { alone, with_card };

struct PointerRule {
    using Record = NeedleElement;
    const MODULE_VAR* token;
    double factor;
    Turns turns;
    Shown shown;
};

double GAUGE_CALL pointer(ElementHeader* needle) {
    const PointerRule& rule = rule_of<PointerRule>(needle);
    show_and_light(needle, rule.shown);
    double value = rule.token->value * rule.factor;
    return rule.turns == Turns::with_card ? value - heading() : value;
}

using Pointer = Ruled<NeedleElement, PointerRule>;

template <const auto& table>
constexpr Pointer pointer_needle(int32_t bitmap, Point position, Point pivot, PointerRule rule, NextList* next_list) {
    return ruled(needle(bitmap, position, pivot, table_copy<table>, pointer, next_list), rule);
}

// A pointer that turns about the card centre.
template <const auto& table>
constexpr Pointer card_pointer(int32_t bitmap, Point pivot, PointerRule rule, NextList* next_list) {
    return pointer_needle<table>(bitmap, CARD_CENTRE, pivot, rule, next_list);
}

// Radians of the GPS course angle to degrees: this factor, not 180/pi.
constexpr double DEGREES_PER_RADIAN = 57.2978;

// The card turns against the heading: 360 - heading puts the heading under
// the lubber line.
double GAUGE_CALL compass_card(ElementHeader* card) {
    show_when(card, power_flag != 0);
    set_bright(card);
    return 360.0 - heading();
}

// Lubber line, index marks and marker boxes while the power flag is exactly
// 1, else the blank frame; never hidden.
double GAUGE_CALL display_overlay(ElementHeader* overlay) {
    set_bright(overlay);
    return power_flag == 1 ? 0.0 : 1.0;
}

// The scale while the first receiver has a glideslope, in the radio
// presentation, else the blank frame; never hidden. Tests token navigation_power itself,
// not the navigation power flag.
double GAUGE_CALL glideslope_scale(ElementHeader* scale) {
    set_bright(scale);
    bool alive = vars[NAVIGATION_POWER].value != 0.0 && power_flag != 0 && vars[VOR1_SIGNAL].value != 0.0 &&
                 vars[GLIDESLOPE_ALIVE].value != 0.0 && vars[NAVIGATION_SOURCE].value != 1.0;
    return alive ? 0.0 : 1.0;
}

// ---- deviation bars ----------------------------------------------------------------

// A bar laid along the course pointer and moved across it by a deviation,
// held to ±limit (from above first, then from below).
struct BarRule {
    using Record = SpriteElement;
    const MODULE_VAR* deviation;
    double limit;
    Shown shown;
};

double GAUGE_CALL bar_x(ElementHeader* bar) {
    show_and_light(bar, rule_of<BarRule>(bar).shown);
    return own_source_value(bar);
}

double GAUGE_CALL bar_y(ElementHeader* bar) {
    const BarRule& rule = rule_of<BarRule>(bar);
    show_and_light(bar, rule.shown);
    double deviation = rule.deviation->value;
    if (deviation > rule.limit) deviation = rule.limit;
    if (deviation < -rule.limit) deviation = -rule.limit;
    return deviation;
}

double GAUGE_CALL bar_rotation(ElementHeader* bar) {
    show_and_light(bar, rule_of<BarRule>(bar).shown);
    return course() - heading() - 90.0;
}

using Bar = Ruled<SpriteElement, BarRule>;

constexpr Bar deviation_bar(int32_t bitmap, double y_scale, BarRule rule, NextList* next_list) {
    return ruled(sprite(bitmap, BAR_POSITION, CARD_CENTRE, y_scale, BAR_ROTATION_SCALE, bar_x, bar_y, bar_rotation,
                        next_list),
                 rule);
}

constexpr double UNLIMITED = std::numeric_limits<double>::infinity();

// ---- marker lamp and glideslope diamond --------------------------------------------

// Token marker names the frame: 0 blank, 1 outer, 2 middle, 3 inner marker.
double GAUGE_CALL marker_lamp(ElementHeader* lamp) {
    show_and_light(lamp, NAVIGATION);
    return vars[MARKER].value;
}

double GAUGE_CALL diamond_x(ElementHeader* diamond) {
    show_and_light(diamond, GLIDESLOPE_SHOWN);
    return own_source_value(diamond);
}

double GAUGE_CALL diamond_y(ElementHeader* diamond) {
    show_and_light(diamond, GLIDESLOPE_SHOWN);
    return vars[GLIDESLOPE].value;
}

// ---- readouts ----------------------------------------------------------------------

// An upper limit compared in double precision and replaced by its nearest
// single-precision value; a held value below 0 becomes 0.
struct Limit {
    bool held;
    double above;
    float replaced_by;
};
constexpr Limit NO_LIMIT{false, 0.0, 0.0f};
constexpr Limit TENTHS_99{true, 99.9, 99.9f};
constexpr Limit TENTHS_999{true, 999.9, 999.9f};
constexpr Limit WHOLE_99{true, 99.0f, 99.0f};
constexpr Limit WHOLE_999{true, 999.0f, 999.0f};

// A -0 (a tiny negative value narrowed) counts as below 0, so that it never
// prints as "-0".
double held(double value, const Limit& limit) {
    if (!limit.held) return value;
    if (value > limit.above) value = limit.replaced_by;
    if (value <= 0.0) value = 0.0;
    return value;
}

// What a readout prints: a token converted, or (no token) the element's own
// value, which its format pushes out of the box.
struct Readout {
    using Record = StringElement;
    const char* format;
    const MODULE_VAR* token;
    double (*convert)(double token_value);
    Limit limit;
    Shown shown;
};

// Narrowed to single precision before the limits, as the text writer does
// before printing.
double GAUGE_CALL readout(ElementHeader* text) {
    const Readout& rule = rule_of<Readout>(text);
    double value = rule.token != nullptr ? rule.convert(rule.token->value) : own_source_value(text);
    value = held(narrow_to_float(value), rule.limit);
    show_and_light(text, rule.shown);
    write_text(text, rule.format, value);
    return 0.0;
}

double metres_to_nautical_miles(double metres) { return metres * 0.0005399568; }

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
    return minutes(metres_to_nautical_miles(metres) * 60.0, knots(vars[GPS_GROUND_SPEED].value));
}

// A fixed legend: the legend, its blanks and the element's own value.
template <FormatText text, std::size_t blanks, FormatText conversion> constexpr Readout legend(Shown shown) {
    return {label_and_blanks<text, blanks, conversion>, nullptr, nullptr, NO_LIMIT, shown};
}

using RuledText = Ruled<StringElement, Readout>;

// Every box is 36 pixels high and ends at x = 452, two pixels past the gauge.
constexpr int32_t TEXT_RIGHT_EDGE = 452;
constexpr int32_t TEXT_HEIGHT = 36;

constexpr RuledText text_field(Point position, uint32_t colour, Readout rule, NextList* next_list) {
    return ruled(text(position, {TEXT_RIGHT_EDGE - position.x, TEXT_HEIGHT}, colour, readout, next_list), rule);
}

// ---- the chain, in drawing order ---------------------------------------------------

struct Chain {
    StaticImageElement background;            NextList to_card;
    NeedleElement      card;                  NextList to_heading_bug;
    Pointer            heading_bug;           NextList to_overlay;
    IconElement        overlay;               NextList to_glideslope_scale;
    IconElement        glideslope_scale;      NextList to_adf_pointer;
    Pointer            adf_pointer;           NextList to_gps_pointer;
    Pointer            gps_pointer;           NextList to_vor2_pointer;
    Pointer            vor2_pointer;          NextList to_heading_readout;
    RuledText          heading_readout;       NextList to_course_pointer;
    Pointer            course_pointer;        NextList to_crs;
    RuledText          crs;                   NextList to_dtk;
    RuledText          dtk;                   NextList to_radio_bar;
    Bar                radio_bar;             NextList to_gps_bar;
    Bar                gps_bar;               NextList to_hdg;
    RuledText          hdg;                   NextList to_hdg_off;
    RuledText          hdg_off;               NextList to_vor1_label;
    RuledText          vor1_label;            NextList to_vor1_number;
    RuledText          vor1_number;           NextList to_gps_label;
    RuledText          gps_label;             NextList to_nm;
    RuledText          nm;                    NextList to_vor1_distance;
    RuledText          vor1_distance;         NextList to_gps_distance;
    RuledText          gps_distance;          NextList to_kt;
    RuledText          kt;                    NextList to_vor1_speed;
    RuledText          vor1_speed;            NextList to_gps_speed;
    RuledText          gps_speed;             NextList to_min;
    RuledText          min;                   NextList to_vor1_time;
    RuledText          vor1_time;             NextList to_gps_time;
    RuledText          gps_time;              NextList to_adf_legend;
    RuledText          adf_legend;            NextList to_gps_legend;
    RuledText          gps_legend;            NextList to_trk_legend;
    RuledText          trk_legend;            NextList to_vor2_label;
    RuledText          vor2_label;            NextList to_vor2_number;
    RuledText          vor2_number;           NextList to_vor2_nm;
    RuledText          vor2_nm;               NextList to_vor2_distance;
    RuledText          vor2_distance;         NextList to_vor2_kt;
    RuledText          vor2_kt;               NextList to_vor2_speed;
    RuledText          vor2_speed;            NextList to_vor2_min;
    RuledText          vor2_min;              NextList to_vor2_time;
    RuledText          vor2_time;             NextList to_marker_lamp;
    IconElement        marker_lamp;           NextList to_vor1_distance_dashes;
    RuledText          vor1_distance_dashes;  NextList to_vor1_speed_dashes;
    RuledText          vor1_speed_dashes;     NextList to_vor1_time_dashes;
    RuledText          vor1_time_dashes;      NextList to_vor2_distance_dashes;
    RuledText          vor2_distance_dashes;  NextList to_vor2_speed_dashes;
    RuledText          vor2_speed_dashes;     NextList to_vor2_time_dashes;
    RuledText          vor2_time_dashes;      NextList to_glideslope_diamond;
    SliderElement      glideslope_diamond;    NextList to_wind_arrow;
    Pointer            wind_arrow;            NextList to_wind_direction;
    RuledText          wind_direction;        NextList to_wind_speed;
    RuledText          wind_speed;
};

constinit Chain chain = {
    static_image(BACKGROUND, {0, 0}, &chain.to_card), next(chain.card),
    needle(CARD, CARD_CENTRE, CARD_PIVOT, table_copy<CARD_TABLE>, compass_card, &chain.to_heading_bug),
    next(chain.heading_bug),

    //                          bitmap       pivot                  token                   factor              turns             shown when
    card_pointer<POINTER_TABLE>(HEADING_BUG, HEADING_BUG_PIVOT,    {&vars[HEADING_TARGET], 1.0,                Turns::with_card, HEADING_HOLD_ON},
                                &chain.to_overlay), next(chain.overlay),
    icon(OVERLAY, {0, 0}, 2, display_overlay, &chain.to_glideslope_scale), next(chain.glideslope_scale),
    icon(GLIDESLOPE_SCALE, GLIDESLOPE_SCALE_POSITION, 2, glideslope_scale, &chain.to_adf_pointer), next(chain.adf_pointer),
    card_pointer<BEARING_TABLE>(ADF_POINTER, YELLOW_POINTER_PIVOT, {&vars[ADF_BEARING],    1.0,                Turns::alone,     ADF_SHOWN},
                                &chain.to_gps_pointer), next(chain.gps_pointer),
    card_pointer<BEARING_TABLE>(GPS_POINTER, YELLOW_POINTER_PIVOT, {&vars[GPS_TRACK],      DEGREES_PER_RADIAN, Turns::with_card, NAVIGATION_GPS},
                                &chain.to_vor2_pointer), next(chain.vor2_pointer),
    card_pointer<POINTER_TABLE>(VOR2_POINTER, BLUE_POINTER_PIVOT,  {&vars[VOR2_BEARING],   1.0,                Turns::alone,     VOR2_VALUES},
                                &chain.to_heading_readout), next(chain.heading_readout),

    //         position    colour  format         token           convert  limit     shown when
    text_field({208, 16}, WHITE, {"%03.0f",     &vars[HEADING], as_is,   NO_LIMIT, NAVIGATION},       &chain.to_course_pointer), next(chain.course_pointer),
    card_pointer<POINTER_TABLE>(COURSE_POINTER, COURSE_POINTER_PIVOT, {&vars[COURSE], 1.0, Turns::with_card, NAVIGATION},
                                &chain.to_crs), next(chain.crs),
    text_field({45, 41},  GREEN, {"CRS %03.0f", &vars[COURSE],  as_is,   NO_LIMIT, NAVIGATION_RADIO}, &chain.to_dtk), next(chain.dtk),
    text_field({45, 41},  GREEN, {"DTK %03.0f", &vars[COURSE],  as_is,   NO_LIMIT, NAVIGATION_GPS},   &chain.to_radio_bar), next(chain.radio_bar),

    //            bitmap     y scale          deviation               limit                shown when
    deviation_bar(RADIO_BAR, RADIO_BAR_SCALE, {&vars[VOR1_DEVIATION], UNLIMITED,           VOR1_VALUES},    &chain.to_gps_bar), next(chain.gps_bar),
    deviation_bar(GPS_BAR,   GPS_BAR_SCALE,   {&vars[GPS_DEVIATION],  GPS_DEVIATION_LIMIT, NAVIGATION_GPS}, &chain.to_hdg), next(chain.hdg),

    // Heading-hold legends.
    text_field({45, 16},   MAGENTA, {"HDG %03.0f", &vars[HEADING_TARGET], as_is, NO_LIMIT, HEADING_HOLD_ON}, &chain.to_hdg_off), next(chain.hdg_off),
    text_field({45, 16},   MAGENTA, legend<"HDG OFF", 88, "%0.0f">(HEADING_HOLD_OFF),                     &chain.to_vor1_label), next(chain.vor1_label),

    // The VOR 1 group: the first receiver in the radio presentation, the GPS in the GPS one.
    text_field({45, 305},  GREEN, legend<"VOR", 64, "%0.0f">(NAVIGATION_RADIO),                                           &chain.to_vor1_number), next(chain.vor1_number),
    text_field({100, 305}, GREEN, legend<"1", 51, "%.0f">(NAVIGATION_RADIO),                                              &chain.to_gps_label), next(chain.gps_label),
    text_field({45, 305},  GREEN, legend<"GPS", 62, "%.0f">(NAVIGATION_GPS),                                              &chain.to_nm), next(chain.nm),
    text_field({45, 330},  GREEN, legend<"NM", 54, "%.0f">(NAVIGATION),                                                   &chain.to_vor1_distance), next(chain.vor1_distance),
    text_field({100, 330}, GREEN, {"%04.1f", &vars[VOR1_DISTANCE],    as_is,                      TENTHS_99,  VOR1_VALUES},    &chain.to_gps_distance), next(chain.gps_distance),
    text_field({100, 330}, GREEN, {"%05.1f", &vars[GPS_DISTANCE],     metres_to_nautical_miles,   TENTHS_999, NAVIGATION_GPS}, &chain.to_kt), next(chain.kt),
    text_field({45, 355},  GREEN, legend<"KT", 48, "%.0f">(NAVIGATION),                                                   &chain.to_vor1_speed), next(chain.vor1_speed),
    text_field({100, 355}, GREEN, {"%03.0f", &vars[VOR1_SPEED],       as_is,                      WHOLE_999,  VOR1_VALUES},    &chain.to_gps_speed), next(chain.gps_speed),
    text_field({100, 355}, GREEN, {"%03.0f", &vars[GPS_GROUND_SPEED], knots, WHOLE_999,  NAVIGATION_GPS}, &chain.to_min), next(chain.min),
    text_field({45, 380},  GREEN, legend<"MIN", 44, "%.0f">(NAVIGATION),                                                  &chain.to_vor1_time), next(chain.vor1_time),
    text_field({100, 380}, GREEN, {"%02.0f", &vars[VOR1_DISTANCE],    vor1_minutes,               WHOLE_99,   VOR1_VALUES},    &chain.to_gps_time), next(chain.gps_time),
    text_field({100, 380}, GREEN, {"%03.0f", &vars[GPS_DISTANCE],     gps_minutes,                WHOLE_999,  NAVIGATION_GPS}, &chain.to_adf_legend), next(chain.adf_legend),

    // Legends of the yellow pointer.
    text_field({208, 380}, YELLOW, legend<"ADF", 41, "%0.0f">(NAVIGATION_RADIO), &chain.to_gps_legend), next(chain.gps_legend),
    text_field({208, 355}, YELLOW, legend<"GPS", 89, "%.0f">(NAVIGATION_GPS),    &chain.to_trk_legend), next(chain.trk_legend),
    text_field({208, 380}, YELLOW, legend<"TRK", 42, "%.0f">(NAVIGATION_GPS),    &chain.to_vor2_label), next(chain.vor2_label),

    // The VOR 2 group, in both presentations.
    text_field({300, 305}, BLUE, legend<"VOR", 44, "%00.0f">(NAVIGATION),                           &chain.to_vor2_number), next(chain.vor2_number),
    text_field({355, 305}, BLUE, legend<"2", 45, "%0.0f">(NAVIGATION),                              &chain.to_vor2_nm), next(chain.vor2_nm),
    text_field({300, 330}, BLUE, legend<"NM", 48, "%.0f">(NAVIGATION),                              &chain.to_vor2_distance), next(chain.vor2_distance),
    text_field({355, 330}, BLUE, {"%04.1f", &vars[VOR2_DISTANCE], as_is,        TENTHS_99, VOR2_VALUES}, &chain.to_vor2_kt), next(chain.vor2_kt),
    text_field({300, 355}, BLUE, legend<"KT", 42, "%.0f">(NAVIGATION),                              &chain.to_vor2_speed), next(chain.vor2_speed),
    text_field({355, 355}, BLUE, {"%03.0f", &vars[VOR2_SPEED],    as_is,        WHOLE_999, VOR2_VALUES}, &chain.to_vor2_min), next(chain.vor2_min),
    text_field({300, 380}, BLUE, legend<"MIN", 50, "%.0f">(NAVIGATION),                             &chain.to_vor2_time), next(chain.vor2_time),
    text_field({355, 380}, BLUE, {"%02.0f", &vars[VOR2_DISTANCE], vor2_minutes, WHOLE_99,  VOR2_VALUES}, &chain.to_marker_lamp), next(chain.marker_lamp),

    icon(MARKER_LAMP, MARKER_LAMP_POSITION, 4, marker_lamp, &chain.to_vor1_distance_dashes), next(chain.vor1_distance_dashes),

    // The dashes that stand for a receiver's values while it has no signal.
    text_field({100, 330}, GREEN, legend<"--.-", 58, "%.0f">(VOR1_DASHES), &chain.to_vor1_speed_dashes), next(chain.vor1_speed_dashes),
    text_field({100, 355}, GREEN, legend<"---", 49, "%.0f">(VOR1_DASHES),  &chain.to_vor1_time_dashes), next(chain.vor1_time_dashes),
    text_field({100, 380}, GREEN, legend<"--", 50, "%.0f">(VOR1_DASHES),   &chain.to_vor2_distance_dashes), next(chain.vor2_distance_dashes),
    text_field({355, 330}, BLUE,  legend<"--.-", 53, "%.0f">(VOR2_DASHES), &chain.to_vor2_speed_dashes), next(chain.vor2_speed_dashes),
    text_field({355, 355}, BLUE,  legend<"---", 45, "%.0f">(VOR2_DASHES),  &chain.to_vor2_time_dashes), next(chain.vor2_time_dashes),
    text_field({355, 380}, BLUE,  legend<"--", 48, "%.0f">(VOR2_DASHES),   &chain.to_glideslope_diamond), next(chain.glideslope_diamond),

    slider(GLIDESLOPE_DIAMOND, GLIDESLOPE_DIAMOND_POSITION, 0.0, GLIDESLOPE_DIAMOND_SCALE, diamond_x, diamond_y,
           &chain.to_wind_arrow), next(chain.wind_arrow),
    pointer_needle<WIND_TABLE>(WIND_ARROW, WIND_ARROW_POSITION, WIND_ARROW_PIVOT,
                               {&vars[WIND_DIRECTION], 1.0, Turns::with_card, DISPLAY_ON}, &chain.to_wind_direction),
    next(chain.wind_direction),

    // Wind: direction with a degree sign (0xB0 in Windows-1252) and a slash, then speed.
    text_field({317, 16}, WHITE, {"%03.0f\xB0" "/", &vars[WIND_DIRECTION], as_is, NO_LIMIT, DISPLAY_ON}, &chain.to_wind_speed),
    next(chain.wind_speed),
    text_field({382, 16}, WHITE, {"%02.0f",         &vars[WIND_SPEED],     as_is, NO_LIMIT, DISPLAY_ON}, nullptr),
};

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
    registration(MODULE.name, chain.background, mouse_areas, vars, computed_slots);
