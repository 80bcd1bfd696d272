#include "sim/simulation.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

Simulation::Simulation(State& state, const Options& options)
    : state_(state), speed_(options.speed), model_(state, options.start) {
    if (!options.replay.empty()) {
        replay_.emplace(Replay::load(options.replay));
        replay_->tune_receivers(!options.nav_aids[0], !options.nav_aids[1]);
        time_ = std::min(replay_->start_time() + options.replay_start, replay_->end_time());
        replay_->seek(time_, state_, model_);
    }
    for (int i = 0; i < 2; ++i)
        if (options.nav_aids[i]) model_.set_nav_aid(i + 1, options.nav_aids[i]);
    if (!options.record.empty()) {
        record_file_.open(options.record);
        if (!record_file_) throw std::runtime_error("cannot write " + options.record);
        recorder_.emplace(record_file_);
    }
}

void Simulation::advance(double seconds) {
    const double dt = seconds * speed_;
    model_.step(dt);
    time_ += dt;
    if (replay_) replay_->apply(time_, state_, model_);
    if (recorder_) recorder_->record(time_, state_, model_);
}

} // namespace sim
