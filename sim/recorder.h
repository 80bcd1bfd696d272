// The recording of a panel session in the replay's CSV format
// (sim/recording_read.h): time, position, then token variables by number.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "sim/model.h"
#include "sim/state.h"

namespace sim {

// Writes a session as CSV, one row per call, that Replay reads back.
class Recorder {
public:
    // The token variables to record; none given: every token of the table.
    explicit Recorder(std::ostream& out, std::vector<uint32_t> ids = {});
    void record(double t, const State& state, const Model& model);

private:
    std::ostream& out_;
    std::vector<uint32_t> ids_;
    bool header_written_ = false;
};

} // namespace sim
