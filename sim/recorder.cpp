#include "sim/recorder.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "sim/tokens.h"

namespace sim {

Recorder::Recorder(std::ostream& out, std::vector<uint32_t> ids) : out_(out), ids_(std::move(ids)) {
    if (ids_.empty())
        for (const TokenInfo& t : tokens()) ids_.push_back(t.id);
}

void Recorder::record(double t, const State& state, const Model& model) {
    auto write = [this](double v) {
        char text[32];
        auto [end, ec] = std::to_chars(text, text + sizeof text, std::isfinite(v) ? v : 0.0);
        out_.write(text, end - text);
    };
    if (!header_written_) {
        out_ << "# A panel session: time in seconds, position in degrees, then token variables by number.\n"
                "time,latitude,longitude";
        for (uint32_t id : ids_) out_ << ',' << id;
        out_ << '\n';
        header_written_ = true;
    }
    Pose p = model.pose();
    write(t);
    out_ << ',';
    write(p.position.latitude);
    out_ << ',';
    write(p.position.longitude);
    for (uint32_t id : ids_) {
        out_ << ',';
        write(state.variable(id));
    }
    out_ << '\n';
}

} // namespace sim
