// The simulation state the modules read and change: token variables by
// number, the key events the modules send, and the log of lookups. A host
// drives modules against it; a simulation model and a server may own it and
// read or change it from threads of their own: every member locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/gauge_host.h"
#include "sim/bounded_log.h"

namespace sim {

struct KeyEvent {
    uint32_t id;
    uint32_t value;
    bool operator==(const KeyEvent&) const = default;
};

class State {
public:
    // How many key events and lookups the logs keep, the most recent ones.
    static constexpr std::size_t DEFAULT_LOG_CAPACITY = 4096;

    explicit State(std::size_t log_capacity = DEFAULT_LOG_CAPACITY);
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // A token variable's value; 0 until set.
    double variable(uint32_t id) const;
    void set_variable(uint32_t id, double value);

    // The most recent key events and looked-up token numbers, oldest first.
    std::vector<KeyEvent> key_events() const;
    std::vector<uint32_t> lookups() const;
    uint64_t key_event_count() const;
    uint64_t lookup_count() const;
    void clear_logs();

    // Key events also go to the listener (a simulation model), after they are
    // logged, outside the state's lock: it may change variables.
    void set_key_event_listener(std::function<void(const KeyEvent&)> listener);

    // The host table's two functions end here.
    void trigger_key_event(uint32_t id, uint32_t value);
    void lookup_var(MODULE_VAR& var);

private:
    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, double> variables_;
    BoundedLog<KeyEvent> key_events_;
    BoundedLog<uint32_t> lookups_;
    std::function<void(const KeyEvent&)> listener_;
};

} // namespace sim
