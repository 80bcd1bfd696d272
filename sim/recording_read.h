// Reading recorded flights: a file (gzipped or not) and its three formats,
// told apart by their first character:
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
// What the rows say is taken as it comes, in common units; what it means
// for the flight is sim/flight_derive.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/series.h"

namespace sim {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a whole file, unpacking it when gzipped. Throws LoadError on a missing,
// unreadable, damaged or oversized file.
inline constexpr std::size_t MAX_RECORDING_BYTES = 256u << 20; // unpacked
std::string read_recording(const std::string& path);

// One ADS-B row, whatever its format, in common units.
struct AdsbRow {
    double t = 0; // seconds
    std::optional<double> latitude, longitude, altitude_ft, ground_speed_kt, vertical_rate_fpm, ias_kt, roll_deg,
        selected_altitude_ft, selected_heading_deg, qnh_hpa, wind_from_deg, wind_kt;
    bool on_ground = false; // as the recording says
    bool new_leg = false;
};

struct AdsbRecording {
    bool full_trace = false;      // the trace format; else the rows format
    std::vector<AdsbRow> rows;    // in the file's order
    std::size_t skipped = 0;      // rows without a time, or not rows
};

// Reads either JSON format. Throws LoadError saying what is wrong (without
// the file's name).
AdsbRecording read_adsb(std::string_view text);

// CSV columns that are not token variables.
inline constexpr uint32_t LATITUDE_COLUMN = 0xFFFFFFFF, LONGITUDE_COLUMN = 0xFFFFFFFE;

struct CsvRecording {
    std::vector<uint32_t> columns;  // token numbers, LATITUDE_COLUMN, LONGITUDE_COLUMN
    std::vector<Series> series;     // one per column
    double start = 0, end = 0;      // the first and last rows' times
    std::size_t rows = 0;
};

// Throws LoadError naming the file and the line.
CsvRecording read_csv(std::string_view text, const std::string& name);

} // namespace sim
