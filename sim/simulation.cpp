/*
 * Keeps one clock for the model, a replay and a FlightGear link, and moves the panel's state along
 * it. The constructor prepares the parts in an order that matters: database, recording, receivers,
 * seek to the start, sources, recorder and last the key listener. Each advance then steps the
 * model, moves the clock, asks the sources in turn for what they give, has write_frame merge it
 * into the state and records a row. The page's commands come through control_replay, which checks
 * them before play, pause, set_speed or seek acts.
 */
#include "sim/simulation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "sim/replay_summary.h"
#include "sim/navdata.h"
#include "sim/navdata_fit.h"

namespace sim {

Simulation::Simulation(State& state, const Options& options)
    : state_(state), speed_(options.speed), model_(state, options.start) {
    // Comes before Replay::load, as a replay's runways can come from this database, and before the
    // lookup of names, which asks shared() for it.
    if (options.navdata) navdata::use(*options.navdata);
    std::array<std::optional<NavAid>, 2> aids = options.nav_aids;
    if (!options.replay.empty()) {
        replay_.emplace(Replay::load(options.replay));
        const double length = replay_->end_time() - replay_->start_time();
        // Written as a negation so that a NaN start, for which the comparison is false, is refused
        // too.
        if (!(options.replay_start <= length))
            throw std::invalid_argument(options.replay + " is " + clock_text(length) + " long (" +
                                        number_text(length) + " s): it cannot start " +
                                        number_text(options.replay_start) + " s into it");
        time_ = replay_->start_time() + options.replay_start;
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
        // The replay tunes just the receivers that were given no aid. It must know before the
        // seek, whose frames apply the replay's own tuning.
        replay_->tune_receivers(!aids[0], !aids[1]);
        replay_->seek(time_, state_, model_);
    }
    record_time_ = time_;
    for (int i = 0; i < 2; ++i)
        if (aids[std::size_t(i)]) model_.set_nav_aid(i + 1, aids[std::size_t(i)]);
    if (options.flightgear) link_.emplace(*options.flightgear);
    // The sources in order: a later one's value of a token goes over an
    // earlier one's, and every one's over the model's.
    if (replay_) sources_.push_back(&*replay_);
    if (link_) sources_.push_back(&*link_);
    if (!options.record.empty()) {
        record_file_.emplace(options.record);
        // The recorder writes through record_file_, which must be there first and outlive it;
        // advance lets go of them in that order.
        recorder_.emplace([this](std::string_view rows) { record_file_->append(rows); });
    }
    // Last, once nothing can throw: a Simulation that was never made leaves
    // no listener behind. The model applies a key event first; the sources
    // hear what it changed.
    state_.set_key_event_listener([this](const KeyEvent& event) {
        model_.handle(event);
        for (Source* source : sources_) source->key_event(event, state_);
    });
}

// The listener holds this, and the State lives on, so a later key event would reach a destroyed
// object.
Simulation::~Simulation() { state_.set_key_event_listener(nullptr); }

std::string Simulation::status() const {
    if (link_) return link_->status(time_);
    if (ended()) return "replay ended";
    if (replay_ && !playing_) return "replay paused";
    return "";
}

void Simulation::advance(double seconds) {
    if (replay_ && (!playing_ || ended())) return;
    double dt = seconds * speed_;
    // The last frame is cut to the recording's end: with 1 s left, 0.25 s at speed 8 would be 2 s,
    // and dt becomes 1 s.
    const bool reaches_end = replay_ && time_ + dt >= replay_->end_time();
    if (reaches_end) dt = replay_->end_time() - time_;
    model_.step(dt);
    // Set to the end itself, as a rounded sum could fall just short and leave ended() false.
    time_ = reaches_end ? replay_->end_time() : time_ + dt;
    record_time_ += dt;
    provisions_.clear();
    for (Source* source : sources_) provisions_.push_back(source->provide(time_, model_));
    write_frame(state_, model_, provisions_);
    if (!recorder_) return;
    try {
        recorder_->record(record_time_, state_, model_);
    } catch (const RecordError& e) {
        record_error_ = e.what();
        recorder_.reset();
        record_file_.reset();
    }
}

std::optional<Simulation::ReplayClock> Simulation::replay_clock() const {
    if (!replay_) return std::nullopt;
    return ReplayClock{time_ - replay_->start_time(), replay_->end_time() - replay_->start_time(), speed_, playing_,
                       ended()};
}

void Simulation::play() {
    if (!replay_) return;
    // Without this, advance would return at once, the clock being at the end.
    if (ended()) seek(0.0);
    playing_ = true;
}

void Simulation::pause() { playing_ = false; }

void Simulation::set_speed(double speed) {
    if (speed > 0 && std::isfinite(speed)) speed_ = speed;
}

void Simulation::seek(double seconds) {
    if (!replay_ || std::isnan(seconds)) return;
    // Infinities are held to the ends too; NaN was refused above because clamp would let it
    // through. From 1000 s, a seek to 1800 s plays on, while one to 1900 s is no longer under 900
    // s away and settles anew.
    const double t = replay_->start_time() + std::clamp(seconds, 0.0, replay_->end_time() - replay_->start_time());
    // Forward, less than a seek plays again: on from here.
    if (t >= time_ && t - time_ < Replay::SEEK_PLAYS_S) replay_->play_on(time_, t, state_, model_);
    else replay_->seek(t, state_, model_);
    time_ = t;
}

namespace {

// A plain decimal number, as the page writes one (no exponent, no "inf").
std::optional<double> number_of(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The parse must end at the last character: "12x" and "1e3" stop early and are refused, and
    // "inf" fails isfinite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "1, 2, 4, 8 or 16"
std::string speeds_text() {
    std::string text;
    for (std::size_t k = 0; k < Simulation::PAGE_SPEEDS.size(); ++k)
        text += (k == 0 ? "" : k + 1 == Simulation::PAGE_SPEEDS.size() ? " or " : ", ") +
                number_text(Simulation::PAGE_SPEEDS[k]);
    return text;
}

} // namespace

void Simulation::control_replay(std::string_view action, std::string_view value) {
    if (!replay_) throw std::invalid_argument("no replay to control");
    if ((action == "play" || action == "pause") && !value.empty())
        throw std::invalid_argument(std::string(action) + " takes no value");
    if (action == "play") return play();
    if (action == "pause") return pause();
    std::optional<double> number = number_of(value);
    if (action == "speed") {
        if (!number || std::find(PAGE_SPEEDS.begin(), PAGE_SPEEDS.end(), *number) == PAGE_SPEEDS.end())
            throw std::invalid_argument("speed wants " + speeds_text() + ", not '" + std::string(value) + "'");
        return set_speed(*number);
    }
    if (action == "seek") {
        const double length = replay_->end_time() - replay_->start_time();
        // Stricter than seek itself, which would hold such a value to the recording.
        if (!number || *number < 0 || *number > length)
            throw std::invalid_argument("seek wants seconds from 0 to " + number_text(length) + " into the recording, not '" +
                                        std::string(value) + "'");
        return seek(*number);
    }
    throw std::invalid_argument("a replay takes play, pause, speed or seek, not '" + std::string(action) + "'");
}

} // namespace sim
