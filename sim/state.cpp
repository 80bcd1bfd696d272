/*
 * Guards the variables, both logs and the listener with one mutex, held for the length of a single
 * call. Readers get values and copies, so two calls in a row may see different moments. The
 * listener alone runs with the mutex released.
 */
#include "sim/state.h"

namespace sim {

State::State(std::size_t log_capacity) : key_events_(log_capacity), lookups_(log_capacity) {}

double State::variable(uint32_t id) const {
    std::lock_guard lock(mutex_);
    auto it = variables_.find(id);
    // Looking up with find leaves the map unchanged for an unknown id, where operator[] would
    // insert one.
    return it == variables_.end() ? 0.0 : it->second;
}

void State::set_variable(uint32_t id, double value) {
    std::lock_guard lock(mutex_);
    variables_[id] = value;
}

std::vector<KeyEvent> State::key_events() const {
    std::lock_guard lock(mutex_);
    return key_events_.entries();
}

std::vector<uint32_t> State::lookups() const {
    std::lock_guard lock(mutex_);
    return lookups_.entries();
}

uint64_t State::key_event_count() const {
    std::lock_guard lock(mutex_);
    return key_events_.total();
}

uint64_t State::lookup_count() const {
    std::lock_guard lock(mutex_);
    return lookups_.total();
}

void State::clear_logs() {
    std::lock_guard lock(mutex_);
    key_events_.clear();
    lookups_.clear();
}

void State::set_key_event_listener(std::function<void(const KeyEvent&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void State::trigger_key_event(uint32_t id, uint32_t value) {
    std::function<void(const KeyEvent&)> listener;
    {
        std::lock_guard lock(mutex_);
        key_events_.add({id, value});
        // Copied so that it can be called after the lock ends: std::mutex is not recursive, and a
        // listener that calls set_variable would otherwise block on it.
        listener = listener_;
    }
    if (listener) listener({id, value});
}

void State::lookup_var(MODULE_VAR& var) {
    std::lock_guard lock(mutex_);
    lookups_.add(var.id);
    auto it = variables_.find(var.id);
    var.value = it == variables_.end() ? 0.0 : it->second;
}

} // namespace sim
