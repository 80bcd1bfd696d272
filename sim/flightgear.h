// The live link to FlightGear: its generic protocol's packets (one text line
// each, the values of panel/flightgear/tarvek-panel.xml in order) set the
// token variables each frame, and the panel's key events go back to its
// controls and autopilot through its property server.
//
//   fgfs ... --generic=socket,out,20,127.0.0.1,5500,udp,tarvek-panel --telnet=5501
//   standin panel panel.cfg serve --model cruise --flightgear 5500
//
// What FlightGear does not give (turbo boost, the generators, the second
// engine of a single-engine aircraft, the annunciator's conditions) the model
// derives from what it does give, as it does in its own flight: FlightGear's
// levers drive the model's engines, its pose the model's flight. Packets come
// from the network: each is checked whole, and a bad one changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/model.h"
#include "sim/source.h"
#include "sim/state.h"

namespace sim::flightgear {

// How a property's value becomes its token's.
enum class Convert : uint8_t {
    as_is,
    pose,               // FlightGear's unit is the pose's: the pose's token as sim/pose.h maps it
    negated,            // the left propeller turns the other way
    fahrenheit_to_rankine,
    psi_to_psf,         // pounds per square inch to per square foot
    inhg_to_psf,        // inches of mercury to pounds per square foot
    metres_to_nm,
    unit_to_127ths,     // a needle's deflection of -1 to 1
    fraction_to_percent,
    set_to_32767,       // the parking brake
    main_tank_percent,  // US gallons to percent of a main tank
    centre_tank_percent,
};

// One value of the packet, in the protocol file's order.
struct Field {
    const char* property; // FlightGear's name
    const char* unit;      // FlightGear's unit
    uint32_t token;        // 0: read for the model's pose only
    Convert convert;
    double min, max;       // its physical range in FlightGear's unit
};

// The packet's values in order; panel/flightgear/tarvek-panel.xml lists the
// same properties in the same order (a test reads it).
std::span<const Field> fields();

// Where the values of a packet lie that reach the pose as they are (the rest
// of the pose comes back from the tokens that show it, sim/pose.h).
enum FieldIndex : std::size_t { ELAPSED_SECONDS, LATITUDE, LONGITUDE, ALTITUDE_FT };

// A packet's values, or nullopt for a packet that is not one: wrong count,
// a value that is no number. A value that is not finite, or outside its
// field's physical range, is missing (NaN).
std::optional<std::vector<double>> parse_packet(std::string_view text);

// The token value for a property's value, held to the token's range.
double converted(const Field& field, double value);

// What the link has seen, for the status line and the tests.
struct Counts {
    uint64_t applied = 0, malformed = 0, out_of_order = 0;
};

// Whether a status line (Link::status) says something new against the one
// shown before: another source or state (waiting, live, no data), not the
// seconds of a silence that goes on.
bool status_changed(std::string_view shown, std::string_view status);

class PropertyClient;

struct LinkOptions {
    uint16_t port = 5500;           // where FlightGear sends its packets
    std::string bind = "127.0.0.1"; // loopback unless told otherwise
    uint16_t property_port = 0;     // FlightGear's --telnet port; 0: port + 1
    double stale_seconds = 1.0;     // no packet for this long: the data is stale
    double hold_seconds = 1.0;      // a control the panel moved is not read back for this long
};

class Link : public Source {
public:
    // Binds the UDP port; throws std::runtime_error when it cannot.
    explicit Link(const LinkOptions& options);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    int port() const;

    // Takes every packet waiting (without blocking); the newest good one
    // gives the pose and the tokens, else the last one its tokens again.
    // `now` is the frame's clock in seconds. Stale data clears the signal
    // flags.
    Provision provide(double now, const Model& model) override;
    // The link alone drives the panel (sim/source.h's write_frame).
    void poll(double now, State& state, Model& model);
    // Applies one packet's text as if it had arrived at `now`; false when
    // it was refused.
    bool take(std::string_view packet, double now, State& state, Model& model);

    // A key event the model has just applied: the tokens it changed go to
    // FlightGear's controls, and are held against older packets a while
    // (from the clock of the last poll: key events come from other threads).
    void key_event(uint32_t id, const State& state);
    void key_event(const KeyEvent& event, const State& state) override { key_event(event.id, state); }

    bool stale(double now) const;
    // One line for the page: connected, stale, or waiting for the first packet.
    std::string status(double now) const;
    Counts counts() const;

private:
    // A good packet taken: its pose and tokens (the lock held).
    Provision accept(const std::vector<double>& values, double now, const Model& model);
    // The last packet's tokens, but those held (the lock held).
    std::vector<std::pair<uint32_t, double>> tokens(double now);

    LinkOptions options_;
    int socket_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<double> last_;           // the last good packet
    double last_time_ = -1;              // its arrival, on the frame clock
    double now_ = 0;                     // the frame clock at the last poll
    double last_elapsed_ = -1;           // its own clock, FlightGear's
    std::vector<std::pair<uint32_t, double>> held_; // token, until
    Counts counts_;
    std::unique_ptr<PropertyClient> properties_;
};

} // namespace sim::flightgear
