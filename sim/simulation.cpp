/*
 * Wires the model to an optional replay, FlightGear link and CSV recorder, and runs them in a
 * fixed order each frame. They work on one State and one clock, time_, which starts at 0 or at the
 * chosen point of the recording. The model steps first, the replay and the link act on the state
 * after it, and the recorder comes last so that its row holds the finished frame.
 */
#include "sim/simulation.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

Simulation::Simulation(State& state, const Options& options)
    : state_(state), speed_(options.speed), model_(state, options.start) {
    if (!options.replay.empty()) {
        replay_.emplace(Replay::load(options.replay));
        // True marks a receiver that was given no aid and so is left to the replay.
        replay_->tune_receivers(!options.nav_aids[0], !options.nav_aids[1]);
        time_ = std::min(replay_->start_time() + options.replay_start, replay_->end_time());
        replay_->seek(time_, state_, model_);
    }
    for (int i = 0; i < 2; ++i)
        if (options.nav_aids[i]) model_.set_nav_aid(i + 1, options.nav_aids[i]);
    if (options.flightgear) {
        link_.emplace(*options.flightgear);
        // The model applies a key event first; what it changed goes out.
        state_.set_key_event_listener([this](const KeyEvent& event) {
            model_.handle(event);
            link_->key_event(event.id, state_);
        });
    }
    if (!options.record.empty()) {
        record_file_.emplace(options.record);
        recorder_.emplace([this](std::string_view rows) { record_file_->append(rows); });
    }
}

Simulation::~Simulation() {
    // The listener reaches the link, which goes before the model.
    if (link_) state_.set_key_event_listener(nullptr);
}

std::string Simulation::status() const { return link_ ? link_->status(time_) : std::string(); }

void Simulation::advance(double seconds) {
    const double dt = seconds * speed_;
    model_.step(dt);
    time_ += dt;
    if (replay_) replay_->apply(time_, state_, model_);
    if (link_) link_->poll(time_, state_, model_);
    if (!recorder_) return;
    try {
        recorder_->record(time_, state_, model_);
    } catch (const RecordError& e) {
        record_error_ = e.what();
        // The recorder goes before the file, because its callback appends to record_file_.
        recorder_.reset();
        record_file_.reset();
    }
}

} // namespace sim
