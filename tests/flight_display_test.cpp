// The flight display gauges as the host sees them after a frame: for each
// state of the simulation, which elements show (and which wait for the power
// flag to be exactly 1 rather than not 0), the values they take with their
// holds at and past their ends, and the readouts' texts, narrowed to single
// precision before printing; the shared readout boxes; the refresh order,
// the first draw clearing the computed slots, tooltips and mouse areas; and
// the two backgrounds that are one picture each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;

using Tokens = std::vector<std::pair<uint32_t, double>>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// An element's value on one axis (0 x or the only value, 1 y, 2 rotation).
struct Value {
    int element; // chain order, the background 0
    int axis;
    double value;
};

// A string element's text.
struct Text {
    int element;
    std::string text;
};

// One state to try. Only the elements named in values and texts have those checked, but shown
// covers the whole chain, so its length must equal the number of elements.
struct Row {
    const char* name;
    Tokens tokens;      // set over the gauge's base state
    const char* shown;  // one mark per element in chain order: '+' drawn, '-' hidden
    // Empty by default, as is texts, so a row that is only about visibility can end after shown.
    std::vector<Value> values = {};
    std::vector<Text> texts = {};
};

// All that the tests need to know about one gauge. The same tests run over each entry, so a new
// state is added as a row and needs no code.
struct DisplayGauge {
    const char* module;
    const char* tooltip; // nullptr: none
    // The whole list of lookups one refresh makes. It is compared as a sequence, so a token left
    // out, added, repeated or moved fails.
    std::vector<uint32_t> refresh_order;
    // Set again before each row. A token that a row changes should be listed here as well, or its
    // value stays for the rows after it.
    Tokens base;           // a powered state every row starts from
    // Icons that show a blank frame still count as drawn here, because their hidden flag is clear.
    const char* unpowered; // what shows while the power flag is 0
    // The first row has a second use: the first-draw test takes it as the powered state, so there
    // must be one and its power flag must be 1.
    std::vector<Row> rows;
};

// Lets GoogleTest print the parameter by its module name.
std::ostream& operator<<(std::ostream& out, const DisplayGauge& gauge) { return out << gauge.module; }

// ---- the attitude indicator --------------------------------------------------
// Elements: 0 background, 1 horizon, 2 command bars, 3 bank pointer, 4 ball,
// 5 overlay, 6 lateral scale, 7 glideslope scale, 8 glideslope diamond,
// 9 localizer diamond, 10 GPS diamond, 11 height readout, 12 band pointer.
// The three icons are always drawn: frame 1 is their blank.
enum { HORIZON = 1, COMMAND_BARS, BANK_POINTER, BALL, OVERLAY, LATERAL_SCALE, GLIDESLOPE_SCALE,
       GLIDESLOPE_DIAMOND, LOCALIZER_DIAMOND, GPS_DIAMOND, HEIGHT, BAND_POINTER };

// In the first row the only '-' is at position 10: the GPS diamond, hidden while the navigation
// source is 0. At source 0.5 both lateral diamonds show, as each is hidden only by the other's
// exact value. The ball alone waits for power exactly 1. The band pointer falls by 100 for each
// 32767 of lift reserve: 0 gives 100, 16383.5 gives 50, 65534 gives -100. The height turns metres
// into feet less a correction of about 6: 1000 metres are 3280.84 feet and read 03275. The sum
// can't fall below 0.
const DisplayGauge ATTITUDE{
    "Tarvek_GG_Attitude", nullptr,
    {
        token::bank, token::pitch, token::director_pitch, token::director_bank, token::electrical_power,
        token::lift_reserve, token::flight_director, token::ball, token::navigation_power, token::nav1_usable,
        token::navigation_source, token::glideslope_usable, token::glideslope_deviation, token::nav1_deviation,
        token::gps_cross_track, token::height_above_ground},
    // Radio presentation with a receiver, a glideslope and the flight director.
    {{token::electrical_power, 1}, {token::bank, 12.5}, {token::pitch, -3.5}, {token::flight_director, 1}, {token::director_pitch, 7}, {token::director_bank, -9}, {token::ball, 30}, {token::navigation_power, 1}, {token::nav1_usable, 1},
     {token::navigation_source, 0}, {token::glideslope_usable, 1}, {token::glideslope_deviation, -40}, {token::nav1_deviation, 25}, {token::gps_cross_track, 1200}, {token::height_above_ground, 100}, {token::lift_reserve, 32767}},
    "+----+++-----",
    {
        {"radio presentation", {}, "++++++++++-++",
         {{HORIZON, 0, 0}, {HORIZON, 1, -3.5}, {HORIZON, 2, 12.5}, {COMMAND_BARS, 1, 7}, {COMMAND_BARS, 2, -9},
          {BANK_POINTER, 0, 12.5}, {BALL, 0, 30}, {BALL, 1, 0}, {OVERLAY, 0, 0}, {LATERAL_SCALE, 0, 0},
          {GLIDESLOPE_SCALE, 0, 0}, {GLIDESLOPE_DIAMOND, 0, 0}, {GLIDESLOPE_DIAMOND, 1, -40},
          {LOCALIZER_DIAMOND, 0, 25}, {LOCALIZER_DIAMOND, 1, 0}, {BAND_POINTER, 0, 0}, {BAND_POINTER, 1, 0}},
         {{HEIGHT, "00322"}}},
        {"bank 75: the horizon turns on, the pointer stops at 60", {{token::bank, 75}}, "++++++++++-++",
         {{HORIZON, 2, 75}, {BANK_POINTER, 0, 60}}},
        {"bank -75 stops at -60", {{token::bank, -75}}, "++++++++++-++", {{HORIZON, 2, -75}, {BANK_POINTER, 0, -60}}},
        {"bank 60 exactly", {{token::bank, 60}}, "++++++++++-++", {{BANK_POINTER, 0, 60}}},
        {"power 0.9 truncates to 0: the background and blank frames", {{token::electrical_power, 0.9}}, "+----+++-----",
         {{OVERLAY, 0, 1}, {LATERAL_SCALE, 0, 1}, {GLIDESLOPE_SCALE, 0, 1}}},
        {"power 2.0: all but the ball", {{token::electrical_power, 2}}, "++++-+++++-++", {{OVERLAY, 0, 0}}},
        {"power -1 is not 0 and not 1", {{token::electrical_power, -1}}, "++++-+++++-++"},
        {"director off hides the bars whatever the commands", {{token::flight_director, 0}}, "++-+++++++-++"},
        {"GPS presentation without a receiver", {{token::navigation_source, 1}, {token::nav1_usable, 0}, {token::gps_cross_track, 5000}}, "++++++++--+++",
         {{LATERAL_SCALE, 0, 0}, {GLIDESLOPE_SCALE, 0, 1}, {GPS_DIAMOND, 0, 3000}, {GPS_DIAMOND, 1, 0}}},
        {"GPS deviation held at -3000", {{token::navigation_source, 1}, {token::gps_cross_track, -5000}}, "++++++++--+++", {{GPS_DIAMOND, 0, -3000}}},
        {"radio without a receiver: glideslope diamond over a blank scale", {{token::nav1_usable, 0}}, "+++++++++--++",
         {{LATERAL_SCALE, 0, 1}, {GLIDESLOPE_SCALE, 0, 1}}},
        {"a negative signal: the diamond shows, the scale waits for above 0", {{token::nav1_usable, -1}}, "++++++++++-++",
         {{LATERAL_SCALE, 0, 1}, {GLIDESLOPE_SCALE, 0, 0}}},
        {"source 0.5: both lateral diamonds", {{token::navigation_source, 0.5}}, "+++++++++++++",
         {{LATERAL_SCALE, 0, 0}, {GLIDESLOPE_SCALE, 0, 0}}},
        {"no glideslope", {{token::glideslope_usable, 0}}, "++++++++-+-++", {{GLIDESLOPE_SCALE, 0, 1}}},
        {"no navigation power: scales blank, diamonds hidden", {{token::navigation_power, 0}}, "++++++++---++",
         {{LATERAL_SCALE, 0, 1}, {GLIDESLOPE_SCALE, 0, 1}}},
        {"radio deviations pass unheld", {{token::nav1_deviation, 254}, {token::glideslope_deviation, -254}, {token::ball, 254}}, "++++++++++-++",
         {{LOCALIZER_DIAMOND, 0, 254}, {GLIDESLOPE_DIAMOND, 1, -254}, {BALL, 0, 254}}},
        {"band pointer 92 pixels up at 0", {{token::lift_reserve, 0}}, "++++++++++-++", {{BAND_POINTER, 1, 100}}},
        {"band pointer below its rest past 32767", {{token::lift_reserve, 65534}}, "++++++++++-++", {{BAND_POINTER, 1, -100}}},
        {"band pointer half way", {{token::lift_reserve, 16383.5}}, "++++++++++-++", {{BAND_POINTER, 1, 50}}},
        {"height 0 holds the correction at 0", {{token::height_above_ground, 0}}, "++++++++++-++", {}, {{HEIGHT, "00000"}}},
        {"height 40000 metres: six digits", {{token::height_above_ground, 40000}}, "++++++++++-++", {}, {{HEIGHT, "131228"}}},
        {"height written while hidden", {{token::electrical_power, 0}, {token::height_above_ground, 1000}}, "+----+++-----", {}, {{HEIGHT, "03275"}}},
        {"height not a number", {{token::height_above_ground, NaN}}, "++++++++++-++", {}, {{HEIGHT, "  nan"}}},
    }};

// ---- the altimeter -----------------------------------------------------------
// Elements: 0 background, 1 tape, 2 ground marker, 3 target marker,
// 4 altitude, 5 negative altitude, 6 target, 7 OFF, 8 barometric setting,
// 9 vertical-speed scale (always drawn), 10 climb bar, 11 descent bar,
// 12 vertical-speed target.
enum { TAPE = 1, GROUND_MARKER, ALTITUDE_TARGET_MARKER, ALTITUDE, NEGATIVE_ALTITUDE, ALTITUDE_TARGET, ALTITUDE_OFF,
       BAROMETRIC, VS_SCALE, CLIMB_BAR, DESCENT_BAR, VS_TARGET };

// The element's text runs on past the word: 5 characters, 45 spaces and a closing 0, 51 in all.
// The test compares the whole string, so the padding counts.
const std::string ALTITUDE_OFF_TEXT = "  OFF" + std::string(45, ' ') + "0";

// The tape takes the altitude less 20, held to -1570 and 70200: 3500 gives 3480, 70219 gives
// 70199, 80000 stops at 70200. The ground marker takes feet less 10, held to 0 and 560: 100 metres
// give 318.084. The target marker runs from 0 to 1120, with its middle, 560, at altitude 3500 and
// target 3496. Vertical speed comes in feet a second: 12.5 makes 750 a minute, cut to a whole
// number and held at 3000 either way. Tape, target marker, OFF and vertical-speed target wait for
// power exactly 1; the others shown at power 2 need only a value that isn't 0.
const DisplayGauge ALTIMETER{
    "Tarvek_GG_Altimeter", "Altimeter",
    {
        token::electrical_power, token::altitude, token::altitude_target, token::altitude_hold,
        token::barometric_setting, token::height_above_ground, token::vertical_speed, token::vertical_speed_target},
    // Climbing through 3500 feet at 750 feet a minute to 6000.
    {{token::electrical_power, 1}, {token::altitude, 3500}, {token::altitude_target, 6000}, {token::altitude_hold, 1}, {token::barometric_setting, 29.92}, {token::height_above_ground, 100}, {token::vertical_speed, 12.5}, {token::vertical_speed_target, 700}},
    "+--------+---",
    {
        {"climbing", {}, "+++++-+-+++-+",
         {{TAPE, 0, 0}, {TAPE, 1, 3480}, {GROUND_MARKER, 0, 0}, {GROUND_MARKER, 1, 100 * 3.28084 - 10},
          {ALTITUDE_TARGET_MARKER, 1, 0}, {VS_SCALE, 0, 0}, {CLIMB_BAR, 0, 0}, {CLIMB_BAR, 1, 750},
          {VS_TARGET, 0, 0}, {VS_TARGET, 1, 700}},
         {{ALTITUDE, " 03500"}, {NEGATIVE_ALTITUDE, " 03500"}, {ALTITUDE_TARGET, "06000"},
          {ALTITUDE_OFF, ALTITUDE_OFF_TEXT}, {BAROMETRIC, "29.92"}}},
        {"power 2.0: only what needs the flag not 0", {{token::electrical_power, 2}}, "+-+-+-+-+++--", {{VS_SCALE, 0, 1}}},
        {"hold mode 0.5: the readout, neither marker nor OFF", {{token::altitude_hold, 0.5}}, "+++-+-+-+++--"},
        {"hold mode 0: OFF", {{token::altitude_hold, 0}}, "+++-+--++++--"},
        {"hold mode 0 at power 2: neither OFF nor target", {{token::altitude_hold, 0}, {token::electrical_power, 2}}, "+-+-+---+++--"},
        {"tape held at the top", {{token::altitude, 80000}}, "+++++-+-+++-+", {{TAPE, 1, 70200}}, {{ALTITUDE, " 80000"}}},
        {"tape just inside the top", {{token::altitude, 70219}}, "+++++-+-+++-+", {{TAPE, 1, 70199}}},
        {"tape held at the bottom", {{token::altitude, -5000}}, "++++-++-+++-+", {{TAPE, 1, -1570}},
         {{NEGATIVE_ALTITUDE, " -5000"}}},
        {"tape just inside the bottom", {{token::altitude, -1549}}, "++++-++-+++-+", {{TAPE, 1, -1569}}},
        {"readout held at 99999", {{token::altitude, 123456}}, "+++++-+-+++-+", {},
         {{ALTITUDE, " 99999"}, {NEGATIVE_ALTITUDE, " 123456"}}},
        {"-0.4 feet is below 0", {{token::altitude, -0.4}}, "++++-++-+++-+", {}, {{NEGATIVE_ALTITUDE, " -0000"}}},
        {"-12345 feet", {{token::altitude, -12345}}, "++++-++-+++-+", {}, {{NEGATIVE_ALTITUDE, " -12345"}}},
        {"single precision decides: -1e-50 narrows to -0, not below 0", {{token::altitude, -1e-50}}, "+++++-+-+++-+", {},
         {{ALTITUDE, " -0000"}}},
        {"narrowed before printing", {{token::altitude, -16777217}}, "++++-++-+++-+", {}, {{NEGATIVE_ALTITUDE, " -16777216"}}},
        {"target held at 0", {{token::altitude_target, -200}}, "+++++-+-+++-+", {{ALTITUDE_TARGET_MARKER, 1, 1120}},
         {{ALTITUDE_TARGET, "00000"}}},
        {"target -0 reads 00000", {{token::altitude_target, -0.0}}, "+++++-+-+++-+", {}, {{ALTITUDE_TARGET, "00000"}}},
        {"target held at 99999", {{token::altitude_target, 150000}}, "+++++-+-+++-+", {{ALTITUDE_TARGET_MARKER, 1, 0}},
         {{ALTITUDE_TARGET, "99999"}}},
        {"target marker centred 4 feet above the target", {{token::altitude_target, 3496}}, "+++++-+-+++-+",
         {{ALTITUDE_TARGET_MARKER, 1, 560}}},
        {"ground: 0 metres held at 0", {{token::height_above_ground, 0}}, "+++++-+-+++-+", {{GROUND_MARKER, 1, 0}}},
        {"ground: 500 metres held at 560", {{token::height_above_ground, 500}}, "+++++-+-+++-+", {{GROUND_MARKER, 1, 560}}},
        {"climbing past the scale", {{token::vertical_speed, 4000 / 60.0}}, "+++++-+-+++-+", {{CLIMB_BAR, 1, 3000}}},
        {"descending past the scale", {{token::vertical_speed, -4000 / 60.0}, {token::vertical_speed_target, -5000}}, "+++++-+-++-++",
         {{DESCENT_BAR, 0, 0}, {DESCENT_BAR, 1, -3000}, {VS_TARGET, 1, -3000}}},
        {"vertical-speed target held at 3000", {{token::vertical_speed_target, 5000}}, "+++++-+-+++-+", {{VS_TARGET, 1, 3000}}},
        {"level: both bars, both empty", {{token::vertical_speed, 0}}, "+++++-+-+++++", {{CLIMB_BAR, 1, 0}, {DESCENT_BAR, 1, 0}}},
        {"-0.9 feet a minute truncates to 0", {{token::vertical_speed, -0.9 / 60.0}}, "+++++-+-+++++", {{DESCENT_BAR, 1, 0}}},
        {"barometric 9.5", {{token::barometric_setting, 9.5}}, "+++++-+-+++-+", {}, {{BAROMETRIC, "09.50"}}},
        {"barometric 1013.25", {{token::barometric_setting, 1013.25}}, "+++++-+-+++-+", {}, {{BAROMETRIC, "1013.25"}}},
        {"unpowered: texts still written", {{token::electrical_power, 0}}, "+--------+---", {{VS_SCALE, 0, 1}},
         {{ALTITUDE, " 03500"}, {BAROMETRIC, "29.92"}}},
    }};

// ---- the airspeed tape ---------------------------------------------------------
// Elements: 0 background, 1 tape, 2 airspeed, 3 target, 4 second target,
// 5 OFF, 6 ground speed, 7 limit marker, 8 target marker.
enum { SPEED_TAPE = 1, AIRSPEED, SPEED_TARGET, SECOND_TARGET, SPEED_OFF, GROUND_SPEED, LIMIT_MARKER,
       SPEED_TARGET_MARKER };

// Both markers move one step a knot and are held to 0 and 112. The target marker rests at 56 on
// target: 140 knots with target 150 gives 56 - 10 = 46. The limit marker rests at 57: 255 knots
// against 200 gives 57 + 55 = 112, while 140 gives -3, held at 0. Ground speed comes in metres a
// second, so 72 reads as 140 knots. Each target readout needs its hold mode at exactly 1 and OFF
// needs both at 0, so 0.5 leaves the box empty. All but the background need power exactly 1.
const DisplayGauge AIRSPEED_TAPE{
    "Tarvek_GG_Airspeed", "Airspeed",
    {
        token::indicated_airspeed, token::electrical_power, token::gps_ground_speed, token::airspeed_target,
        token::airspeed_hold, token::mach_target, token::mach_hold, token::speed_limit},
    // 140 knots holding 150, limit 200 knots.
    {{token::electrical_power, 1}, {token::indicated_airspeed, 140}, {token::gps_ground_speed, 72}, {token::airspeed_target, 150}, {token::airspeed_hold, 1}, {token::mach_target, 0.45}, {token::mach_hold, 0}, {token::speed_limit, 25600}},
    "+--------",
    {
        {"holding a speed", {}, "++++--+++",
         {{SPEED_TAPE, 0, 0}, {SPEED_TAPE, 1, 140}, {LIMIT_MARKER, 0, 0}, {LIMIT_MARKER, 1, 0},
          {SPEED_TARGET_MARKER, 1, 46}},
         {{AIRSPEED, "140"}, {SPEED_TARGET, "150"}, {SECOND_TARGET, "0.45"}, {SPEED_OFF, "OFF            0"},
          {GROUND_SPEED, "140"}}},
        {"power 2.0 hides everything", {{token::electrical_power, 2}}, "+--------"},
        {"unpowered, texts still written", {{token::electrical_power, 0.5}}, "+--------", {}, {{AIRSPEED, "140"}}},
        {"both hold modes: two readouts in one box", {{token::mach_hold, 1}}, "+++++-+++"},
        {"second mode only", {{token::airspeed_hold, 0}, {token::mach_hold, 1}}, "+++-+-++-"},
        {"mode 0.5 and 0: the box is empty", {{token::airspeed_hold, 0.5}}, "+++---++-"},
        {"no hold: OFF", {{token::airspeed_hold, 0}}, "+++--+++-"},
        {"-5 knots: tape at 0, readout -05", {{token::indicated_airspeed, -5}}, "++++--+++", {{SPEED_TAPE, 1, 0}}, {{AIRSPEED, "-05"}}},
        {"1000 knots: no upper hold", {{token::indicated_airspeed, 1000}}, "++++--+++", {{SPEED_TAPE, 1, 1000}}, {{AIRSPEED, "1000"}}},
        {"95 knots", {{token::indicated_airspeed, 95}}, "++++--+++", {{SPEED_TAPE, 1, 95}}, {{AIRSPEED, "095"}}},
        {"at the limit", {{token::indicated_airspeed, 200}}, "++++--+++", {{LIMIT_MARKER, 1, 57}}},
        {"limit far above: held at 0", {{token::indicated_airspeed, 100}}, "++++--+++", {{LIMIT_MARKER, 1, 0}}},
        {"55 knots over the limit: held at 112", {{token::indicated_airspeed, 255}}, "++++--+++", {{LIMIT_MARKER, 1, 112}}},
        {"target far above: held at 0", {{token::airspeed_target, 300}, {token::indicated_airspeed, 100}}, "++++--+++", {{SPEED_TARGET_MARKER, 1, 0}}},
        {"on target", {{token::airspeed_target, 140}}, "++++--+++", {{SPEED_TARGET_MARKER, 1, 56}}},
        {"target far below: held at 112", {{token::airspeed_target, 20}}, "++++--+++", {{SPEED_TARGET_MARKER, 1, 112}}},
        {"ground speed 61.73 metres a second", {{token::gps_ground_speed, 61.73}}, "++++--+++", {}, {{GROUND_SPEED, "120"}}},
        {"negative ground speed", {{token::gps_ground_speed, -3}}, "++++--+++", {}, {{GROUND_SPEED, "000"}}},
        {"parked at -0 metres a second: 000, not -00", {{token::gps_ground_speed, -0.0}}, "++++--+++", {}, {{GROUND_SPEED, "000"}}},
        {"a negative speck narrows to -0: 000", {{token::gps_ground_speed, -1e-50}}, "++++--+++", {}, {{GROUND_SPEED, "000"}}},
        {"second target with two decimals", {{token::mach_target, 250.456}}, "++++--+++", {}, {{SECOND_TARGET, "250.46"}}},
    }};

// One element each and no tokens, so base and refresh order are empty, and the picture shows with
// or without power. The single row is still needed, because the first-draw test reads the first
// row; there it expects the same '+' before and after the clearing.
const DisplayGauge BACKGROUNDS[] = {
    {"Quillomar_MDbckgrnd", nullptr, {}, {}, "+", {{"one picture", {{token::electrical_power, 1}}, "+"}}},
    {"Tarvek_GG_Backgrnd", nullptr, {}, {}, "+", {{"one picture", {{token::electrical_power, 1}}, "+"}}},
};

// Joins the three single gauges and the array into one list, since the suite takes its parameters
// from one container.
std::vector<DisplayGauge> all_gauges() {
    std::vector<DisplayGauge> gauges{ATTITUDE, ALTIMETER, AIRSPEED_TAPE};
    gauges.insert(gauges.end(), std::begin(BACKGROUNDS), std::end(BACKGROUNDS));
    return gauges;
}

// GoogleTest builds this anew for each test and gauge, so every test starts from a freshly loaded
// module that has not been drawn.
class FlightDisplay : public ::testing::TestWithParam<DisplayGauge> {
protected:
    // Written in list order, and a later value replaces an earlier one. That is how a row's tokens
    // win over the base state set just before them.
    void set(const Tokens& tokens) {
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
    }
    // Every element whose hidden flag is clear.
    std::string shown() const {
        std::string marks;
        // Reads the hidden flag and nothing else. An icon on its blank frame still gives '+', so
        // its frame has to be checked as a value.
        for (const standin::ElementView& element : gauge.elements()) marks += element.hidden() ? '-' : '+';
        return marks;
    }

    // Declared before the gauge, which is built on it: members are made in this order and
    // destroyed in reverse, so the simulation outlives the module.
    sim::State simulation;
    Module gauge{module_path(GetParam().module), simulation};
};

// All rows run on the same loaded gauge, one after the other, so an element that keeps its state
// from the row before is caught as well.
TEST_P(FlightDisplay, ShowsEachStateByItsRules) {
    for (const Row& row : GetParam().rows) {
        SCOPED_TRACE(row.name);
        set(GetParam().base);
        set(row.tokens);
        // A single frame must be enough to bring the new values through to the elements.
        gauge.run_frame();
        const auto& elements = gauge.elements();
        EXPECT_EQ(shown(), row.shown);
        // Starts at 1 because the background is left out. Hidden elements are included: they must
        // stay lit too.
        for (size_t i = 1; i < elements.size(); ++i)
            EXPECT_TRUE(elements[i].bright()) << "element " << i << " lit";
        for (const Value& v : row.values) {
            // at() throws for an element number past the end of the chain, so a slip in a table
            // fails the test and reads no stray memory. The axis has no such check and must be 0,
            // 1 or 2.
            double got = elements.at(v.element).values[v.axis];
            // The tolerance allows for rounding in the unit conversions: 4000 / 60 times 60, or
            // metres times 3.28084, needn't give the last bit. It is far below the smallest step
            // between expected values.
            EXPECT_NEAR(got, v.value, 1e-9) << "element " << v.element << " axis " << v.axis;
        }
        // Compared whether or not the element is drawn, because the gauges go on writing their
        // texts while hidden; the unpowered rows rely on this.
        for (const Text& t : row.texts) EXPECT_EQ(elements.at(t.element).text, t.text) << "element " << t.element;
    }
}

TEST_P(FlightDisplay, RefreshesItsTokensInOrder) {
    // Drops what loading the module has logged, so that the list holds the lookups of this one
    // refresh.
    simulation.clear_logs();
    // The refresh alone, with no element update or draw after it that could add lookups of its
    // own.
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(simulation.lookups(), GetParam().refresh_order);
}

// The first draw clears the computed slots once, even though token 769 is
// 1: an update callback run then sees an unpowered gauge. The next update
// computes them again; later draws leave them alone.
TEST_P(FlightDisplay, FirstDrawClearsTheComputedSlotsOnce) {
    // Copied from the tables as plain strings; for a gauge whose picture ignores the power they
    // are equal, and the test then checks only the flag.
    const std::string powered = GetParam().rows[0].shown;
    const std::string unpowered = GetParam().unpowered;
    set(GetParam().base);
    set(GetParam().rows[0].tokens);
    // Refresh and element update are called apart here, so that the test decides where the first
    // draw falls. The flag still at 0 proves that none has happened yet.
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    gauge.update_elements();
    EXPECT_EQ(shown(), powered);
    EXPECT_EQ(gauge.first_draw_flag(), 0);

    gauge.service(PANEL_SERVICE_PRE_DRAW);
    EXPECT_EQ(gauge.first_draw_flag(), 1);
    // No refresh comes between the draw and this update, so the callbacks meet the cleared slots.
    // A refresh here would fill them again and hide the clearing.
    gauge.update_elements();
    EXPECT_EQ(shown(), unpowered);

    // A full frame with no token changed: the values come back from the simulation, so clearing
    // the slots loses nothing for good.
    gauge.run_frame();
    EXPECT_EQ(shown(), powered);
    // The flag is already 1 at this draw, so the slots must survive it. If they were cleared each
    // time, the update right after would show the unpowered picture.
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_EQ(shown(), powered) << "later draws leave the slots alone";
}

TEST_P(FlightDisplay, ShowsItsTooltipAndAnswersNoClick) {
    EXPECT_EQ(gauge.name(), GetParam().module);
    // A gauge without a tooltip must give a null pointer; an empty string would fail. The others
    // are compared by their characters, not by address.
    if (GetParam().tooltip == nullptr) {
        EXPECT_EQ(gauge.tooltip(), nullptr);
    } else {
        EXPECT_STREQ(gauge.tooltip(), GetParam().tooltip);
    }
    EXPECT_TRUE(gauge.child_areas().empty());
    // With no child areas there is nothing to take the click: it returns 0 and the simulation logs
    // no key event.
    EXPECT_EQ(gauge.click(40, 225), 0);
    EXPECT_TRUE(simulation.key_events().empty());
}

// The module's name becomes the last part of each test's name, so one gauge can be picked with a
// filter. Names must therefore be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Display, FlightDisplay, ::testing::ValuesIn(all_gauges()),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
