// Replay of a recorded flight through the panel. Its parts: reading the
// three formats (sim/recording_read.h); deriving from ADS-B what the cockpit
// showed (sim/flight_derive.h: attitude, speeds, the field's elevation,
// phases and levers, targets, fuel) and the localizers its approaches line up
// on (sim/localizer_fit.h); recording a session as CSV (sim/recorder.h).
// Values are interpolated between the samples that have them; gaps are
// bridged; times before the first or after the last sample hold the end
// values.
//
// A frame of a host that replays:
//   model.step(dt * speed);  t += dt * speed;  replay.apply(t, state, model);
// and a replay that starts late: replay.seek(t, state, model).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/flight_derive.h"
#include "sim/model.h"
#include "sim/navigation.h"
#include "sim/recorder.h"
#include "sim/recording_read.h"
#include "sim/source.h"
#include "sim/state.h"
#include "sim/tokens.h"

namespace sim {

class Replay : public Source {
public:
    enum class Format { adsb_rows, adsb_trace, csv };

    // What a recording says at one moment, its derived values included.
    struct Frame {
        Pose pose;
        bool bank_reported = false, speed_reported = false;
        // The crew's selections where reported (held a while), and the
        // autopilot's targets: those, else what the aircraft does.
        std::optional<double> selected_altitude_ft, selected_heading_deg;
        double altitude_target_ft = 0, heading_target_deg = 0, vertical_speed_target_fpm = 0, airspeed_target_kt = 0;
        std::optional<double> altimeter_inhg, wind_from_deg, wind_kt;
        double power = 0, prop = 1, mixture = 1; // levers of both engines by the phase of flight
        double fuel_left = 0, fuel_right = 0, fuel_centre = 0; // percent of each tank
        // The runways (indices into runways()) whose localizers NAV1 and NAV2
        // are tuned to: the approach flown or next, and the next after it.
        std::optional<std::size_t> nav1, nav2;
        std::vector<std::pair<uint32_t, double>> tokens; // CSV: the recorded token variables
    };

    // Throws LoadError with the file's name and what is wrong.
    static Replay load(const std::string& path);
    static Replay parse(std::string_view text, const std::string& name);
    static Replay read(TextPieces& text, const std::string& name);

    Format format() const { return format_; }
    double start_time() const { return start_; } // seconds; 0 for ADS-B
    double end_time() const { return end_; }
    double epoch() const { return epoch_; }       // UNIX time of the start (ADS-B), 0 for CSV
    std::size_t sample_count() const { return samples_; }
    std::size_t skipped_rows() const { return skipped_; } // rows without a usable time, or not rows
    // ADS-B: what was derived (runways, airfields, phases, fuel).
    const Flight& flight() const { return flight_; }
    const std::vector<Runway>& runways() const { return flight_.runways; }
    // Above the model aircraft's own limit when the recorded aircraft flew faster.
    std::optional<double> speed_limit_kt() const { return flight_.speed_limit_kt; }

    // Which navigation receivers the replay tunes (both, unless told).
    void tune_receivers(bool nav1, bool nav2) { tunes_ = {nav1, nav2}; }

    Frame at(double t) const;
    // What the recording gives at time t (held to its span): the model's
    // flight, the selections, the levers, the fuel and the receivers' aids;
    // a CSV recording its tokens as recorded.
    Provision provision(double t, const Model& model) const;
    Provision provide(double t, const Model& model) override { return provision(t, model); }
    // The recording alone drives the panel at time t (sim/source.h's write_frame).
    void apply(double t, State& state, Model& model) const;
    // Brings the model to time t as playing the recording up to t does: the
    // state at t less SEEK_PLAYS_S, settled, then played frame by frame.
    void seek(double t, State& state, Model& model) const;
    // Brings the model on from time `from`, where it is, to `to`, in frames
    // of SEEK_FRAME_S: a seek forward that needs no settling.
    void play_on(double from, double to, State& state, Model& model) const;
    // Longer than the slowest lag of the engines' temperatures to settle, in
    // frames short beside the levers' travel.
    static constexpr double SEEK_PLAYS_S = 900.0, SEEK_FRAME_S = 0.25;

private:
    Format format_ = Format::csv;
    double start_ = 0, end_ = 0, epoch_ = 0;
    std::size_t samples_ = 0, skipped_ = 0;
    Flight flight_;     // ADS-B
    CsvRecording csv_;  // CSV
    bool csv_position_ = false; // the CSV has latitude or longitude
    std::array<bool, 2> tunes_{true, true};
};

} // namespace sim
