// A source of the flight besides the model's own: a replay, the FlightGear
// link, and any added later. At each frame a source says what it gives (the
// pose the model is to follow, the receivers' aids, token values in the
// gauges' units) and writes nothing itself: write_frame decides, token by
// token, whose value stands. The Simulation keeps its sources in order and
// hands every key event the model has applied on to each of them.
//
// Adding a source: derive from Source, and give it to the Simulation's list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/model.h"
#include "sim/navigation.h"
#include "sim/pose.h"
#include "sim/state.h"

namespace sim {

struct Provision {
    std::optional<Pose> pose; // the flight, for the model to follow
    // Receivers 1 and 2: tuned to an aid, or to none, where given.
    std::array<std::optional<std::optional<NavAid>>, 2> aids;
    std::vector<std::pair<uint32_t, double>> tokens; // the token's number and value
};

class Source {
public:
    virtual ~Source() = default;
    // What the source gives at the frame's clock `time`; `model` as it is now
    // (a source that gives part of a pose keeps the model's for the rest).
    virtual Provision provide(double time, const Model& model) = 0;
    // A key event the model has just applied: the state shows its effect.
    virtual void key_event(const KeyEvent& event, const State& state) {
        (void)event;
        (void)state;
    }
};

// One frame's writing, after the model's step. Each token takes the value of
// the last provision that gives it, held to its range (a value that is no
// number gives nothing); a token none gives keeps the model's. The inputs the
// model reads go first; then the model follows the last pose given (and shows
// it) and the receivers are tuned; then the outputs, over the model's.
void write_frame(State& state, Model& model, std::span<const Provision> provisions);

} // namespace sim
