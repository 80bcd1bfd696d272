/*
 * Writes a panel session as CSV text and puts it on disk in whole rows. Recorder builds each row
 * in one reused buffer, the header ahead of the first, and passes it to its sink in a single call;
 * RowFile::append can serve as such a sink, as it either takes all the bytes or cuts the file back
 * and throws.
 */
#include "sim/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

#include "sim/tokens.h"

namespace sim {

namespace {

std::string cannot_write(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

} // namespace

// A file already at this path is emptied on opening.
RowFile::RowFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw RecordError(cannot_write(path, errno));
}

RowFile::~RowFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RowFile::append(std::string_view rows) {
    size_t done = 0;
    while (done < rows.size()) {
        ssize_t n = ::write(fd_, rows.data() + done, rows.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so it is reported as a full disk.
        const int error = n < 0 ? errno : ENOSPC;
        // Take back the part of the row that went in; a device that holds
        // nothing (a pipe, /dev/full) has nothing to take back.
        if (done > 0 && ::ftruncate(fd_, size_) == 0) ::lseek(fd_, size_, SEEK_SET);
        throw RecordError(cannot_write(path_, error));
    }
    // Moves on only once everything is written, so a later failure truncates to the end of the
    // last complete append.
    size_ += static_cast<int64_t>(rows.size());
}

Recorder::Recorder(Sink sink, std::vector<uint32_t> ids) : sink_(std::move(sink)), ids_(std::move(ids)) {
    if (ids_.empty())
        for (const TokenInfo& t : tokens()) ids_.push_back(t.id);
}

// The sink holds `out` by reference: the stream must outlive the recorder.
Recorder::Recorder(std::ostream& out, std::vector<uint32_t> ids)
    : Recorder(
          [&out](std::string_view rows) {
              out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
              if (!out) throw RecordError("cannot write the recording");
          },
          std::move(ids)) {}

void Recorder::record(double t, const State& state, const Model& model) {
    row_.clear();
    auto write = [this](double v) {
        char text[32];
        // Values that are not finite are written as 0, because read_csv refuses them.
        auto [end, ec] = std::to_chars(text, text + sizeof text, std::isfinite(v) ? v : 0.0);
        row_.append(text, end);
    };
    if (!header_written_) {
        row_ += "# A panel session: time in seconds, position in degrees, then token variables by number.\n"
                "time,latitude,longitude";
        for (uint32_t id : ids_) {
            row_ += ',';
            row_ += std::to_string(id);
        }
        row_ += '\n';
        sink_(row_);
        row_.clear();
        // Set after the sink has returned: if it throws, the next call tries the header again.
        header_written_ = true;
    }
    Pose p = model.pose();
    write(t);
    row_ += ',';
    write(p.position.latitude);
    row_ += ',';
    write(p.position.longitude);
    for (uint32_t id : ids_) {
        row_ += ',';
        write(state.variable(id));
    }
    row_ += '\n';
    sink_(row_);
}

} // namespace sim
