// Replay of a recorded flight through the panel, and the recording of a
// session in the same CSV format.
//
// Three formats are read, told apart by their first character (a file may be
// gzipped; the replay unpacks it):
//   '['  ADS-B rows: a JSON array of objects with timestamp (ms), latitude,
//        longitude, altitude (ft, 0 on the ground), groundspeed (kt),
//        vertical_rate (ft/min);
//   '{'  an ADS-B full trace: a JSON object with timestamp (s) and trace, rows
//        [seconds, lat, lon, altitude or "ground", ground speed, track, flags,
//        vertical rate, reports {ias, roll, nav_altitude_mcp, nav_heading,
//        nav_qnh, wd, ws, ...}, source, geometric altitude, geometric rate,
//        ias, roll];
//   else CSV: '#' comment lines, a header "time,latitude,longitude,ID,ID,..."
//        (latitude and longitude optional; IDs token variable numbers, decimal
//        or 0x hexadecimal), then one row of numbers per time in seconds,
//        rising. An empty cell means "not recorded in this row".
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

#include <array>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/model.h"
#include "sim/navigation.h"
#include "sim/state.h"
#include "sim/tokens.h"

namespace sim {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a whole file, unpacking it when gzipped. Throws LoadError on a missing,
// unreadable, damaged or oversized file.
inline constexpr std::size_t MAX_RECORDING_BYTES = 256u << 20; // unpacked
std::string read_recording(const std::string& path);

// Recorded quantities of one kind: times rising, a value at each.
class Series {
public:
    explicit Series(Blend blend = Blend::linear) : blend_(blend) {}
    // Times must not fall; a sample at the same time as the last replaces it.
    void add(double t, double value);
    bool empty() const { return t_.empty(); }
    std::size_t size() const { return t_.size(); }
    double first_time() const { return t_.front(); }
    double last_time() const { return t_.back(); }
    // The value at t, blended between the samples around it; ends held. With
    // a gap limit, two samples further apart than `max_gap` are not blended
    // and a value is given only within `hold` seconds of a sample.
    std::optional<double> at(double t, double max_gap = std::numeric_limits<double>::infinity(),
                             double hold = std::numeric_limits<double>::infinity()) const;

private:
    Blend blend_;
    std::vector<double> t_, v_;
};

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
    std::optional<double> speed_limit_kt() const { return speed_limit_kt_; }

    Frame at(double t) const;
    // Drives the model's flight, the selections and the levers from the
    // recording at time t (held to the recording's span).
    void apply(double t, State& state, Model& model) const;

private:
    Format format_ = Format::csv;
    double start_ = 0, end_ = 0, epoch_ = 0;
    std::size_t samples_ = 0, skipped_ = 0;
    std::optional<NavAid> localizer_;
    std::optional<double> speed_limit_kt_;

    // ADS-B
    Series latitude_, longitude_, altitude_, ground_{Blend::step}, ground_speed_, track_{Blend::degrees}, turn_rate_,
        vertical_rate_, elevation_, ias_, roll_, selected_altitude_{Blend::step}, selected_heading_{Blend::step},
        qnh_hpa_{Blend::step}, wind_from_{Blend::degrees}, wind_kt_, power_, prop_, mixture_;

    // CSV
    std::vector<uint32_t> columns_;
    std::vector<Series> columns_series_;

    friend struct ReplayReader;
};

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
