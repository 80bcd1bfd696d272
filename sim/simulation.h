// The simulation behind a panel, model or replay behind one face: the model
// answers the panel's key events at every frame; a recording, when one is
// given, drives the flight instead; the session may be written as the
// replay's CSV. Before each frame the host calls advance() with the frame's
// time, which the replay's speed multiplies.
#pragma once

#include <array>
#include <fstream>
#include <optional>
#include <string>

#include "sim/model.h"
#include "sim/navigation.h"
#include "sim/replay.h"
#include "sim/state.h"

namespace sim {

class Simulation {
public:
    struct Options {
        Model::Start start = Model::Start::cruise;
        // Receivers 1 and 2; a receiver without an aid follows the localizers
        // a replay finds in its recording, along its approaches.
        std::array<std::optional<NavAid>, 2> nav_aids;
        std::string replay;        // a recording to fly (Replay::load), or none
        double replay_start = 0.0; // seconds into the recording, held to its end
        double speed = 1.0;        // times real time
        std::string record;        // a CSV file the session is written to, or none
    };

    // Throws LoadError for a recording it cannot read and std::runtime_error
    // for a file it cannot write.
    Simulation(State& state, const Options& options);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // One frame of `seconds` real time: the model steps, the replay (if any)
    // applies its moment, the recorder (if any) writes a row.
    void advance(double seconds);

    Model& model() { return model_; }
    // The recording flown, or nullptr.
    const Replay* replay() const { return replay_ ? &*replay_ : nullptr; }
    // Seconds of simulated time: the recording's own clock in a replay.
    double time() const { return time_; }

private:
    State& state_;
    double speed_;
    Model model_;
    std::optional<Replay> replay_;
    std::ofstream record_file_;
    std::optional<Recorder> recorder_;
    double time_ = 0.0;
};

} // namespace sim
