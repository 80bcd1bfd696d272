/*
 * Feeds the panel's model from FlightGear over UDP and sends the panel's own inputs back. A
 * datagram becomes a vector of numbers in the order of FIELDS; accept turns the newest one into a
 * pose and a list of token values, and tokens gives that list again on frames without a packet. In
 * the other direction key_event writes lever, target and autopilot lock properties through a
 * PropertyClient and withholds the incoming value of a moved control for a while. The last values,
 * the held controls, the counts and the clock are shared under one mutex, and key_event takes its
 * time from the latest provide or take.
 */
#include "sim/flightgear.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "host/conversion.h"
#include "sim/flightgear_properties.h"
#include "sim/tokens.h"

namespace sim::flightgear {

namespace {

using C = Convert;
namespace t = token;

// Each field's range in FlightGear's unit: what the quantity can physically
// be (with room for FlightGear's own rounding). A value outside is missing.
constexpr Field FIELDS[] = {
    // property                                                unit       token                     convert                      min     max
    // the pose: the model flies where FlightGear flies
    {"/sim/time/elapsed-sec",                                  "s",       0,                        C::as_is,                      0,    1e9},
    {"/position/latitude-deg",                                 "deg",     0,                        C::as_is,                    -90,     90},
    {"/position/longitude-deg",                                "deg",     0,                        C::as_is,                   -180,    180},
    {"/position/altitude-ft",                                  "ft",      0,                        C::as_is,                  -2000, 100000},
    {"/position/altitude-agl-ft",                              "ft",      t::height_above_ground,   C::pose,                   -1000, 100000},
    {"/instrumentation/altimeter/indicated-altitude-ft",       "ft",      t::altitude,              C::as_is,                  -2000, 100000},
    {"/instrumentation/airspeed-indicator/indicated-speed-kt", "kt",      t::indicated_airspeed,    C::pose,                     -50,   1000},
    {"/velocities/groundspeed-kt",                             "kt",      t::gps_ground_speed,      C::pose,                     -1,   2000},
    {"/velocities/vertical-speed-fps",                         "ft/s",    t::vertical_speed,        C::as_is,                  -1000,   1000},
    {"/orientation/pitch-deg",                                 "deg",     t::pitch,                 C::pose,                     -90,     90},
    {"/orientation/roll-deg",                                  "deg",     t::bank,                  C::pose,                    -180,    180},
    {"/orientation/heading-deg",                               "deg",     t::heading,               C::pose,                    -360,    720},
    {"/orientation/track-deg",                                 "deg",     t::gps_track,             C::pose,                    -360,    720},
    {"/accelerations/pilot-g",                                 "g",       t::g_load,                C::pose,                     -20,     20},
    // flight instruments and air
    {"/instrumentation/altimeter/setting-inhg",                "inHg",    t::barometric_setting,    C::as_is,                     20,     35},
    {"/instrumentation/slip-skid-ball/indicated-slip-skid",    "-1 to 1", t::ball,                  C::unit_to_127ths,            -2,      2},
    {"/environment/wind-speed-kt",                             "kt",      t::wind_speed,            C::as_is,                      0,    300},
    {"/environment/wind-from-heading-deg",                     "deg",     t::wind_direction,        C::as_is,                   -360,    720},
    {"/sim/alarms/stall-warning",                              "bool",    t::stall_warning,         C::as_is,                      0,      1},
    // engines
    {"/engines/engine[0]/rpm",                                 "RPM",     t::engine_rpm_1,          C::as_is,                   -100,  20000},
    {"/engines/engine[1]/rpm",                                 "RPM",     t::engine_rpm_2,          C::as_is,                   -100,  20000},
    {"/engines/engine[0]/thruster/rpm",                        "RPM",     t::prop_rpm_1,            C::negated,               -10000,  10000},
    {"/engines/engine[1]/thruster/rpm",                        "RPM",     t::prop_rpm_2,            C::as_is,                 -10000,  10000},
    {"/engines/engine[0]/mp-inhg",                             "inHg",    t::manifold_1,            C::inhg_to_psf,                0,    100},
    {"/engines/engine[1]/mp-inhg",                             "inHg",    t::manifold_2,            C::inhg_to_psf,                0,    100},
    {"/engines/engine[0]/egt-degf",                            "degF",    t::egt_1,                 C::fahrenheit_to_rankine,   -100,   3000},
    {"/engines/engine[1]/egt-degf",                            "degF",    t::egt_2,                 C::fahrenheit_to_rankine,   -100,   3000},
    {"/engines/engine[0]/cht-degf",                            "degF",    t::cht_1,                 C::fahrenheit_to_rankine,   -100,   1500},
    {"/engines/engine[1]/cht-degf",                            "degF",    t::cht_2,                 C::fahrenheit_to_rankine,   -100,   1500},
    {"/engines/engine[0]/oil-temperature-degf",                "degF",    t::oil_temperature_1,     C::fahrenheit_to_rankine,   -100,    500},
    {"/engines/engine[1]/oil-temperature-degf",                "degF",    t::oil_temperature_2,     C::fahrenheit_to_rankine,   -100,    500},
    {"/engines/engine[0]/oil-pressure-psi",                    "psi",     t::oil_pressure_1,        C::psi_to_psf,               -10,    500},
    {"/engines/engine[1]/oil-pressure-psi",                    "psi",     t::oil_pressure_2,        C::psi_to_psf,               -10,    500},
    {"/engines/engine[0]/running",                             "bool",    t::engine_running_1,      C::as_is,                      0,      1},
    {"/engines/engine[1]/running",                             "bool",    t::engine_running_2,      C::as_is,                      0,      1},
    {"/engines/engine[0]/cranking",                            "bool",    t::starter_1,             C::as_is,                      0,      1},
    {"/engines/engine[1]/cranking",                            "bool",    t::starter_2,             C::as_is,                      0,      1},
    // levers: FlightGear's drive the model's engines
    {"/controls/engines/engine[0]/throttle",                   "0 to 1",  t::power_lever_1,         C::as_is,                      0,      1},
    {"/controls/engines/engine[1]/throttle",                   "0 to 1",  t::power_lever_2,         C::as_is,                      0,      1},
    {"/controls/engines/engine[0]/propeller-pitch",            "0 to 1",  t::prop_lever_1,          C::as_is,                      0,      1},
    {"/controls/engines/engine[1]/propeller-pitch",            "0 to 1",  t::prop_lever_2,          C::as_is,                      0,      1},
    {"/controls/engines/engine[0]/mixture",                    "0 to 1",  t::mixture_lever_1,       C::as_is,                      0,      1},
    {"/controls/engines/engine[1]/mixture",                    "0 to 1",  t::mixture_lever_2,       C::as_is,                      0,      1},
    // fuel, electrics, switches
    {"/consumables/fuel/tank[0]/level-gal_us",                 "gal",     t::fuel_left,             C::main_tank_percent,          0,   1000},
    {"/consumables/fuel/tank[1]/level-gal_us",                 "gal",     t::fuel_right,            C::main_tank_percent,          0,   1000},
    {"/consumables/fuel/tank[2]/level-gal_us",                 "gal",     t::fuel_centre,           C::centre_tank_percent,        0,   1000},
    {"/systems/electrical/volts",                              "V",       t::bus_volts,             C::as_is,                      0,    100},
    {"/systems/electrical/volts",                              "V",       t::bus_volts_warning,     C::as_is,                      0,    100},
    {"/controls/lighting/beacon",                              "bool",    t::beacon_light,          C::as_is,                      0,      1},
    {"/controls/lighting/strobe",                              "bool",    t::strobe_lights,         C::as_is,                      0,      1},
    {"/controls/lighting/nav-lights",                          "bool",    t::navigation_lights,     C::as_is,                      0,      1},
    {"/controls/lighting/taxi-light",                          "bool",    t::taxi_light,            C::as_is,                      0,      1},
    {"/controls/lighting/landing-lights",                      "bool",    t::landing_light,         C::as_is,                      0,      1},
    {"/controls/anti-ice/pitot-heat",                          "bool",    t::pitot_heat,            C::as_is,                      0,      1},
    {"/controls/gear/brake-parking",                           "0 or 1",  t::parking_brake,         C::set_to_32767,               0,      1},
    {"/controls/gear/brake-left",                              "0 to 1",  t::brakes,                C::fraction_to_percent,        0,      1},
    // radios
    {"/instrumentation/nav[0]/in-range",                       "bool",    t::nav1_usable,           C::as_is,                      0,      1},
    {"/instrumentation/nav[0]/heading-needle-deflection-norm", "-1 to 1", t::nav1_deviation,        C::unit_to_127ths,            -2,      2},
    {"/instrumentation/nav[0]/gs-in-range",                    "bool",    t::glideslope_usable,     C::as_is,                      0,      1},
    {"/instrumentation/nav[0]/gs-needle-deflection-norm",      "-1 to 1", t::glideslope_deviation,  C::unit_to_127ths,            -2,      2},
    {"/instrumentation/nav[0]/nav-distance",                   "m",       t::nav1_distance,         C::metres_to_nm,               0,    4e7},
    {"/instrumentation/nav[0]/radials/selected-deg",           "deg",     t::course,                C::as_is,                   -360,    720},
    {"/instrumentation/nav[1]/in-range",                       "bool",    t::nav2_usable,           C::as_is,                      0,      1},
    {"/instrumentation/nav[1]/nav-distance",                   "m",       t::nav2_distance,         C::metres_to_nm,               0,    4e7},
    {"/instrumentation/adf/in-range",                          "bool",    t::adf_usable,            C::as_is,                      0,      1},
    {"/instrumentation/adf/indicated-bearing-deg",             "deg",     t::adf_relative_bearing,  C::as_is,                   -360,    720},
    // the autopilot's targets (its modes are the panel's: they go out, not in)
    {"/autopilot/settings/heading-bug-deg",                    "deg",     t::heading_target,        C::as_is,                   -360,    720},
    {"/autopilot/settings/target-altitude-ft",                 "ft",      t::altitude_target,       C::as_is,                  -2000, 100000},
    {"/autopilot/settings/vertical-speed-fpm",                 "ft/min",  t::vertical_speed_target, C::as_is,                 -10000,  10000},
    {"/autopilot/settings/target-speed-kt",                    "kt",      t::airspeed_target,       C::as_is,                      0,   1000},
};

// The named indexes are used to pick values straight out of a packet. This stops the build if a
// row is inserted or moved so that an index no longer meets its property.
static_assert(std::string_view(FIELDS[ELAPSED_SECONDS].property) == "/sim/time/elapsed-sec" &&
              std::string_view(FIELDS[LATITUDE].property) == "/position/latitude-deg" &&
              std::string_view(FIELDS[LONGITUDE].property) == "/position/longitude-deg" &&
              std::string_view(FIELDS[ALTITUDE_FT].property) == "/position/altitude-ft");

// The signal flags the gauges show as missing data: cleared while stale.
constexpr uint32_t SIGNALS[] = {t::nav1_usable, t::glideslope_usable, t::nav2_usable, t::adf_usable};

// The panel's controls that go back to FlightGear: after the model applied
// the key event, its token's value is set on the property (and on a second
// one where aircraft read it: the default c172p copies its single engine's
// levers from current-engine into engine[0] at every frame).
struct Control {
    // The panel key whose event triggers the write.
    uint32_t key;
    // Read after the key was applied, so the property gets the resulting value and not a step.
    uint32_t token;
    const char* property;
    // Null where one property is enough.
    const char* also = nullptr;
};

// The up and down keys of a target share its token and property, since both send the whole new
// value: a heading bug turned from 90 to 91 goes out as 91 whichever key was used.
constexpr Control CONTROLS[] = {
    {key::power_1,             t::power_lever_1,         "/controls/engines/engine[0]/throttle",
                                                        "/controls/engines/current-engine/throttle"},
    {key::power_2,             t::power_lever_2,         "/controls/engines/engine[1]/throttle"},
    {key::prop_1,              t::prop_lever_1,          "/controls/engines/engine[0]/propeller-pitch",
                                                        "/controls/engines/current-engine/propeller-pitch"},
    {key::prop_2,              t::prop_lever_2,          "/controls/engines/engine[1]/propeller-pitch"},
    {key::mixture_1,           t::mixture_lever_1,       "/controls/engines/engine[0]/mixture",
                                                        "/controls/engines/current-engine/mixture"},
    {key::mixture_2,           t::mixture_lever_2,       "/controls/engines/engine[1]/mixture"},
    {key::heading_up,          t::heading_target,        "/autopilot/settings/heading-bug-deg"},
    {key::heading_down,        t::heading_target,        "/autopilot/settings/heading-bug-deg"},
    {key::altitude_up,         t::altitude_target,       "/autopilot/settings/target-altitude-ft"},
    {key::altitude_down,       t::altitude_target,       "/autopilot/settings/target-altitude-ft"},
    {key::vertical_speed_up,   t::vertical_speed_target, "/autopilot/settings/vertical-speed-fpm"},
    {key::vertical_speed_down, t::vertical_speed_target, "/autopilot/settings/vertical-speed-fpm"},
    {key::airspeed_up,         t::airspeed_target,       "/autopilot/settings/target-speed-kt"},
    {key::airspeed_down,       t::airspeed_target,       "/autopilot/settings/target-speed-kt"},
    {key::course_up,           t::course,                "/instrumentation/nav[0]/radials/selected-deg"},
    {key::course_down,         t::course,                "/instrumentation/nav[0]/radials/selected-deg"},
    // The HSI's button: the course needle on the GPS (1) or the radio (0).
    {key::navigation_source,   t::navigation_source,     "/instrumentation/nav[0]/slaved-to-gps"},
};

// The mode buttons set FlightGear's autopilot locks, from the modes the
// model holds after the button: nothing engaged while the autopilot is off.
constexpr uint32_t MODE_KEYS[] = {key::autopilot,     key::heading_hold,     key::nav_hold,
                                  key::approach_hold, key::back_course_hold, key::altitude_hold,
                                  key::wing_leveler,  key::airspeed_hold};

// Both pointers refer to string literals, so a Lock may be copied and returned freely.
struct Lock {
    const char* property;
    const char* value;
};

// Returns all three locks at every call, with an empty value for one that has no engaged mode, so
// that switching a mode off also clears what an earlier press set. For the heading lock the order
// of the tests is the priority: heading hold wins over the three radio modes, and those over the
// wing leveler.
std::vector<Lock> locks_for(const State& state) {
    const bool on = state.variable(t::autopilot) != 0;
    // The master switch gates every mode: heading hold still set in the state while the autopilot
    // is off gives an empty heading lock.
    auto engaged = [&](uint32_t mode) { return on && state.variable(mode) != 0; };
    const char* heading = engaged(t::heading_hold)                                         ? "dg-heading-hold"
                          : engaged(t::nav_hold) || engaged(t::approach_hold) ||
                                    engaged(t::back_course_hold)                             ? "nav1-hold"
                          : engaged(t::wing_leveler)                                          ? "wing-leveler"
                                                                                              : "";
    return {{"/autopilot/locks/heading", heading},
            {"/autopilot/locks/altitude", engaged(t::altitude_hold) ? "altitude-hold" : ""},
            {"/autopilot/locks/speed", engaged(t::airspeed_hold) ? "speed-with-throttle" : ""}};
}

// Writes the shortest text that reads back as the same double, with a point whatever the locale:
// 0.85 goes out as "0.85". NaN and infinity become 0, as they are no usable setting.
std::string number_text(double v) {
    char text[32];
    // The shortest form of a double needs at most 24 characters, so 32 cannot run out and the
    // error code is not looked at.
    auto [end, ec] = std::to_chars(text, text + sizeof text, std::isfinite(v) ? v : 0.0);
    return std::string(text, end);
}

} // namespace

// A view of the static table, valid for the whole run. Its order is also the order in which a
// packet must carry its values.
std::span<const Field> fields() { return FIELDS; }

namespace {

// Each field's token's range, looked up once: the link converts every field
// at every frame.
const std::vector<const TokenInfo*>& field_tokens() {
    // Filled on first use and kept in step with FIELDS, so that the same index finds a field and
    // its token. An entry may be null, which converted takes as no range to apply.
    static const std::vector<const TokenInfo*> infos = [] {
        std::vector<const TokenInfo*> all;
        for (const Field& f : FIELDS) all.push_back(find_token(f.token));
        return all;
    }();
    return infos;
}

} // namespace

// Changes the unit first and applies the token's range last, because that range is in the token's
// unit: a brake at 0.5 becomes 50 percent and is then held to the limits for percent. The input is
// expected to be a number already checked against the field's own range; callers skip NaN before
// they get here.
double converted(const Field& field, double v) {
    switch (field.convert) {
    case C::as_is: break;
    case C::pose:
        // A token without a row in the pose mapping passes through unchanged.
        if (const PoseToken* row = find_pose_token(field.token)) v = token_value(*row, v);
        break;
    case C::negated: v = -v; break;
    case C::fahrenheit_to_rankine: v = geo::rankine_of_fahrenheit(v); break;
    case C::psi_to_psf: v *= geo::PSF_PER_PSI; break;
    case C::inhg_to_psf: v *= geo::PSF_PER_INHG; break;
    case C::metres_to_nm: v /= geo::METRES_PER_NM; break;
    case C::unit_to_127ths: v *= DEFLECTION_FULL; break;
    case C::fraction_to_percent: v *= 100.0; break;
    // A switch, not a scale: 0 stays 0 and any other value, 0.3 as much as 1, gives the full
    // setting.
    case C::set_to_32767: v = v != 0 ? SET_FULL : 0.0; break;
    case C::main_tank_percent: v *= 100.0 / MAIN_TANK_GAL; break;
    case C::centre_tank_percent: v *= 100.0 / CENTRE_TANK_GAL; break;
    }
    // A field of the table finds its range by its place (std::less orders
    // any two pointers; subtracting is only for one inside the table).
    const bool in_table = !std::less<>{}(&field, std::begin(FIELDS)) && std::less<>{}(&field, std::end(FIELDS));
    // A Field copied out of the table gets the same result through find_token, only with a search
    // at every call.
    const TokenInfo* info =
        in_table ? field_tokens()[static_cast<size_t>(&field - FIELDS)] : find_token(field.token);
    if (info != nullptr) v = held(*info, v);
    return v;
}

// Accepts a line only when it holds exactly one number per field; an empty item, stray characters
// or a wrong count reject all of it, since one lost comma would shift every later value onto the
// wrong property. A number outside its field's range costs just that value, which becomes NaN and
// keeps its place.
std::optional<std::vector<double>> parse_packet(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::vector<double> values;
    values.reserve(std::size(FIELDS));
    size_t start = 0;
    while (true) {
        // Tested before the next item is read, so a trailing comma after the last field is
        // rejected as well.
        if (values.size() == std::size(FIELDS)) return std::nullopt; // more values than fields
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        double v = 0;
        // from_chars skips no spaces and takes no leading plus sign, so " 5" and "+5" fail the
        // check that the whole item was used.
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
        if (item.empty() || end != item.data() + item.size()) {
            // FlightGear writes a missing number as "nan" or "inf"; from_chars
            // reads those too, so anything else is not a number.
            return std::nullopt;
        }
        const Field& field = FIELDS[values.size()];
        // On overflow, as with "1e999", from_chars leaves v at 0, which would pass many ranges;
        // hence the test of ec. The range test is written as a negation so that NaN, for which
        // both comparisons are false, also ends up missing.
        if (ec == std::errc::result_out_of_range || !(v >= field.min && v <= field.max)) v = std::nan("");
        values.push_back(v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The line ended early.
    if (values.size() != std::size(FIELDS)) return std::nullopt;
    return values;
}

// Opens the socket, binds it, and only then knows the port from which the property port may be
// derived. The socket does not block, so provide can run within a frame. Failures throw
// runtime_error with a text that names the address or the port.
Link::Link(const LinkOptions& options) : options_(options) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::runtime_error(std::string("cannot open a UDP socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    // Takes a numeric address only; a host name ends here. The socket is closed by hand on the way
    // out because the destructor does not run for an object whose constructor throws.
    if (::inet_pton(AF_INET, options.bind.c_str(), &address.sin_addr) != 1) {
        ::close(socket_);
        throw std::runtime_error("cannot listen for FlightGear on '" + options.bind + "': not an IPv4 address");
    }
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, since close may overwrite errno before the message is built.
        const int error = errno;
        ::close(socket_);
        throw std::runtime_error("cannot listen for FlightGear on " + options.bind + " port " +
                                 std::to_string(options.port) + ": " + std::strerror(error));
    }
    // With port 0 the system picks a free one, so the real number is read back from the socket.
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Without a port of its own the property connection uses the next one up: 5500 for the packets
    // gives 5501.
    const uint16_t property_port =
        options.property_port != 0 ? options.property_port : static_cast<uint16_t>(port_ + 1);
    properties_ = std::make_unique<PropertyClient>(options.bind, property_port);
}

Link::~Link() {
    if (socket_ >= 0) ::close(socket_);
}

int Link::port() const { return port_; }

// Empties the socket, keeps the newest good packet and returns what the model should take over in
// this frame. Older packets of the same batch are passed over without being applied, so a slow
// frame does not make the panel lag behind. With no new packet the result carries only the last
// tokens, and before the first packet nothing.
Provision Link::provide(double now, const Model& model) {
    // One packet is a line of a few hundred bytes; a datagram that does not
    // fit is not one of ours.
    char buffer[4096];
    std::optional<std::vector<double>> newest;
    // The limit bounds the work of one frame when packets arrive faster than they are read; what
    // is left waits for the next call.
    for (int i = 0; i < 256; ++i) {
        // MSG_TRUNC makes recv return the datagram's full length even when it was cut to fit. A
        // length above the buffer's therefore shows a cut packet, which is counted as malformed
        // and never parsed.
        ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_TRUNC);
        // Normally this means the queue is empty; other errors end the loop in the same way.
        if (n < 0) break;
        // Taken afresh for each datagram and after recv, so other threads asking for the status or
        // the counts wait only briefly.
        std::lock_guard hold(mutex_);
        auto values = n <= static_cast<ssize_t>(sizeof buffer)
                          ? parse_packet(std::string_view(buffer, static_cast<size_t>(n)))
                          : std::nullopt;
        if (!values) {
            ++counts_.malformed;
            continue;
        }
        // Late or repeated packets carry an older clock; a clock that went
        // back far, or one after a silence, is FlightGear started again.
        const double elapsed = (*values)[ELAPSED_SECONDS];
        // Compared with the newest packet of this batch if there is one, else with the last one
        // applied.
        const double newest_elapsed = newest ? (*newest)[ELAPSED_SECONDS] : last_elapsed_;
        // With 100.0 s as the newest clock, 99.9 is merely late and 94.9 is a restart. If the
        // newest clock is missing there is nothing to compare with, and the packet is taken. The
        // silence rule holds for the first packet of a batch only: last_time_ does not change
        // inside the loop, so without that condition every later one would count as a restart and
        // an older packet could replace a newer.
        const bool restarted = std::isnan(newest_elapsed) || elapsed < newest_elapsed - 5.0 ||
                               (!newest && (last_time_ < 0 || now - last_time_ > options_.stale_seconds));
        // Written as a negation so that a packet whose own clock is missing (NaN) is dropped here
        // too.
        if (!restarted && !(elapsed > newest_elapsed)) {
            ++counts_.out_of_order;
            continue;
        }
        newest = std::move(values);
    }
    std::lock_guard hold(mutex_);
    // Kept for key_event, which is given no time.
    now_ = now;
    Provision given;
    // accept and tokens take no lock themselves; their callers must hold the mutex.
    if (newest) given = accept(*newest, now, model);
    else if (!last_.empty()) given.tokens = tokens(now);
    // Polled at every call, packet or not, and under the same lock that key_event holds when it
    // queues its settings.
    properties_->poll(now);
    return given;
}

// The whole step for a caller that has no other source of values: fetch, then write the frame from
// this single provision.
void Link::poll(double now, State& state, Model& model) {
    const Provision given = provide(now, model);
    write_frame(state, model, std::span(&given, 1));
}

// The way in for a packet that did not come through the socket. It is applied whatever its clock
// says, and the property connection is not polled. A malformed one is counted and returns false,
// leaving state and model as they were.
bool Link::take(std::string_view packet, double now, State& state, Model& model) {
    Provision given;
    {
        std::lock_guard hold(mutex_);
        now_ = now;
        auto values = parse_packet(packet);
        if (!values) {
            ++counts_.malformed;
            return false;
        }
        given = accept(*values, now, model);
    }
    // Written once the lock is released, so the model's step does not hold up other users of the
    // link.
    write_frame(state, model, std::span(&given, 1));
    return true;
}

// Expects a vector from parse_packet, one value per field, with the mutex held. It starts from the
// model's present pose and replaces what the packet has, so a packet without a latitude moves the
// longitude alone.
Provision Link::accept(const std::vector<double>& values, double now, const Model& model) {
    // The pose for the model first, so that what it derives (navigation to
    // the aids it was given, the engines under FlightGear's levers) is
    // derived where FlightGear flies; then FlightGear's own values over what
    // the model shows at once. Missing values keep the model's own.
    Pose pose = model.pose();
    if (!std::isnan(values[LATITUDE])) pose.position.latitude = values[LATITUDE];
    if (!std::isnan(values[LONGITUDE])) pose.position.longitude = values[LONGITUDE];
    if (!std::isnan(values[ALTITUDE_FT])) pose.altitude_ft = values[ALTITUDE_FT];
    // The rest of the pose from the tokens that show it, back through the
    // pose's mapping (sim/pose.h). FlightGear's own altimeter shows its
    // reading on the gauge; the pose keeps the aircraft's altitude.
    for (size_t i = 0; i < values.size(); ++i)
        if (find_pose_token(FIELDS[i].token) != nullptr && FIELDS[i].token != t::altitude && !std::isnan(values[i]))
            read_pose_token(pose, FIELDS[i].token, converted(FIELDS[i], values[i]));
    // Set after the loop, which may have changed the height. Less than one foot above the ground
    // counts as standing on it.
    pose.on_ground = pose.height_ft < 1.0;
    // The values and their time must be stored before tokens is called below: it reads both, and
    // with the old time the first packet after a silence would still have its radio signals
    // cleared.
    last_ = values;
    last_time_ = now;
    last_elapsed_ = values[ELAPSED_SECONDS];
    ++counts_.applied;
    Provision given;
    given.pose = pose;
    given.tokens = tokens(now);
    return given;
}

// The model's step writes its own values at every frame: FlightGear's last
// ones are given again, packet or not, but for a control the panel moved.
std::vector<std::pair<uint32_t, double>> Link::tokens(double now) {
    // Holds one value per field once a packet has been accepted, so an index here is also an index
    // into FIELDS.
    const std::vector<double>& values = last_;
    // A hold set at 10.0 s for 2 s ends at 12.0 s; from then on FlightGear's value is given again.
    std::erase_if(held_, [&](const auto& h) { return h.second <= now; });
    std::vector<std::pair<uint32_t, double>> given;
    given.reserve(values.size() + std::size(SIGNALS));
    for (size_t i = 0; i < values.size(); ++i) {
        const Field& field = FIELDS[i];
        // Fields without a token serve the pose or the packet's clock and have nothing to show. A
        // missing value is left out, not sent as 0.
        if (field.token == 0 || std::isnan(values[i])) continue;
        if (std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.first == field.token; }))
            continue;
        given.emplace_back(field.token, converted(field, values[i]));
    }
    // After a silence the readings stay but the radios are marked unusable. The zeros are appended
    // behind the field values, so a writer that follows the list in order ends on them.
    if (now - last_time_ > options_.stale_seconds)
        for (uint32_t signal : SIGNALS) given.emplace_back(signal, 0.0);
    return given;
}

// Sends the effect of a panel key to FlightGear. It must run after the model has applied the key,
// because it reads the new value from the state. A key in neither table sends nothing.
void Link::key_event(uint32_t id, const State& state) {
    std::lock_guard hold(mutex_);
    const double now = now_;
    for (const Control& c : CONTROLS) {
        if (c.key != id) continue;
        double value = state.variable(c.token);
        // FlightGear's propeller lever has no feather range below 0.
        if (c.token == t::prop_lever_1 || c.token == t::prop_lever_2) value = std::max(value, 0.0);
        // Queues the value for FlightGear. Packets still on their way may carry the old one, which
        // is why the token is also put on hold below.
        properties_->set(c.property, number_text(value));
        if (c.also != nullptr) properties_->set(c.also, number_text(value));
        // Replaces an earlier hold of the same token, so repeated presses restart the time and
        // leave one entry per token.
        std::erase_if(held_, [&](const auto& h) { return h.first == c.token; });
        held_.emplace_back(c.token, now + options_.hold_seconds);
    }
    // The three locks are sent together because one button can change several modes at once.
    if (std::find(std::begin(MODE_KEYS), std::end(MODE_KEYS), id) != std::end(MODE_KEYS))
        for (const Lock& lock : locks_for(state)) properties_->set(lock.property, lock.value);
}

// A negative last_time_ stands for no packet yet, which counts as stale. A silence of exactly
// stale_seconds does not.
bool Link::stale(double now) const {
    std::lock_guard hold(mutex_);
    return last_time_ < 0 || now - last_time_ > options_.stale_seconds;
}

namespace {
// Shared by status, which writes it, and status_changed, which looks for it, so the two cannot
// drift apart.
constexpr std::string_view NO_DATA_FOR = ": no data for ";
}

// Tells whether two status lines differ in more than the length of the silence. Both are cut after
// the marker, so "no data for 3 s" and "no data for 4 s" compare equal, while a change to live, or
// to another port, does not.
bool status_changed(std::string_view shown, std::string_view status) {
    auto state = [](std::string_view line) {
        const size_t silence = line.find(NO_DATA_FOR);
        return silence == std::string_view::npos ? line : line.substr(0, silence + NO_DATA_FOR.size());
    };
    return state(shown) != state(status);
}

// Uses the same limits as stale and repeats the test, since calling stale here would lock the
// mutex a second time.
std::string Link::status(double now) const {
    std::lock_guard hold(mutex_);
    const std::string where = "FlightGear on port " + std::to_string(port_);
    if (last_time_ < 0) return where + ": waiting for its first packet";
    if (now - last_time_ > options_.stale_seconds) {
        // Whole seconds, rounded down: 4.9 s of silence reads as 4 s.
        const int32_t seconds = truncate_to_int32(now - last_time_);
        return where + std::string(NO_DATA_FOR) + std::to_string(seconds) + " s, last values held";
    }
    return where + ": live";
}

// Returns a copy made under the lock, so the numbers belong to one moment.
Counts Link::counts() const {
    std::lock_guard hold(mutex_);
    return counts_;
}

} // namespace sim::flightgear
