// The recording of a panel session in the replay's CSV format
// (sim/recording_read.h): time, position, then token variables by number.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/model.h"
#include "sim/state.h"

namespace sim {

class RecordError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file that takes whole rows: a row the disk cannot take all of is taken
// back, so that the file always ends at the end of a row, and RecordError
// says why.
class RowFile {
public:
    // Throws RecordError when the file cannot be created.
    explicit RowFile(const std::string& path);
    ~RowFile();
    RowFile(const RowFile&) = delete;
    RowFile& operator=(const RowFile&) = delete;

    void append(std::string_view rows);

private:
    std::string path_;
    int fd_ = -1;
    int64_t size_ = 0; // bytes of whole rows written
};

// Writes a session as CSV, one row per call, that Replay reads back.
class Recorder {
public:
    // Takes each row, its newline included; throws RecordError when it cannot.
    using Sink = std::function<void(std::string_view)>;

    // The token variables to record; none given: every token of the table.
    explicit Recorder(Sink sink, std::vector<uint32_t> ids = {});
    explicit Recorder(std::ostream& out, std::vector<uint32_t> ids = {});
    void record(double t, const State& state, const Model& model);

private:
    Sink sink_;
    std::vector<uint32_t> ids_;
    bool header_written_ = false;
    std::string row_;
};

} // namespace sim
