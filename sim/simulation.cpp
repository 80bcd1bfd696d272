#include "sim/simulation.h"

#include <algorithm>
#include <stdexcept>

#include "sim/navdata.h"
#include "sim/navdata_fit.h"

namespace sim {

Simulation::Simulation(State& state, const Options& options)
    : state_(state), speed_(options.speed), model_(state, options.start) {
    if (options.navdata) navdata::use(*options.navdata);
    std::array<std::optional<NavAid>, 2> aids = options.nav_aids;
    if (!options.replay.empty()) {
        replay_.emplace(Replay::load(options.replay));
        time_ = std::min(replay_->start_time() + options.replay_start, replay_->end_time());
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (options.nav_names[i].empty()) continue;
        const navdata::Database* db = navdata::shared();
        if (!db) throw std::runtime_error("NAV" + std::to_string(i + 1) + " '" + options.nav_names[i] +
                                          "' needs the navigation database (--navdata DIR)");
        std::optional<geo::LatLon> near;
        if (replay_ && replay_->format() != Replay::Format::csv) near = replay_->at(time_).pose.position;
        std::string error;
        aids[i] = find_nav_aid(*db, options.nav_names[i], near, error);
        if (!aids[i]) throw std::runtime_error("NAV" + std::to_string(i + 1) + ": " + error);
    }
    if (replay_) {
        replay_->tune_receivers(!aids[0], !aids[1]);
        replay_->seek(time_, state_, model_);
    }
    for (int i = 0; i < 2; ++i)
        if (aids[std::size_t(i)]) model_.set_nav_aid(i + 1, aids[std::size_t(i)]);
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
        recorder_.reset();
        record_file_.reset();
    }
}

} // namespace sim
