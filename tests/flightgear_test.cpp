// The link to FlightGear: its packets, as the protocol file lays them out,
// set the tokens in the gauges' units; bad, late and repeated packets change
// nothing; stale data shows; the panel's controls go back to its property
// server and are not undone by packets sent before FlightGear saw them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <bit>
#include <vector>

#include "panel/panel.h"
#include "panel/panel_render.h"
#include "sim/flightgear.h"
#include "sim/flightgear_properties.h"
#include "sim/simulation.h"
#include "sim/tokens.h"
#include "tests/support/sound_library.h"
#include "tests/support/udp.h"

namespace {

namespace fg = sim::flightgear;
namespace token = sim::token;
namespace key = sim::key;

// A path that can't be opened gives an empty string, not an error. The callers notice by counting
// what they found, nodes in the XML or packets in the capture, before using any of it.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A packet as FlightGear writes it: every field, by property name.
class Packet {
public:
    // Starts with all fields at zero except the clock and a plausible position. Since the clock is
    // always 100 here, a test that sends several packets has to set elapsed-sec itself to put them
    // in order.
    Packet() : values_(fg::fields().size(), 0.0) {
        set("/sim/time/elapsed-sec", 100);
        set("/position/latitude-deg", 37.6);
        set("/position/longitude-deg", -122.4);
    }
    // Counts nth down only on fields whose name matches, because && skips the decrement otherwise.
    // With nth 1 the first match leaves 0 and the second one is set; with the default, only the
    // first field of that name changes.
    Packet& set(const std::string& property, double v, int nth = 0) {
        for (size_t i = 0; i < fg::fields().size(); ++i)
            if (fg::fields()[i].property == property && nth-- == 0) {
                values_[i] = v;
                return *this;
            }
        // A non-fatal failure, since gtest's ASSERT macros can't be used in a function that
        // returns a value; the chained calls after it still run.
        ADD_FAILURE() << "no field " << property;
        return *this;
    }
    std::string text() const {
        std::string line;
        for (size_t i = 0; i < values_.size(); ++i) {
            char item[64];
            // The separator goes before each value but the first, so the line has no trailing
            // comma: 10 and 10.1 become "10.000000,10.100000". Six decimals are enough for the
            // tolerances used on latitude.
            std::snprintf(item, sizeof item, "%s%.6f", i ? "," : "", values_[i]);
            line += item;
        }
        return line + "\n";
    }

private:
    // Parallel to fg::fields(): the value at index i belongs to the field at index i.
    std::vector<double> values_;
};

TEST(FlightGearProtocol, TheFileListsTheLinksFieldsInOrder) {
    const std::string xml = read_file(std::string(GAUGE_SOURCE_DIR) + "/panel/flightgear/tarvek-panel.xml");
    // Matches only nodes that hold plain text, in document order, which is the order compared with
    // the link's own table below.
    std::regex node("<node>([^<]+)</node>");
    std::vector<std::string> nodes;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), node); it != std::sregex_iterator(); ++it)
        nodes.push_back((*it)[1]);
    // Fatal, because the loop below uses the node index on the field table and would run past its
    // end if the file had more nodes.
    ASSERT_EQ(nodes.size(), fg::fields().size());
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i], fg::fields()[i].property) << "field " << i;
    // FlightGear refuses the whole file for a "--" inside a comment.
    for (size_t open = xml.find("<!--"); open != std::string::npos; open = xml.find("<!--", open + 4)) {
        // The search starts after the four characters of the opening mark, so its own dashes
        // aren't taken for the end. For "<!-- a -->" open is 0 and close is 7, which leaves the
        // three characters between the marks to check.
        const size_t close = xml.find("-->", open + 4);
        ASSERT_NE(close, std::string::npos);
        EXPECT_EQ(xml.substr(open + 4, close - open - 4).find("--"), std::string::npos) << "a comment with --";
    }
    // These two settings are what Packet::text() imitates: decimal text with commas between the
    // values.
    EXPECT_NE(xml.find("<var_separator>,</var_separator>"), std::string::npos);
    EXPECT_NE(xml.find("<binary_mode>false</binary_mode>"), std::string::npos);
}

TEST(FlightGearProtocol, APacketIsReadWholeOrNotAtAll) {
    const std::string good = Packet().text();
    // The broken texts are cut from one good packet, so each differs from it in a single respect.
    // Cutting at the last comma also drops the newline. The last case passes its length
    // explicitly, as the leading zero byte would otherwise end the string at once.
    struct Case {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"a packet", good, true},
        {"with a carriage return", good.substr(0, good.size() - 1) + "\r\n", true},
        {"a value short", good.substr(0, good.rfind(',')), false},
        {"a value more", good.substr(0, good.size() - 1) + ",1\n", false},
        {"cut in the middle", good.substr(0, good.size() / 2), false},
        {"an empty value", "," + good.substr(good.find(',') + 1), false},
        {"a word for a number", "abc" + good.substr(good.find(',')), false},
        {"a number with a tail", "12x" + good.substr(good.find(',')), false},
        {"nothing", "", false},
        {"bytes", std::string("\0\xff\x01,", 4), false},
    };
    for (const Case& c : cases) EXPECT_EQ(fg::parse_packet(c.text).has_value(), c.read) << c.what;

    // Replaces only the first value and keeps the rest. Unlike a word or an empty value, "nan"
    // doesn't make the packet unreadable.
    auto values = fg::parse_packet("nan" + good.substr(good.find(',')));
    ASSERT_TRUE(values);
    EXPECT_TRUE(std::isnan((*values)[0])) << "a missing number stays missing";
    // The largest double is about 1.8e308, so this number overflows. It has to come back as NaN
    // rather than infinity, with the packet still accepted.
    values = fg::parse_packet("1e999" + good.substr(good.find(',')));
    ASSERT_TRUE(values);
    EXPECT_TRUE(std::isnan((*values)[0])) << "beyond a double";
}

// Packets of the real FlightGear, taken once (the fixture says how): read
// whole, and the aircraft's left turn and running engine shown as such.
TEST(FlightGearProtocol, RealPacketsAreReadAndShown) {
    std::istringstream capture(read_file(std::string(GAUGE_SOURCE_DIR) + "/tests/fixtures/flightgear/capture.txt"));
    std::vector<std::string> packets;
    // getline strips the newline that ends a packet, so it is put back. Lines starting with # are
    // notes in the fixture, not packets.
    for (std::string line; std::getline(capture, line);)
        if (!line.starts_with('#')) packets.push_back(line + "\n");
    ASSERT_EQ(packets.size(), 3u);
    sim::State state;
    sim::Model model(state, sim::Model::Start::cruise);
    fg::LinkOptions o;
    o.port = 0;
    o.property_port = 9;
    fg::Link link(o);
    // The packets go straight into take(), without a socket or a frame, so the checks below see
    // what the last of the three leaves behind.
    for (const std::string& p : packets) EXPECT_TRUE(link.take(p, 1.0, state, model)) << p;
    EXPECT_NEAR(state.variable(token::engine_rpm_1), 1982.3, 0.1);
    EXPECT_EQ(state.variable(token::engine_running_1), 1);
    EXPECT_EQ(state.variable(token::engine_running_2), 0) << "a single-engine aircraft";
    // The gauges count bank positive to the left, the opposite of FlightGear's roll, so a left
    // turn has to come out above zero.
    EXPECT_NEAR(state.variable(token::bank), 29.677, 1e-3) << "left wing down";
    EXPECT_NEAR(state.variable(token::altitude), 2713.4, 0.1);
    EXPECT_NEAR(state.variable(token::indicated_airspeed), 80.3, 0.1);
    EXPECT_NEAR(state.variable(token::heading), 46.2, 0.1);
    EXPECT_NEAR(model.pose().position.latitude, 37.611225, 1e-6);
}

TEST(FlightGearProtocol, ValuesBecomeTheGaugesUnitsWithinTheirRanges) {
    // Looks a field up by property and token together, since a property name alone need not pick
    // out one field. A missing pair throws, because the lambda must return a reference; gtest
    // reports the exception as a failure.
    auto field = [](const std::string& property, uint32_t token) -> const fg::Field& {
        for (const fg::Field& f : fg::fields())
            if (f.property == property && f.token == token) return f;
        throw std::runtime_error("no field " + property);
    };
    // The expected values can be worked out by hand: 1300 + 459.67 = 1759.67 for the exhaust
    // temperature, 60 x 144 = 8640 for oil pressure in lb/ft2, 1.5 x 624 = 936 for g, 37.5 / 75 =
    // 50 percent of fuel, -0.5 x 127 = -63.5 for the needle and 18520 / 1852 = 10 nautical miles.
    // A track of -90 degrees wraps to 270, which is 1.5 pi.
    struct Row {
        const char* property;
        uint32_t token;
        double value, expected;
    } rows[] = {
        {"/orientation/roll-deg", token::bank, 20, -20},                       // right wing down
        {"/engines/engine[0]/egt-degf", token::egt_1, 1300, 1759.67},          // Rankine
        {"/engines/engine[0]/oil-pressure-psi", token::oil_pressure_1, 60, 8640},
        {"/engines/engine[0]/mp-inhg", token::manifold_1, 29.92, 2116.12},     // lb/ft2
        {"/accelerations/pilot-g", token::g_load, 1.5, 936},                   // 1/624 g
        {"/consumables/fuel/tank[0]/level-gal_us", token::fuel_left, 37.5, 50}, // of 75 gal
        {"/instrumentation/nav[0]/heading-needle-deflection-norm", token::nav1_deviation, -0.5, -63.5},
        {"/instrumentation/nav[0]/nav-distance", token::nav1_distance, 18520, 10},
        {"/controls/gear/brake-parking", token::parking_brake, 1, 32767},
        {"/orientation/track-deg", token::gps_track, 180, M_PI},
        {"/orientation/track-deg", token::gps_track, -90, 1.5 * M_PI},
        {"/engines/engine[0]/thruster/rpm", token::prop_rpm_1, 2000, -2000},  // turns left
        // held to the token's range
        {"/engines/engine[0]/rpm", token::engine_rpm_1, 1e9, 4000},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", token::indicated_airspeed, -5, 0},
    };
    // The tolerance is absolute. It absorbs rounded expectations such as 2116.12, but on the track
    // rows it means 0.01 radian, a little over half a degree.
    for (const Row& r : rows)
        EXPECT_NEAR(fg::converted(field(r.property, r.token), r.value), r.expected, 1e-2) << r.property;
}

// Packets and a frame clock, against a link on an ephemeral port.
class FlightGearLink : public testing::Test {
protected:
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    void send(const std::string& text) { ASSERT_TRUE(send_udp(link.port(), text)); }
    // Loopback delivers at once, but give the kernel a moment all the same.
    void frame(double at) {
        // With a count of zero descriptors, poll() watches nothing and simply sleeps for 5 ms.
        pollfd p{-1, 0, 0};
        ::poll(&p, 0, 5);
        // Stores the frame's time as well, so that later stale(now) and status(now) calls use the
        // same clock as the link. That clock is just a number passed in, so a test can jump ahead
        // without waiting.
        link.poll(now = at, state, model);
    }

    static fg::LinkOptions options() {
        fg::LinkOptions o;
        o.port = 0;
        o.property_port = 9; // nothing listens: the controls stay queued
        return o;
    }

    // Has to stay above model, which is built from it: members are constructed in the order they
    // are declared.
    sim::State state;
    sim::Model model{state, sim::Model::Start::cruise};
    fg::Link link{options()};
    double now = 0;
};

TEST_F(FlightGearLink, SetsTheTokensAndThePoseFromTheNewestPacket) {
    // Both packets are waiting in the socket before the only frame, so a single poll has to choose
    // between them.
    send(Packet().set("/sim/time/elapsed-sec", 10).set("/engines/engine[0]/rpm", 1900).text());
    send(Packet()
             .set("/sim/time/elapsed-sec", 10.1)
             .set("/engines/engine[0]/rpm", 2100)
             .set("/instrumentation/altimeter/indicated-altitude-ft", 3000)
             .set("/orientation/heading-deg", 280)
             .set("/position/latitude-deg", 37.7)
             .text());
    frame(1.0);
    EXPECT_EQ(state.variable(token::engine_rpm_1), 2100);
    EXPECT_EQ(state.variable(token::altitude), 3000);
    EXPECT_EQ(state.variable(token::heading), 280);
    EXPECT_NEAR(model.pose().position.latitude, 37.7, 1e-9);
    EXPECT_EQ(link.counts().applied, 1u) << "only the newest of a frame's packets";
    EXPECT_EQ(link.status(now), "FlightGear on port " + std::to_string(link.port()) + ": live");
}

TEST_F(FlightGearLink, BadLateAndRepeatedPacketsChangeNothing) {
    send(Packet().set("/sim/time/elapsed-sec", 10).set("/engines/engine[0]/rpm", 2000).text());
    frame(1.0);
    // Each of the four has to be counted as malformed, the empty one included: a UDP datagram may
    // have no content and still arrives. The 3000 commas check a text far longer than a normal
    // packet.
    const std::string garbage[] = {"", "x", Packet().text().substr(0, 40), std::string(3000, ',')};
    for (const std::string& g : garbage) send(g);
    // The clock must strictly increase: 9 is behind the 10 already applied, and a second 10 is no
    // newer. Both are well formed, so they count as out of order instead of malformed.
    send(Packet().set("/sim/time/elapsed-sec", 9).set("/engines/engine[0]/rpm", 1000).text());  // late
    send(Packet().set("/sim/time/elapsed-sec", 10).set("/engines/engine[0]/rpm", 1100).text()); // again
    frame(1.1);
    EXPECT_EQ(state.variable(token::engine_rpm_1), 2000);
    EXPECT_EQ(link.counts().malformed, std::size(garbage));
    EXPECT_EQ(link.counts().out_of_order, 2u);
}

TEST_F(FlightGearLink, StaleDataShowsAndRecovers) {
    send(Packet().set("/instrumentation/nav[0]/in-range", 1).set("/instrumentation/nav[0]/gs-in-range", 1).text());
    frame(1.0);
    EXPECT_EQ(state.variable(token::nav1_usable), 1);
    // The packet is 0.9 s old here and 1.5 s old in the next frame, so the limit for stale data
    // has to lie between the two.
    frame(1.9);
    EXPECT_FALSE(link.stale(now));
    frame(2.5);
    EXPECT_TRUE(link.stale(now));
    EXPECT_EQ(state.variable(token::nav1_usable), 0) << "a signal flag shows the data missing";
    EXPECT_EQ(state.variable(token::glideslope_usable), 0);
    EXPECT_NE(link.status(now).find("no data for 1 s, last values held"), std::string::npos) << link.status(now);
    // FlightGear started again: its clock begins anew.
    send(Packet().set("/sim/time/elapsed-sec", 0.5).set("/instrumentation/nav[0]/in-range", 1).text());
    // The new clock, 0.5, is far behind the 100 of the first packet. While data is live, such a
    // step back is dropped as late; here the link has gone stale, so it is accepted as a new
    // start.
    frame(3.0);
    EXPECT_FALSE(link.stale(now));
    EXPECT_EQ(state.variable(token::nav1_usable), 1);
}

// One packet with a value that no aircraft has, among good ones: the value is
// missing (the token and the pose keep theirs), and the engines, electrics
// and systems the model derives run on as in a flight without it, every
// token finite and in its range.
TEST(FlightGearPackets, AValueOutsideItsPhysicalRangeIsMissing) {
    struct Row {
        const char* property;
        double value;
        uint32_t token; // what keeps its value, 0 for the pose alone
    } rows[] = {
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", -1e308, token::indicated_airspeed},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", -1.5e307, token::indicated_airspeed},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", -1e8, token::indicated_airspeed},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", 1e308, token::indicated_airspeed},
        {"/position/altitude-ft", 1e308, 0},
        {"/position/altitude-ft", -1e8, 0},
        {"/position/altitude-agl-ft", -1e308, token::height_above_ground},
        {"/position/latitude-deg", 1e300, 0},
        {"/orientation/roll-deg", 1e308, token::bank},
        {"/orientation/pitch-deg", -1e300, token::pitch},
        {"/accelerations/pilot-g", 1e308, token::g_load},
        {"/velocities/vertical-speed-fps", -1e308, token::vertical_speed},
        {"/velocities/groundspeed-kt", -1e9, token::gps_ground_speed},
        {"/engines/engine[0]/rpm", -1e308, token::engine_rpm_1},
        {"/controls/engines/engine[0]/throttle", 1e308, token::power_lever_1},
        {"/controls/engines/engine[1]/mixture", -1e8, token::mixture_lever_2},
        {"/instrumentation/nav[0]/nav-distance", 1e300, token::nav1_distance},
    };
    auto good = [](int n) {
        return Packet()
            .set("/sim/time/elapsed-sec", 100 + n / 30.0)
            .set("/position/altitude-ft", 6000)
            .set("/position/altitude-agl-ft", 5800)
            .set("/instrumentation/airspeed-indicator/indicated-speed-kt", 150)
            .set("/velocities/groundspeed-kt", 160)
            .set("/accelerations/pilot-g", 1)
            .set("/engines/engine[0]/rpm", 2500)
            .set("/controls/engines/engine[0]/throttle", 0.7)
            .set("/controls/engines/engine[1]/throttle", 0.7)
            .set("/controls/engines/engine[0]/propeller-pitch", 0.8)
            .set("/controls/engines/engine[1]/propeller-pitch", 0.8)
            .set("/controls/engines/engine[0]/mixture", 0.8)
            .set("/controls/engines/engine[1]/mixture", 0.8)
            .set("/consumables/fuel/tank[0]/level-gal_us", 60)
            .set("/consumables/fuel/tank[1]/level-gal_us", 60)
            .set("/instrumentation/nav[0]/nav-distance", 9000);
    };
    // A flight of ten seconds at 30 packets a second; the bad value in the
    // packet of the second second.
    auto fly = [&](const Row* bad, sim::State& state) {
        sim::Model model(state, sim::Model::Start::cruise);
        fg::LinkOptions o;
        o.port = 0;
        o.property_port = 9;
        fg::Link link(o);
        double kept = 0;
        for (int n = 0; n < 300; ++n) {
            Packet packet = good(n);
            if (bad != nullptr && n == 30) {
                kept = bad->token ? state.variable(bad->token) : 0;
                packet.set(bad->property, bad->value);
            }
            EXPECT_TRUE(link.take(packet.text(), n / 30.0, state, model));
            if (bad != nullptr && n == 30 && bad->token) EXPECT_EQ(state.variable(bad->token), kept);
            model.step(1.0 / 30);
        }
        return model.engine(1);
    };
    sim::State clean_state;
    const sim::Engine clean = fly(nullptr, clean_state);
    for (const Row& row : rows) {
        char trace[160];
        std::snprintf(trace, sizeof trace, "%s = %g", row.property, row.value);
        SCOPED_TRACE(trace);
        sim::State state;
        const sim::Engine engine = fly(&row, state);
        EXPECT_TRUE(engine.running);
        EXPECT_NEAR(engine.rpm, clean.rpm, 0.01 * clean.rpm);
        for (const sim::TokenInfo& t : sim::tokens()) {
            const double v = state.variable(t.id);
            EXPECT_TRUE(std::isfinite(v) && v >= t.min && v <= t.max) << t.name << " " << v;
            EXPECT_NEAR(v, clean_state.variable(t.id), 0.01 * (t.max - t.min)) << t.name;
        }
    }
}

// Packets of the real FlightGear with a few values, or the text itself,
// damaged at random, as datagrams to the panel's link while the whole panel
// flies and draws: every token stays a number in its range, and the
// sanitizers find nothing. GAUGE_FLIGHTGEAR_FUZZ_PACKETS and _SEED make the
// long run of scripts/fuzz.
class FlightGearFuzz : public WithSoundLibrary {};

std::string hostile_value(std::mt19937_64& random) {
    static const char* const words[] = {"nan", "-nan", "inf", "-inf", "1e308", "-1e308", "1.5e307", "-1.5e307",
                                        "1e8", "-1e8", "1e999", "-1e999", "4.9e-324", "-0", "0", "1",
                                        "2147483648", "-2147483649", "1e19", "-1e19"};
    if (random() % 4 != 0) return words[random() % std::size(words)];
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", std::bit_cast<double>(random())); // any double, NaN and inf too
    return text;
}

// One damage of a packet's text: values replaced, a value cut or doubled,
// bytes changed, the line cut.
std::string damaged(const std::vector<std::string>& fields, std::mt19937_64& random) {
    std::vector<std::string> values = fields;
    std::string text;
    switch (random() % 8) {
    case 0:
        values.erase(values.begin() + static_cast<long>(random() % values.size()));
        break;
    case 1:
        values.insert(values.begin() + static_cast<long>(random() % values.size()), hostile_value(random));
        break;
    default:
        for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k)
            values[1 + random() % (values.size() - 1)] = hostile_value(random);
    }
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
    if (random() % 10 == 0) text[random() % text.size()] = static_cast<char>(random());
    if (random() % 10 == 0) text.resize(random() % text.size());
    return text + "\n";
}

TEST_F(FlightGearFuzz, HostilePacketsKeepThePanelFlyingAndDrawing) {
    const char* packets_wanted = std::getenv("GAUGE_FLIGHTGEAR_FUZZ_PACKETS");
    const char* seed_given = std::getenv("GAUGE_FLIGHTGEAR_FUZZ_SEED");
    const long packets = packets_wanted ? std::atol(packets_wanted) : 6000;
    const uint64_t seed = seed_given ? std::strtoull(seed_given, nullptr, 10) : 26;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);

    std::vector<std::vector<std::string>> real;
    std::istringstream capture(read_file(std::string(GAUGE_SOURCE_DIR) + "/tests/fixtures/flightgear/capture.txt"));
    for (std::string line; std::getline(capture, line);) {
        if (line.starts_with('#')) continue;
        std::vector<std::string> fields;
        for (std::stringstream items(line); std::getline(items, fields.emplace_back(), ',');) {}
        fields.pop_back();
        real.push_back(fields);
    }
    ASSERT_FALSE(real.empty());

    sim::State state;
    fg::LinkOptions o;
    o.port = 0;
    o.property_port = 9;
    sim::Simulation simulation(state, {.start = sim::Model::Start::cruise, .flightgear = o});
    panel::Panel panel(panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                         {{GAUGE_MODULE_DIR}, ".so"});
    panel.set_frame_hook([&](double seconds) { simulation.advance(seconds); });
    panel::PanelPictures pictures(panel);
    const panel::PanelView view = panel.view();
    ASSERT_GE(panel.modules().size(), 18u);

    double elapsed = 200;
    for (long n = 0; n < packets;) {
        // A frame: three datagrams, the first a good packet on FlightGear's
        // clock, the others damaged (late ones among them).
        for (int k = 0; k < 3 && n < packets; ++k, ++n) {
            std::vector<std::string> fields = real[random() % real.size()];
            fields[0] = std::to_string(elapsed += 0.05);
            std::string text;
            for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
            ASSERT_TRUE(send_udp(simulation.flightgear()->port(), k == 0 ? text + "\n" : damaged(fields, random)));
        }
        usleep(200);
        panel.run_frame();
        if (panel.frame_count() % 16 == 0) pictures.render(view, panel.frame_count() % 32 == 0);
        for (const sim::TokenInfo& t : sim::tokens()) {
            const double v = state.variable(t.id);
            ASSERT_TRUE(std::isfinite(v) && v >= t.min && v <= t.max)
                << t.name << " = " << v << " after " << n << " packets";
        }
    }
    const fg::Counts counts = simulation.flightgear()->counts();
    EXPECT_GT(counts.applied, static_cast<uint64_t>(packets / 6));
    EXPECT_GT(counts.malformed, 0u);
    EXPECT_GT(pictures.renders(false) + pictures.renders(true), 0u);
}

// The lines the panel prints as the link's status changes: once when the
// data goes stale, once when it comes back, not every second of a silence.
TEST_F(FlightGearLink, TheStatusIsSaidOnceWhenItGoesStaleAndOnceWhenItReturns) {
    std::vector<std::string> said;
    std::string shown;
    auto at = [&](double t, bool packet) {
        if (packet) send(Packet().set("/sim/time/elapsed-sec", 100 + t).text());
        frame(t);
        if (const std::string status = link.status(now); fg::status_changed(shown, status)) {
            said.push_back(status.substr(status.find(": ") + 2));
            shown = status;
        }
    };
    at(0.5, false);
    for (double t = 1; t < 3; t += 0.25) at(t, true);
    for (double t = 3; t < 12; t += 0.25) at(t, false); // nine seconds away
    for (double t = 12; t < 13; t += 0.25) at(t, true);
    const std::vector<std::string> expected = {"waiting for its first packet", "live",
                                               "no data for 1 s, last values held", "live"};
    EXPECT_EQ(said, expected);
    EXPECT_NE(shown.find("live"), std::string::npos);
}

// A stand-in for FlightGear's property server: takes one connection and
// collects its lines.
class PropertyServer {
public:
    PropertyServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 4);
        socklen_t n = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~PropertyServer() {
        if (client_ >= 0) close(client_);
        close(listener_);
    }
    // Whatever has arrived within a moment.
    std::string received() {
        pollfd p{client_ >= 0 ? client_ : listener_, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0) {
            if (client_ < 0) {
                client_ = accept(listener_, nullptr, nullptr);
                p.fd = client_;
                continue;
            }
            char buffer[4096];
            ssize_t n = recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            text_.append(buffer, static_cast<size_t>(n));
        }
        return text_;
    }
    // Closes the connection without reading what waits on it: the kernel
    // resets it, and what the client wrote is lost.
    void drop() {
        pollfd p{listener_, POLLIN, 50};
        if (client_ < 0 && ::poll(&p, 1, 50) > 0) client_ = accept(listener_, nullptr, nullptr);
        if (client_ >= 0) close(client_);
        client_ = -1;
        text_.clear();
    }
    // Answers as FlightGear does in data mode: a get with the bare value last
    // set on that property.
    void answer_gets() {
        const std::string set = std::string("set ") + fg::PropertyClient::ACKNOWLEDGED_PROPERTY + " ";
        const size_t at = text_.rfind(set);
        if (at == std::string::npos || client_ < 0) return;
        const std::string value = text_.substr(at + set.size(), text_.find("\r\n", at) - at - set.size());
        const std::string answer = value + "\r\n";
        send(client_, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    uint16_t port = 0;

private:
    int listener_ = -1, client_ = -1;
    std::string text_;
};

// The server's connection goes away: what it had not answered for is said
// again on the next one (a newer value in its place), what it answered for
// is not.
TEST(FlightGearControls, WhatThePropertyServerDidNotAnswerForIsSaidAgain) {
    const std::string throttle = "/controls/engines/engine[0]/throttle";
    struct Row {
        const char* case_name;
        bool answered;
        const char* newer; // set while the connection is down, or nullptr
        const char* expected;
        const char* not_expected;
    } rows[] = {
        {"closed unread", false, nullptr, "set /controls/engines/engine[0]/throttle 0.5\r\n", nullptr},
        {"closed unread, a newer value meanwhile", false, "0.7", "set /controls/engines/engine[0]/throttle 0.7\r\n",
         "throttle 0.5"},
        {"answered, then closed", true, nullptr, nullptr, "throttle"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.case_name);
        PropertyServer server;
        fg::PropertyClient client("127.0.0.1", server.port);
        ASSERT_TRUE(client.set(throttle, "0.5"));
        double now = 0;
        std::string lines;
        for (int i = 0; i < 20 && lines.find("ack-1") == std::string::npos; ++i) {
            client.poll(now += 0.01);
            lines = server.received();
        }
        ASSERT_NE(lines.find("set " + throttle + " 0.5\r\n"), std::string::npos) << lines;
        if (row.answered) {
            server.answer_gets();
            for (int i = 0; i < 20 && client.unacknowledged() != 0; ++i) {
                usleep(5000);
                client.poll(now += 0.01);
            }
            EXPECT_EQ(client.unacknowledged(), 0u);
        }
        server.drop();
        for (int i = 0; i < 20 && client.connected(); ++i) {
            usleep(5000);
            client.poll(now += 0.01);
        }
        EXPECT_FALSE(client.connected());
        if (row.newer != nullptr) ASSERT_TRUE(client.set(throttle, row.newer));
        lines.clear();
        for (int i = 0; i < 30; ++i) { // a second and a half: the client connects again after one
            client.poll(now += 0.05);
            lines = server.received();
            if (row.expected != nullptr && lines.find(row.expected) != std::string::npos) break;
        }
        if (row.expected != nullptr) EXPECT_NE(lines.find(row.expected), std::string::npos) << lines;
        if (row.not_expected != nullptr) EXPECT_EQ(lines.find(row.not_expected), std::string::npos) << lines;
    }
}

TEST(FlightGearControls, TheLeversAndTheAutopilotGoToThePropertyServer) {
    PropertyServer server;
    sim::State state;
    fg::LinkOptions o;
    o.port = 0;
    o.property_port = server.port;
    sim::Simulation simulation(state, {.start = sim::Model::Start::cruise, .flightgear = o});
    // Half of the lever's full travel of 16384, hence the 0.5000 expected below. The events are
    // triggered before the first advance(), so they have to wait until the link reaches the
    // server.
    state.trigger_key_event(key::power_1, 8192);
    state.trigger_key_event(key::heading_hold, 0);
    state.trigger_key_event(key::autopilot, 0);
    state.trigger_key_event(key::heading_up, 0);
    state.trigger_key_event(key::navigation_source, 0);
    std::string lines;
    // Connecting and sending may take several frames, so it keeps advancing until the heading bug
    // turns up, for at most 20 rounds.
    for (int i = 0; i < 20 && lines.find("heading-bug-deg") == std::string::npos; ++i) {
        simulation.advance(0.05);
        lines = server.received();
    }
    // The switch to data mode has to come before the first set command on the connection.
    EXPECT_TRUE(lines.starts_with("data\r\n")) << lines;
    EXPECT_NE(lines.find("set /controls/engines/engine[0]/throttle 0.5000"), std::string::npos) << lines;
    EXPECT_NE(lines.find("set /autopilot/locks/heading dg-heading-hold\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("set /autopilot/settings/heading-bug-deg "), std::string::npos) << lines;
    EXPECT_NE(lines.find("set /instrumentation/nav[0]/slaved-to-gps 1\r\n"), std::string::npos) << lines;
}

// A lever moved on the panel is not pulled back by packets FlightGear sent
// before it took the new value; after the hold, FlightGear's value stands.
TEST_F(FlightGearLink, AMovedControlIsHeldAgainstOlderPackets) {
    send(Packet().set("/sim/time/elapsed-sec", 1).set("/controls/engines/engine[0]/throttle", 0.2).text());
    frame(1.0);
    // Set by hand because this fixture drives the link directly, with no simulation to pass the
    // key event to the model.
    state.set_variable(token::power_lever_1, 0.9); // as the model leaves it after the key event
    link.key_event(key::power_1, state);
    send(Packet().set("/sim/time/elapsed-sec", 2).set("/controls/engines/engine[0]/throttle", 0.2).text());
    // Half a second after the frame that preceded the key event, the old 0.2 must still be
    // ignored. At 2.2, which is 1.2 s after it, the hold must be over and 0.85 is taken, though it
    // differs from the panel's 0.9.
    frame(1.5);
    EXPECT_EQ(state.variable(token::power_lever_1), 0.9);
    send(Packet().set("/sim/time/elapsed-sec", 3).set("/controls/engines/engine[0]/throttle", 0.85).text());
    frame(2.2);
    EXPECT_EQ(state.variable(token::power_lever_1), 0.85);
}

TEST(FlightGearControls, NothingButAPropertyAndItsValueGoesOut) {
    // With nothing listening on the port, accepted values stay in the queue, where they can be
    // counted.
    fg::PropertyClient client("127.0.0.1", 9);
    EXPECT_TRUE(client.set("/controls/engines/engine[0]/throttle", "0.5"));
    // Commands are lines of words, so a line break in a path or value would begin a second
    // command, and a space would shift where the value starts. Paths must also begin with a slash.
    // Refused calls add nothing to the queue, which is why it ends at one.
    EXPECT_FALSE(client.set("/a\r\nset /b", "1"));
    EXPECT_FALSE(client.set("/a b", "1"));
    EXPECT_FALSE(client.set("/a", "1\nquit"));
    EXPECT_FALSE(client.set("relative", "1"));
    EXPECT_TRUE(client.set("/controls/engines/engine[0]/throttle", "0.6"));
    EXPECT_EQ(client.queued(), 1u) << "a property keeps only its newest value";
}

// Flown through the simulation as the panel flies it: the model steps at
// every frame, and FlightGear's values are what the gauges read after it,
// in frames with a packet and in frames without.
TEST(FlightGearSimulation, EveryFrameShowsFlightGearsValues) {
    sim::State state;
    fg::LinkOptions o;
    o.port = 0;
    o.property_port = 9;
    sim::Simulation simulation(state, {.start = sim::Model::Start::cruise, .flightgear = o});
    const std::string packet = Packet()
                                   .set("/engines/engine[0]/rpm", 1377)
                                   .set("/instrumentation/airspeed-indicator/indicated-speed-kt", 59)
                                   .set("/instrumentation/altimeter/indicated-altitude-ft", 3191)
                                   .text();
    ASSERT_TRUE(send_udp(simulation.flightgear()->port(), packet));
    // Gives the datagram time to arrive, as the very first frame is already expected to show it.
    usleep(10000);
    // Ten frames cover a third of a second, too short for the data to go stale. One packet serves
    // them all, so nine frames have to restore its values after the model has stepped.
    for (int frame = 0; frame < 10; ++frame) {
        simulation.advance(1.0 / 30);
        SCOPED_TRACE(frame);
        EXPECT_EQ(state.variable(token::engine_rpm_1), 1377);
        EXPECT_EQ(state.variable(token::indicated_airspeed), 59);
        EXPECT_EQ(state.variable(token::altitude), 3191);
    }
    EXPECT_EQ(simulation.flightgear()->counts().applied, 1u);
}

} // namespace
