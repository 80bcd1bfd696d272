// Replay of a recorded flight through the panel. Its parts: reading the
// three formats (sim/recording_read.h), deriving the flight from ADS-B
// (sim/flight_derive.h) and the localizer its approaches line up on
// (sim/localizer_fit.h), and recording a session as CSV (sim/recorder.h).
//
// From ADS-B the replay derives what the flight instruments show: altitude,
// vertical speed, the ground track (from the positions) as heading, the
// reported indicated airspeed or else the ground speed corrected for the air's
// density, the reported roll or else the bank of a coordinated turn at the
// recorded turn rate (tan bank = speed x turn rate / g), pitch from the
// flight-path angle plus the wing's angle of attack, the selected altitude and
// heading where reported; and the engine levers by the phase of flight. Values
// are interpolated between the samples that have them; gaps are bridged; times
// before the first or after the last sample hold the end values.
//
// A frame of a host that replays:
//   model.step(dt * speed);  t += dt * speed;  replay.apply(t, state, model);
#pragma once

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
#include "sim/state.h"
#include "sim/tokens.h"

namespace sim {

class Replay {
public:
    enum class Format { adsb_rows, adsb_trace, csv };

    // What a recording says at one moment, its derived values included.
    struct Frame {
        Pose pose;
        bool bank_reported = false, speed_reported = false;
        std::optional<double> selected_altitude_ft, selected_heading_deg, altimeter_inhg, wind_from_deg, wind_kt;
        double power = 0, prop = 1, mixture = 1; // levers of both engines by the phase of flight
        std::vector<std::pair<uint32_t, double>> tokens; // CSV: the recorded token variables
    };

    // Throws LoadError with the file's name and what is wrong.
    static Replay load(const std::string& path);
    static Replay parse(std::string_view text, const std::string& name);

    Format format() const { return format_; }
    double start_time() const { return start_; } // seconds; 0 for ADS-B
    double end_time() const { return end_; }
    double epoch() const { return epoch_; }       // UNIX time of the start (ADS-B), 0 for CSV
    std::size_t sample_count() const { return samples_; }
    std::size_t skipped_rows() const { return skipped_; } // rows without a time, or not rows
    // The localizer that the recorded final approaches line up on, if they do.
    const std::optional<NavAid>& localizer() const { return localizer_; }
    // Above the model aircraft's own limit when the recorded aircraft flew faster.
    std::optional<double> speed_limit_kt() const { return flight_.speed_limit_kt; }

    Frame at(double t) const;
    // Drives the model's flight, the selections and the levers from the
    // recording at time t (held to the recording's span).
    void apply(double t, State& state, Model& model) const;

private:
    Format format_ = Format::csv;
    double start_ = 0, end_ = 0, epoch_ = 0;
    std::size_t samples_ = 0, skipped_ = 0;
    std::optional<NavAid> localizer_;
    Flight flight_;     // ADS-B
    CsvRecording csv_;  // CSV
};

} // namespace sim
