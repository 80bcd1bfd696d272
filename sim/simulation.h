// The simulation behind a panel, model or replay behind one face: the model
// answers the panel's key events (the Simulation alone listens to the
// state's, and passes each on to its sources); a recording or FlightGear,
// when given, drives the flight instead, and at every frame the Simulation
// decides which source writes each token (sim/source.h); the session may be
// written as the replay's CSV. Before each frame the host calls advance() with the frame's
// time, which the replay's speed multiplies. A replay can be paused, sped
// up or slowed and sought; at the recording's end its clock stops and the
// panel holds the last moment.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/flightgear.h"
#include "sim/model.h"
#include "sim/navigation.h"
#include "sim/recorder.h"
#include "sim/replay.h"
#include "sim/source.h"
#include "sim/state.h"

namespace sim {

class Simulation {
public:
    struct Options {
        Model::Start start = Model::Start::cruise;
        // Receivers 1 and 2; a receiver without an aid follows the localizers
        // a replay finds in its recording, along its approaches.
        std::array<std::optional<NavAid>, 2> nav_aids;
        // Or by name from the navigation database (sim/navdata_fit.h's
        // find_nav_aid: "EBBR/25L", an ident or a frequency), near the replay.
        std::array<std::string, 2> nav_names;
        // FlightGear's data folder whose nav.dat and apt.dat the replay's
        // runways come from (sim/navdata.h), or none.
        std::optional<std::string> navdata;
        std::string replay;        // a recording to fly (Replay::load), or none
        double replay_start = 0.0; // seconds into the recording, no later than its end
        double speed = 1.0;        // times real time
        std::string record;        // a CSV file the session is written to, or none
        // FlightGear flies, the panel listens: its packets set the tokens,
        // the panel's key events move its controls (sim/flightgear.h).
        std::optional<flightgear::LinkOptions> flightgear;
    };

    // Throws LoadError for a recording it cannot read, std::invalid_argument
    // for a start past its end (saying how long it is), navdata::NavDataError
    // for a database it cannot read, and std::runtime_error for a file it
    // cannot write, a port it cannot listen on or a name no aid answers to.
    Simulation(State& state, const Options& options);
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // One frame of `seconds` real time: the model steps, the replay (if any)
    // applies its moment, the recorder (if any) writes a row. A replay that
    // is paused or has ended holds its moment: nothing steps. A row the file
    // cannot take ends the recording (at the end of the last whole row) and
    // leaves its reason in record_error().
    void advance(double seconds);

    // Why the recording stopped, or empty while it goes on (or there is none).
    const std::string& record_error() const { return record_error_; }

    Model& model() { return model_; }
    // The recording flown, or nullptr.
    const Replay* replay() const { return replay_ ? &*replay_ : nullptr; }
    // The link to FlightGear, or nullptr.
    const flightgear::Link* flightgear() const { return link_ ? &*link_ : nullptr; }
    // One line on where the data comes from, for the page: FlightGear's
    // link live or stale, a replay paused or ended; empty for the model and a
    // replay that plays.
    std::string status() const;
    // Seconds of simulated time: the recording's own clock in a replay.
    double time() const { return time_; }

    // A replay's clock: seconds into the recording and its length, and how
    // it plays (speed: times real time).
    struct ReplayClock {
        double time, length, speed;
        bool playing, ended;
    };
    // Nothing without a replay.
    std::optional<ReplayClock> replay_clock() const;
    // A replay's controls; without one they change nothing. Play after the
    // end plays from the start again; a seek is held to the recording and
    // keeps playing or pausing as it was (forward by less than a quarter of
    // an hour it plays on from where the replay is, else Replay::seek).
    void play();
    void pause();
    void set_speed(double speed); // above 0
    void seek(double seconds_into_recording);
    // The speeds the panel's page offers.
    static constexpr std::array<double, 5> PAGE_SPEEDS{1, 2, 4, 8, 16};
    // The page's controls by name: "play", "pause", "speed" with one of
    // PAGE_SPEEDS, "seek" with seconds into the recording. Throws
    // std::invalid_argument saying what is wrong (no replay, an unknown
    // action, a value that is not one it takes).
    void control_replay(std::string_view action, std::string_view value);

private:
    State& state_;
    double speed_;
    Model model_;
    std::optional<Replay> replay_;
    std::optional<flightgear::Link> link_;
    std::vector<Source*> sources_;       // the replay, the link: the order write_frame takes them in
    std::vector<Provision> provisions_;  // this frame's, kept for their room

    std::optional<RowFile> record_file_;
    std::optional<Recorder> recorder_;
    std::string record_error_;
    double time_ = 0.0;
    // The recording's own clock, which a seek does not move back: a
    // session's rows keep rising.
    double record_time_ = 0.0;
    bool playing_ = true;
    bool ended() const { return replay_ && time_ >= replay_->end_time(); }
};

} // namespace sim
