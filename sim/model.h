// The simulation model: a light piston twin that answers the panel. It owns
// every token variable the eighteen modules read (sim/tokens.h), answers every
// key event they send, and moves at a fixed step, deterministically:
//
//   sim::State state;
//   sim::Model model(state);                 // every token set
//   state.set_key_event_listener(...)        // each to model.handle (sim::Simulation does)
//   model.set_nav_aid(1, sim::parse_nav_aid("loc:50.87,4.48,194.6,184,3", error));
//   each frame:  model.step(frame_seconds);  then the modules update and draw
//
// Levers: the quadrant's key events set the six lever tokens (value / LEVER_FULL).
// Engines: levers drive speed (a governor holds the propeller lever's speed),
// manifold pressure, torque, boost, fuel flow and the temperatures and
// pressures, each toward its steady state with a first-order lag. Electrics:
// two generators on line above 1100 RPM carry the bus; otherwise the battery
// does, and drains. Autopilot: the buttons toggle modes, the arrows step the
// targets, and with the autopilot engaged the modes fly the aircraft. Flight:
// a point mass that turns with bank and climbs with pitch and power, or, while
// following, a pose given from outside (a replay).
//
// Key events may arrive from another thread than the one that steps: the model
// locks its own state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/geo.h"
#include "sim/navigation.h"
#include "sim/pose.h"
#include "sim/state.h"
#include "sim/tokens.h"

namespace sim {

struct Engine {
    bool running = false;
    double rpm = 0;              // engine; the propeller turns GEAR_RATIO times slower
    double manifold_inhg = geo::STANDARD_SETTING_INHG;
    double power_hp = 0;
    double fuel_flow_pph = 0;    // pounds per hour
    double egt_c = 15, cht_c = 15, coolant_c = 15, oil_c = 15;
    double oil_psi = 0;
    double cranking_s = 0;       // how long the starter has turned without a start
};

class Model {
public:
    enum class Start {
        ground_idle, // on the runway, parking brake set, both engines idling
        cruise,      // 6000 ft, cruise power, autopilot off
    };

    static constexpr double STEP_SECONDS = 0.01; // the fixed step of the integration
    static constexpr double GEAR_RATIO = 1.75;    // engine RPM per propeller RPM
    static constexpr std::size_t UNKNOWN_KEY_EVENTS_KEPT = 1024;
    // The tanks: a main one for each engine and the centre auxiliary one.
    static constexpr double FUEL_LB_PER_GAL = 6.0;
    static constexpr double MAIN_TANK_LB = MAIN_TANK_GAL * FUEL_LB_PER_GAL, CENTRE_TANK_LB = CENTRE_TANK_GAL * FUEL_LB_PER_GAL;

    explicit Model(State& state, Start start = Start::ground_idle);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Advances by `seconds` in fixed steps; a remainder carries over to the
    // next call, so the same calls always give the same states.
    void step(double seconds);

    // A key event, as the state's listener passes it (the model does not
    // listen itself: the Simulation does, and hands it on).
    void handle(const KeyEvent& event);
    // Key events the table does not know, each reported once (to the callback,
    // when set), in the order first seen.
    std::vector<uint32_t> unknown_key_events() const;
    void on_unknown_key_event(std::function<void(uint32_t id)> report);

    // Navigation aid of receiver 1 (the HSI's course, deviation and glide
    // path, and the GPS waypoint) or 2 (the blue pointer); none clears it.
    void set_nav_aid(int receiver, std::optional<NavAid> aid);
    std::optional<NavAid> nav_aid(int receiver) const;

    // The pilot's hands while the autopilot is off: the attitude held.
    void set_controls(double pitch_deg, double bank_deg);
    void set_ground_elevation(double feet);
    // Puts the aircraft somewhere (its own flight goes on from there).
    void place(const Pose& pose);
    // Flight from outside, e.g. a replay: the pose is taken as it comes and
    // shown at once; engines, electrics and navigation still run. fly() hands
    // the flight back to the model, from where the pose left it. Both hold a
    // pose to what an aircraft can be: a value that is no number keeps the
    // one before, one beyond its range is held to it.
    void follow(const Pose& pose);
    void fly();
    bool following() const;

    Pose pose() const;
    Engine engine(int number) const; // 1 or 2
    // Engines, temperatures and electrics straight to their steady state for
    // the present levers (after a seek in a replay).
    void settle();

private:
    struct Inputs;
    Inputs read_inputs() const;
    void advance(const Inputs& in, double dt);
    void advance_engine(int i, const Inputs& in, double dt);
    void advance_electrics(const Inputs& in, double dt);
    void advance_flight(const Inputs& in, double dt);
    void steer(const Inputs& in, double& pitch_cmd, double& bank_cmd); // the autopilot's commands
    void write_outputs(const Inputs& in);
    void write_flight(const Inputs& in);
    void write_navigation(const Inputs& in);
    void settle_locked(const Inputs& in);
    void act(const KeyEventInfo& row, uint32_t value);

    State& state_;
    mutable std::mutex mutex_;
    double carried_ = 0; // seconds not yet stepped

    std::array<Engine, 2> engines_{};
    std::array<bool, 2> generator_on_{};
    std::array<double, 2> alternator_amps_{};
    double battery_charge_ = 0.9; // fraction
    double battery_amps_ = 0;
    double bus_volts_ = 0;
    double hydraulics_ = 0;
    std::array<double, 2> fuel_used_lb_{}; // in this step

    Pose pose_{};
    double true_airspeed_mps_ = 0;
    double alpha_deg_ = 0;         // angle of attack
    double alpha_needed_deg_ = 0;  // what level lift would need (above the stall: stalled)
    double gamma_deg_ = 0;         // flight-path angle
    double load_factor_ = 1;
    double ground_elevation_ft_ = 0;
    double manual_pitch_ = 0, manual_bank_ = 0;
    double pitch_command_ = 0, bank_command_ = 0; // last commands, for the flight director
    bool autopilot_was_on_ = false;
    bool following_ = false;

    std::array<std::optional<NavAid>, 2> nav_aids_{};

    std::vector<uint32_t> unknown_;
    std::function<void(uint32_t)> report_unknown_;
};

} // namespace sim
