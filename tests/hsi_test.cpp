// The horizontal situation indicator as the host sees it: which elements
// show in each presentation and behind each power gate, the pointers' and
// bars' values, every readout's text at and around its limits, the three
// times, the legends with their blanks, the four computed flags and the
// click below the card. Elements are named by their place in the chain,
// counted from 1 (the background).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "host/tokens.h"
#include "standin/host.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Module;
using Tokens = std::map<uint32_t, double>;
using Orders = std::set<int>;

// Fed to the readouts by the extreme-token test, where a comparison or a limit that forgets NaN
// would let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Every token the gauge reads, in its refresh order.
const std::vector<uint32_t> REFRESH_ORDER = {
    token::electrical_power, token::heading, token::course, token::heading_target, token::nav1_distance,
    token::nav1_speed, token::adf_relative_bearing, token::nav2_distance, token::nav2_speed,
    token::nav2_relative_bearing, token::glideslope_deviation, token::nav1_deviation, token::navigation_power,
    token::glideslope_usable, token::navigation_source, token::adf_usable, token::nav2_usable, token::nav1_usable,
    token::gps_distance, token::gps_ground_speed, token::gps_track, token::gps_cross_track, token::marker,
    token::heading_hold, token::wind_direction, token::wind_speed};

// Powered, radio presentation, every receiver with a signal, heading hold on.
const Tokens POWERED = {{token::electrical_power, 1}, {token::navigation_power, 1}, {token::navigation_source, 0}, {token::heading_hold, 1}, {token::adf_usable, 1}, {token::nav2_usable, 1}, {token::nav1_usable, 1}, {token::glideslope_usable, 1}};

// Takes the base map by value, so the caller's constant stays as it was. A change replaces the
// entry of the same token and adds one that is missing: with(POWERED, {{token::navigation_source,
// 1}}) turns the 0 into 1 and keeps the other seven entries. The tables below call this while they
// are initialized, so POWERED has to stand above them in this file.
Tokens with(Tokens tokens, const Tokens& changes) {
    for (auto [id, value] : changes) tokens[id] = value;
    return tokens;
}

// A set union: a number that two groups share counts once, and the order of the groups makes no
// difference.
Orders join(std::initializer_list<Orders> groups) {
    Orders all;
    for (const Orders& g : groups) all.insert(g.begin(), g.end());
    return all;
}

// ---- the elements by group ----------------------------------------------------------

const Orders NEVER_HIDDEN = {1, 4, 5};              // background, overlay, glideslope scale
// The power flag is the electrical token cut to a whole number: 0.9 and -0.5 become 0 and hide the
// card, while 2 and -1 show it.
const Orders CARD = {2};                            // power flag not 0
// Stricter than the card: at 2 or -1 these hide while the card stays. They do not depend on
// navigation power.
const Orders DISPLAY_ON = {48, 49, 50};             // wind arrow and readout: power flag exactly 1
// These need the power flag not 0 and navigation power. A navigation token of 0.5 hides them and 2
// shows them, so that token is cut to a whole number too. Neither the presentation nor a
// receiver's signal matters here.
const Orders NAVIGATION = {9, 10, 20, 23, 26, 32, 33, 34, 36, 38, 40}; // heading, course pointer, labels, marker
// Any hold value other than 0 counts as on, 0.5 included, because this token is not truncated.
const Orders HEADING_HOLD_ON = {3, 15};             // bug, HDG readout
// Not the exact opposite of the group above: it also needs both powers to be exactly 1. With the
// hold off and either power at 2, neither group shows.
const Orders HEADING_HOLD_OFF = {16};
// Shown in both presentations, as long as navigation is powered and the second receiver has a
// signal.
const Orders VOR2_VALUES = {8, 35, 37, 39};         // blue pointer, distance, speed, time
// Hidden only when the navigation source is exactly 1, so 0.5 and 1.5 leave it showing. It needs
// no signal: the labels stay when the values beside them give way to dashes.
const Orders RADIO = {11, 17, 18, 29};              // CRS, VOR 1 labels, ADF legend
// Follows the radio group's rule and needs the ADF signal as well. The ADF legend, element 29,
// stays when the signal goes.
const Orders ADF = {6};
// The radio group's rule plus a signal from the first receiver.
const Orders VOR1_VALUES = {13, 21, 24, 27};        // radio bar, distance, speed, time
// The diamond needs the radio group's rule and a usable glideslope, but not the first receiver's
// signal. The scale behind it, element 5, never hides and changes its frame instead.
const Orders GLIDESLOPE = {47};
// Hidden only when the navigation source is exactly 0. Since the radio group hides only at exactly
// 1, a value such as 0.5 shows both groups at once.
const Orders GPS = {7, 12, 14, 19, 22, 25, 28, 30, 31};
// Shown when the first receiver has no signal, both powers are exactly 1 and the source is exactly
// 0. In between, as with a source of 0.5 or a power of 2, neither these dashes nor the values
// show.
const Orders VOR1_DASHES = {41, 42, 43};
// The same exact power test with the second receiver's signal, but without the source test, so
// these dashes also show in the GPS presentation.
const Orders VOR2_DASHES = {44, 45, 46};

// What POWERED shows. The GPS group, the HDG OFF legend and both groups of dashes are left out, as
// each needs a token value that POWERED does not have.
const Orders RADIO_ALL_ON = join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, RADIO, ADF,
                                  VOR1_VALUES, GLIDESLOPE});

// Gives each test its own simulation and its own gauge, since googletest builds a new fixture
// object per test. The tests of the first update and the first draw depend on that: a gauge that
// had already run a frame would no longer show the start-up state.
class Hsi : public ::testing::Test {
protected:
    // One frame in exactly these token values, every other token 0.
    void frame(const Tokens& tokens) {
        // Tables run many rows through one gauge, so a token left over from the row before would
        // leak into the next. Clearing has to come before the new values are set.
        for (uint32_t id : REFRESH_ORDER) simulation.set_variable(id, 0.0);
        for (auto [id, value] : tokens) simulation.set_variable(id, value);
        gauge.run_frame();
    }
    // Orders count from 1 and the vector from 0. A wrong order makes at() throw, which fails the
    // test instead of reading past the end.
    const standin::ElementView& element(int order) const { return gauge.elements().at(order - 1); }
    Orders shown() const {
        Orders orders;
        // The upper bound is inclusive because orders start at 1; with < the last element, 50,
        // would never be reported.
        for (int order = 1; order <= int(gauge.elements().size()); ++order)
            if (!element(order).hidden()) orders.insert(order);
        return orders;
    }

    // Declared before the gauge, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the state outlives the module that uses it.
    sim::State simulation;
    Module gauge{module_path("Tarvek_GG_HSI"), simulation};
};

TEST_F(Hsi, HasItsChainTooltipAndRefreshOrder) {
    EXPECT_EQ(gauge.name(), "Tarvek_GG_HSI");
    EXPECT_STREQ(gauge.tooltip(), "HSI");
    EXPECT_EQ(gauge.elements().size(), 50u);
    // Drops whatever was logged while the module was being set up, so that the list compared below
    // comes from this one update alone.
    simulation.clear_logs();
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    // Compares whole vectors: a token looked up twice, left out or read in another order fails.
    EXPECT_EQ(simulation.lookups(), REFRESH_ORDER);
}

// ---- what shows ---------------------------------------------------------------------

struct VisibilityRow {
    const char* name;
    // The complete token set for the frame; a token not listed is 0.
    Tokens tokens;
    Orders shown;
    // 0 when the truncated power flag is exactly 1, otherwise 1. A token of 0.9, which truncates
    // to 0, gives 1, and so do 2 and -1.
    double overlay_frame;
    // 0 needs a power flag other than 0, a navigation power token other than 0, a source other
    // than 1, and signals from both the first receiver and the glideslope. The diamond asks for
    // less: with the first receiver's signal gone it still shows while the scale goes to frame 1.
    double glideslope_frame;
};

// Most rows change one or two tokens of POWERED, so a failing row points at a single gate. Values
// such as 0.5, 0.9, 2 and -1 tell apart gates that truncate, gates that test for not 0 and gates
// that test for exactly 1; with only 0 and 1 they would all look alike.
const VisibilityRow VISIBILITY[] = {
    {"radio presentation", POWERED, RADIO_ALL_ON, 0, 0},
    {"GPS presentation", with(POWERED, {{token::navigation_source, 1}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, GPS}), 0, 1},
    {"848 at 0.5 shows both", with(POWERED, {{token::navigation_source, 0.5}}), join({RADIO_ALL_ON, GPS}), 0, 0},
    {"848 at 1.5 shows both", with(POWERED, {{token::navigation_source, 1.5}}), join({RADIO_ALL_ON, GPS}), 0, 0},

    {"769 at 0.9 truncates to 0", with(POWERED, {{token::electrical_power, 0.9}}), NEVER_HIDDEN, 1, 1},
    {"769 at -0.5 truncates to 0", with(POWERED, {{token::electrical_power, -0.5}}), NEVER_HIDDEN, 1, 1},
    {"navigation unpowered", with(POWERED, {{token::navigation_power, 0}}), join({NEVER_HIDDEN, CARD, DISPLAY_ON}), 0, 1},
    {"773 at 0.5 gives no navigation power, yet the glideslope scale tests 773 itself",
     with(POWERED, {{token::navigation_power, 0.5}}), join({NEVER_HIDDEN, CARD, DISPLAY_ON}), 0, 0},
    {"769 at 2: pointers, but no overlay and no wind", with(POWERED, {{token::electrical_power, 2}}),
     join({NEVER_HIDDEN, CARD, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, RADIO, ADF, VOR1_VALUES, GLIDESLOPE}), 1, 0},
    {"769 at -1 powers too", with(POWERED, {{token::electrical_power, -1}}),
     join({NEVER_HIDDEN, CARD, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, RADIO, ADF, VOR1_VALUES, GLIDESLOPE}), 1, 0},

    {"no signal anywhere: dashes in both groups", with(POWERED, {{token::adf_usable, 0}, {token::nav2_usable, 0}, {token::nav1_usable, 0}, {token::glideslope_usable, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, RADIO, VOR1_DASHES, VOR2_DASHES}), 0, 1},
    {"no signal in the GPS presentation: VOR 2 dashes only", with(POWERED, {{token::navigation_source, 1}, {token::nav2_usable, 0}, {token::nav1_usable, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, GPS, VOR2_DASHES}), 0, 1},
    {"VOR 1 dashes need 848 exactly 0", with(POWERED, {{token::navigation_source, 0.5}, {token::nav1_usable, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, RADIO, ADF, GLIDESLOPE, GPS}), 0, 1},
    {"773 at 2: values pass the gate, dashes need exactly 1", with(POWERED, {{token::navigation_power, 2}, {token::nav2_usable, 0}, {token::nav1_usable, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, RADIO, ADF, GLIDESLOPE}), 0, 1},
    {"769 at 2: no dashes", with(POWERED, {{token::electrical_power, 2}, {token::nav2_usable, 0}, {token::nav1_usable, 0}}),
     join({NEVER_HIDDEN, CARD, NAVIGATION, HEADING_HOLD_ON, RADIO, ADF, GLIDESLOPE}), 1, 1},
    {"no glideslope", with(POWERED, {{token::glideslope_usable, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, RADIO, ADF, VOR1_VALUES}), 0, 1},
    {"no ADF", with(POWERED, {{token::adf_usable, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_ON, VOR2_VALUES, RADIO, VOR1_VALUES, GLIDESLOPE}), 0,
     0},

    {"heading hold off: HDG OFF, no bug", with(POWERED, {{token::heading_hold, 0}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, HEADING_HOLD_OFF, VOR2_VALUES, RADIO, ADF, VOR1_VALUES,
           GLIDESLOPE}),
     0, 0},
    {"heading hold off, 773 at 2: nothing at the legend's place", with(POWERED, {{token::heading_hold, 0}, {token::navigation_power, 2}}),
     join({NEVER_HIDDEN, CARD, DISPLAY_ON, NAVIGATION, VOR2_VALUES, RADIO, ADF, VOR1_VALUES, GLIDESLOPE}), 0, 0},
    {"heading hold off, 769 at 2: no HDG OFF", with(POWERED, {{token::heading_hold, 0}, {token::electrical_power, 2}}),
     join({NEVER_HIDDEN, CARD, NAVIGATION, VOR2_VALUES, RADIO, ADF, VOR1_VALUES, GLIDESLOPE}), 1, 0},
    {"heading hold at 0.5 is on", with(POWERED, {{token::heading_hold, 0.5}}), RADIO_ALL_ON, 0, 0},
};

TEST_F(Hsi, ShowsWhatItsPresentationAndGatesAllow) {
    for (const VisibilityRow& row : VISIBILITY) {
        SCOPED_TRACE(row.name);
        frame(row.tokens);
        // Compares the full sets, so an element that shows when it should not fails the row just
        // as a missing one does.
        EXPECT_EQ(shown(), row.shown);
        EXPECT_EQ(element(4).values[0], row.overlay_frame) << "overlay frame";
        EXPECT_EQ(element(5).values[0], row.glideslope_frame) << "glideslope scale frame";
        for (int order = 2; order <= 50; ++order) EXPECT_TRUE(element(order).bright()) << "element " << order;
        EXPECT_FALSE(element(1).bright()) << "the background has no callback";
    }
}

// An element hides from the call after its condition stops holding and
// shows again when it holds again.
TEST_F(Hsi, FlagsFollowTheLastCall) {
    const Tokens no_vor2 = with(POWERED, {{token::nav2_usable, 0}});
    // All three frames run on the same gauge, on, off and on again, so each flag has to be both
    // set and cleared. A flag that was only ever set would pass the first two frames and fail the
    // third.
    for (const Tokens& tokens : {POWERED, no_vor2, POWERED}) {
        frame(tokens);
        // at() throws if token 58 has no entry, so both maps must carry it.
        bool signal = tokens.at(58) != 0;
        EXPECT_EQ(element(8).hidden(), !signal) << "blue pointer";
        EXPECT_EQ(element(44).hidden(), signal) << "VOR 2 distance dashes";
    }
}

// ---- values ---------------------------------------------------------------------------

struct ValueRow {
    const char* name;
    Tokens tokens;
    int order;
    // The index into the element's values. A pointer on a dial has its one value at 0; a deviation
    // bar has x at 0, y at 1 and its rotation at 2.
    int axis; // 0; or x, y, rotation
    double value;
};

// About 180.0063. It is written as the product, not as a rounded number, so that it can match the
// gauge's result to the last bit.
const double GPS_TRACK_OF_PI = std::numbers::pi * 57.2978;

// Angles are plain differences and are not wrapped. The card takes 360 less the heading, so
// heading 0 gives 360 and 359.5 gives 0.5. The course pointer takes course less heading, 10 - 350
// = -340. The bars turn a further 90 degrees back: 250 - 245 - 90 = -85, and 0 - 359 - 90 = -449.
// The radio bar's deviation passes through without a limit, while the GPS bar's is held within
// 3000 either way, even from infinity.
const ValueRow VALUES[] = {
    {"card at heading 0", with(POWERED, {{token::heading, 0}}), 2, 0, 360},
    {"card at heading 359.5", with(POWERED, {{token::heading, 359.5}}), 2, 0, 0.5},
    {"card at heading 90", with(POWERED, {{token::heading, 90}}), 2, 0, 270},
    {"card computed while hidden", {{token::heading, 100}}, 2, 0, 260},
    {"heading bug: target less heading", with(POWERED, {{token::heading_target, 20}, {token::heading, 40}}), 3, 0, -20},
    {"ADF bearing unchanged", with(POWERED, {{token::adf_relative_bearing, -15.5}, {token::heading, 100}}), 6, 0, -15.5},
    {"GPS track: radians times 57.2978, less heading", with(POWERED, {{token::gps_track, std::numbers::pi}, {token::heading, 0}}), 7, 0,
     GPS_TRACK_OF_PI},
    {"GPS track of 1 radian at heading 10", with(POWERED, {{token::gps_track, 1}, {token::heading, 10}}), 7, 0, 57.2978 - 10},
    {"blue bearing unchanged", with(POWERED, {{token::nav2_relative_bearing, 271}, {token::heading, 100}}), 8, 0, 271},
    {"course pointer", with(POWERED, {{token::course, 250}, {token::heading, 245}}), 10, 0, 5},
    {"course pointer across north", with(POWERED, {{token::course, 10}, {token::heading, 350}}), 10, 0, -340},
    {"radio bar x is its own value", with(POWERED, {{token::nav1_deviation, 50}}), 13, 0, 0},
    {"radio bar at 127", with(POWERED, {{token::nav1_deviation, 127}}), 13, 1, 127},
    {"radio bar at 200: no limit", with(POWERED, {{token::nav1_deviation, 200}}), 13, 1, 200},
    {"radio bar at -5000: no limit", with(POWERED, {{token::nav1_deviation, -5000}}), 13, 1, -5000},
    {"radio bar along the course", with(POWERED, {{token::course, 250}, {token::heading, 245}}), 13, 2, -85},
    {"GPS bar within its limit", with(POWERED, {{token::gps_cross_track, 2999.5}}), 14, 1, 2999.5},
    {"GPS bar held at 3000", with(POWERED, {{token::gps_cross_track, 5000}}), 14, 1, 3000},
    {"GPS bar held at -3000", with(POWERED, {{token::gps_cross_track, -5000}}), 14, 1, -3000},
    {"GPS bar held from infinity", with(POWERED, {{token::gps_cross_track, -INF}}), 14, 1, -3000},
    {"GPS bar along the course", with(POWERED, {{token::course, 0}, {token::heading, 359}}), 14, 2, -449},
    {"marker lamp frame", with(POWERED, {{token::marker, 3}}), 40, 0, 3},
    {"glideslope diamond x", with(POWERED, {{token::glideslope_deviation, 40}}), 47, 0, 0},
    {"glideslope diamond y", with(POWERED, {{token::glideslope_deviation, -64}}), 47, 1, -64},
    {"wind arrow: direction less heading", with(POWERED, {{token::wind_direction, 90}, {token::heading, 100}}), 48, 0, -10},
};

TEST_F(Hsi, PointersBarsAndLampTakeTheirValues) {
    for (const ValueRow& row : VALUES) {
        SCOPED_TRACE(row.name);
        frame(row.tokens);
        // An exact comparison, with no tolerance. It works because the expected numbers are either
        // exact or written with the same arithmetic, as in 57.2978 - 10.
        EXPECT_EQ(element(row.order).values[row.axis], row.value);
    }
    // Checks that the row for a track of pi can tell the two factors apart: a gauge using 180/pi
    // would come out about 0.006 lower and fail there.
    EXPECT_NE(GPS_TRACK_OF_PI, 180.0) << "the factor is 57.2978, not 180/pi";
}

// ---- readouts ----------------------------------------------------------------------

struct TextRow {
    const char* name;
    // Only the changes: the test lays them over a powered base, unlike the rows of the two tables
    // above, whose maps are complete.
    Tokens tokens;
    int order;
    std::string text;
};

// The base for the readouts that belong to the GPS group, which POWERED alone would leave hidden.
const Tokens GPS_ON = with(POWERED, {{token::navigation_source, 1}});

// Times are distance over speed times 60, limited afterwards: 10 / 120 * 60 = 5, and 200 / 60 * 60
// = 200 is held at 99. The GPS row converts first: 46300 m is 25 NM and 72 m/s about 140 KT, so
// 10.7 minutes print as 011. Dividing by a speed of 0 gives infinity, held at the top, or minus
// infinity, held at 0; 0 by 0 must print as 0. Limits apply before rounding, or 999.6 would print
// as 1000.
const TextRow TEXTS[] = {
    // No limits: the single-precision value as it is.
    {"heading 7", {{token::heading, 7}}, 9, "007"},
    {"heading 359.6 rounds to 360", {{token::heading, 359.6}}, 9, "360"},
    {"course -5", {{token::course, -5}}, 11, "CRS -05"},
    {"desired track", {{token::course, 42}}, 12, "DTK 042"},
    {"heading-hold target", {{token::heading_target, 90}}, 15, "HDG 090"},
    {"16777217 narrows to 16777216", {{token::heading, 16777217.0}}, 9, "16777216"},
    {"wind direction with its degree sign and slash", {{token::wind_direction, 270}}, 49, "270\xB0/"},
    {"wind speed", {{token::wind_speed, 5}}, 50, "05"},

    // VOR 1 distance, 0 to 99.9.
    {"VOR 1 distance", {{token::nav1_distance, 5}}, 21, "05.0"},
    {"VOR 1 distance 99.9", {{token::nav1_distance, 99.9}}, 21, "99.9"},
    {"VOR 1 distance 99.94 held", {{token::nav1_distance, 99.94}}, 21, "99.9"},
    {"VOR 1 distance 150 held", {{token::nav1_distance, 150}}, 21, "99.9"},
    {"VOR 1 distance below 0", {{token::nav1_distance, -3}}, 21, "00.0"},
    // GPS distance in NM, 0 to 999.9.
    {"GPS distance", {{token::gps_distance, 1000}}, 22, "000.5"},
    {"GPS distance 999.94 NM held", {{token::gps_distance, 999.94 / 0.0005399568}}, 22, "999.9"},
    {"GPS distance 2 000 000 m held", {{token::gps_distance, 2000000}}, 22, "999.9"},
    {"GPS distance below 0", {{token::gps_distance, -1000}}, 22, "000.0"},
    // Speeds, 0 to 999.
    {"VOR 1 speed 999.4 held", {{token::nav1_speed, 999.4}}, 24, "999"},
    {"VOR 1 speed 999.6 held, not rounded up", {{token::nav1_speed, 999.6}}, 24, "999"},
    {"VOR 1 speed negative", {{token::nav1_speed, -1}}, 24, "000"},
    {"VOR 1 speed -0", {{token::nav1_speed, -0.0}}, 24, "000"},
    {"VOR 1 speed narrowing to -0", {{token::nav1_speed, -1e-50}}, 24, "000"},
    {"GPS ground speed", {{token::gps_ground_speed, 100}}, 25, "194"},
    {"GPS ground speed 999.52 KT held", {{token::gps_ground_speed, 514.2}}, 25, "999"},
    {"GPS ground speed 600 m/s held", {{token::gps_ground_speed, 600}}, 25, "999"},
    {"VOR 2 distance 150 held", {{token::nav2_distance, 150}}, 35, "99.9"},
    {"VOR 2 speed 1200 held", {{token::nav2_speed, 1200}}, 37, "999"},

    // VOR 1 time: 00 while the distance or the speed is below 1.
    {"VOR 1 time", {{token::nav1_distance, 10}, {token::nav1_speed, 120}}, 27, "05"},
    {"VOR 1 time, distance 0.8", {{token::nav1_distance, 0.8}, {token::nav1_speed, 100}}, 27, "00"},
    {"VOR 1 time, speed 0.5", {{token::nav1_distance, 10}, {token::nav1_speed, 0.5}}, 27, "00"},
    {"VOR 1 time, both 0", {{token::nav1_distance, 0}, {token::nav1_speed, 0}}, 27, "00"},
    {"VOR 1 time, distance and speed 1", {{token::nav1_distance, 1}, {token::nav1_speed, 1}}, 27, "60"},
    {"VOR 1 time, held at 99", {{token::nav1_distance, 200}, {token::nav1_speed, 60}}, 27, "99"},
    // VOR 2 time: no guard.
    {"VOR 2 time", {{token::nav2_distance, 10}, {token::nav2_speed, 120}}, 39, "05"},
    {"VOR 2 time, both 0.9: not guarded", {{token::nav2_distance, 0.9}, {token::nav2_speed, 0.9}}, 39, "60"},
    {"VOR 2 time, speed 0", {{token::nav2_distance, 10}, {token::nav2_speed, 0}}, 39, "99"},
    {"VOR 2 time, both 0", {{token::nav2_distance, 0}, {token::nav2_speed, 0}}, 39, "00"},
    {"VOR 2 time, distance -0 and speed 0", {{token::nav2_distance, -0.0}, {token::nav2_speed, 0}}, 39, "00"},
    {"VOR 2 time, negative distance over speed 0", {{token::nav2_distance, -10}, {token::nav2_speed, 0}}, 39, "00"},
    // GPS time: no guard.
    {"GPS time", {{token::gps_distance, 46300}, {token::gps_ground_speed, 72}}, 28, "011"},
    {"GPS time, speed 0", {{token::gps_distance, 1852}, {token::gps_ground_speed, 0}}, 28, "999"},
    {"GPS time, both 0", {{token::gps_distance, 0}, {token::gps_ground_speed, 0}}, 28, "000"},
    {"GPS time, distance 0, speed negative", {{token::gps_distance, 0}, {token::gps_ground_speed, -5}}, 28, "000"},
};

TEST_F(Hsi, ReadoutsPrintTheirValuesWithinTheirLimits) {
    for (const TextRow& row : TEXTS) {
        SCOPED_TRACE(row.name);
        // Elements 12, 22, 25 and 28 are in the GPS group and hide when the source is 0, which
        // would fail the visibility check below. A new row for another element of that group needs
        // its order added to this condition.
        frame(with(row.order == 12 || row.order == 22 || row.order == 25 || row.order == 28 ? GPS_ON : POWERED,
                   row.tokens));
        EXPECT_EQ(element(row.order).text, row.text);
        EXPECT_FALSE(element(row.order).hidden());
    }
}

// The text is written whether the element shows or not.
TEST_F(Hsi, ReadoutsAreWrittenWhileHidden) {
    // Both powers are 0 here, so the readouts hide. The limit on 150 and the 0 by 0 time must
    // still come out right, because the text is computed without regard to the gates.
    frame({{token::heading, 7}, {token::nav1_distance, 150}, {token::gps_distance, 0}, {token::gps_ground_speed, 0}});
    EXPECT_TRUE(element(9).hidden());
    EXPECT_EQ(element(9).text, "007");
    EXPECT_EQ(element(21).text, "99.9");
    EXPECT_EQ(element(28).text, "000");
}

// A fixed legend is the legend, its blanks and the element's own value 0,
// which the blanks push out of the box.
struct LegendRow {
    int order;
    const char* legend;
    // The exact number of spaces between the legend and the closing 0. It differs from element to
    // element and does not follow from the legend's length, so each row carries its own.
    std::size_t blanks;
};

// Example: element 18 is "1", 51 spaces and "0", a text of 53 characters.
const LegendRow LEGENDS[] = {
    {16, "HDG OFF", 88}, {17, "VOR", 64}, {18, "1", 51},   {19, "GPS", 62},  {20, "NM", 54},   {23, "KT", 48},
    {26, "MIN", 44},     {29, "ADF", 41}, {30, "GPS", 89}, {31, "TRK", 42},  {32, "VOR", 44},  {33, "2", 45},
    {34, "NM", 48},      {36, "KT", 42},  {38, "MIN", 50}, {41, "--.-", 58}, {42, "---", 49},  {43, "--", 50},
    {44, "--.-", 53},    {45, "---", 45}, {46, "--", 48},
};

TEST_F(Hsi, LegendsCarryTheirBlanks) {
    // One frame covers all the rows, including GPS legends such as 19 and 30 that are hidden in
    // it, since texts are written for hidden elements too.
    frame(POWERED);
    for (const LegendRow& row : LEGENDS) {
        SCOPED_TRACE(row.order);
        EXPECT_EQ(element(row.order).text, row.legend + std::string(row.blanks, ' ') + "0");
    }
}

// Whatever the tokens, a text stays within the host's buffer and a time
// never prints "nan" for 0 by 0.
TEST_F(Hsi, ExtremeTokensKeepEveryTextInItsBuffer) {
    // 1e308 is here for its length: written out in full it has 309 digits. The plain 0.0 gives the
    // 0 by 0 times.
    for (double extreme : {NaN, INF, -INF, 1e308, -1e308, 0.0}) {
        SCOPED_TRACE(extreme);
        Tokens tokens = GPS_ON;
        for (uint32_t id : {
            token::heading, token::course, token::heading_target, token::nav1_distance, token::nav1_speed,
            token::nav2_distance, token::nav2_speed, token::gps_distance, token::gps_ground_speed, token::wind_speed,
            token::wind_direction}) tokens[id] = extreme;
        // A source of 0.5 replaces the 1 from GPS_ON, so the readouts of both presentations are
        // shown in the same frame.
        frame(with(tokens, {{token::navigation_source, 0.5}}));
        // Strictly less, which leaves room for the terminating null byte. Every element is
        // checked, not only those with a changed token.
        for (const standin::ElementView& e : gauge.elements())
            EXPECT_LT(e.text.size(), GAUGE_STRING_BUFFER_BYTES);
        // The other values are checked for length only. NaN compares unequal to 0.0, so it skips
        // this block as well.
        if (extreme == 0.0) {
            EXPECT_EQ(element(28).text, "000");
            EXPECT_EQ(element(39).text, "00");
        }
    }
}

// ---- computed flags -----------------------------------------------------------------

// The first draw clears the four flags once, even with both powers on: the
// card, the dashes and the overlay's frame show an unpowered display until
// the next update computes them again.
TEST_F(Hsi, FirstDrawClearsTheFourFlagsOnce) {
    // Without signals both groups of dashes show, which makes the two placeholder flags visible
    // from outside. With signals the dashes would be hidden before and after the draw, and the
    // clearing could not be seen.
    const Tokens no_signals = with(POWERED, {{token::nav2_usable, 0}, {token::nav1_usable, 0}});
    // The tokens are set directly because frame() would also run a whole gauge frame, and this
    // test has to place the first draw itself, between two passes over the elements.
    for (auto [id, value] : no_signals) simulation.set_variable(id, value);
    gauge.service(PANEL_SERVICE_PRE_UPDATE);
    // The update only computes the flags; the elements take them over when their callbacks run, so
    // each service call here is followed by this one.
    gauge.update_elements();
    EXPECT_FALSE(element(2).hidden());
    EXPECT_FALSE(element(41).hidden());
    EXPECT_FALSE(element(44).hidden());

    // No update comes in between, so whatever changes in the elements is the work of the draw
    // alone.
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_TRUE(element(2).hidden()) << "power flag cleared";
    EXPECT_TRUE(element(10).hidden()) << "navigation power flag cleared";
    EXPECT_TRUE(element(41).hidden()) << "VOR 1 placeholder flag cleared";
    EXPECT_TRUE(element(44).hidden()) << "VOR 2 placeholder flag cleared";
    EXPECT_EQ(element(4).values[0], 1.0) << "blank overlay";

    // The tokens have not changed since the start; the flags come back only because this frame
    // computes them again.
    gauge.run_frame();
    EXPECT_FALSE(element(2).hidden());
    EXPECT_FALSE(element(10).hidden());
    EXPECT_FALSE(element(41).hidden());
    EXPECT_FALSE(element(44).hidden());
    // A second draw with no update after the last frame: if the clearing were repeated, the dashes
    // would be hidden again here.
    gauge.service(PANEL_SERVICE_PRE_DRAW);
    gauge.update_elements();
    EXPECT_FALSE(element(41).hidden()) << "later draws leave the flags alone";
}

// Callbacks run before the first update see an unpowered display.
TEST_F(Hsi, ShowsNothingBeforeTheFirstUpdate) {
    // The simulation is fully powered, so an element that read its tokens directly, without
    // waiting for an update, would show up as an extra one in the set below.
    for (auto [id, value] : POWERED) simulation.set_variable(id, value);
    gauge.update_elements();
    EXPECT_EQ(shown(), NEVER_HIDDEN);
}

// ---- the click below the card -----------------------------------------------------

TEST_F(Hsi, ClickBelowTheCardSendsItsEventEvenUnpowered) {
    // ASSERT rather than EXPECT: the next line dereferences the first area, so the test must stop
    // here if there is none.
    ASSERT_EQ(gauge.child_areas().size(), 1u);
    const MouseArea& area = *gauge.child_areas()[0];
    EXPECT_EQ(area.cursor, CURSOR_HAND);
    EXPECT_EQ(area.flags, MOUSE_LEFT_SINGLE);
    // The left and top sides belong to the box and the far sides do not: 189 + 36 = 225 and 407 +
    // 34 = 441 are already outside, so the last pixels inside are 224 and 440.
    struct Probe {
        int32_t x, y;
        bool inside;
    };
    // The box (189, 407, 36, 34): just inside and just outside each side.
    const Probe probes[] = {
        {189, 424, true}, {188, 424, false}, {224, 424, true}, {225, 424, false},
        {207, 407, true}, {207, 406, false}, {207, 440, true}, {207, 441, false},
        {189, 407, true}, {224, 440, true},  {225, 441, false},
    };
    // Sets every token to 0, so both powers are off while the clicks are made.
    frame({});
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        // Cleared for each probe, or the event of an earlier hit would still be in the log when a
        // miss is checked.
        simulation.clear_logs();
        EXPECT_EQ(gauge.click(p.x, p.y), p.inside ? 1 : 0);
        const std::vector<sim::KeyEvent> sent = {{key::navigation_source, 0}};
        // Compares the whole log: a hit sends exactly one event, with the value 0, and a miss
        // sends none.
        EXPECT_EQ(simulation.key_events(), p.inside ? sent : std::vector<sim::KeyEvent>{});
    }
}

} // namespace
