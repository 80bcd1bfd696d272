// Reading recorded flights: a file (gzipped or not), read and unpacked as it
// goes, and its formats, told apart by their first character (and an
// object's members):
//   '['  ADS-B rows: a JSON array of objects with timestamp (ms), latitude,
//        longitude, altitude (ft, 0 on the ground), groundspeed (kt),
//        vertical_rate (ft/min);
//   '{'  the same rows kept by columns (pandas' default to_json): each key a
//        column, each value an object of row labels to values; or
//   '{'  an ADS-B full trace: a JSON object with timestamp (s) and trace, rows
//        [seconds, lat, lon, altitude or "ground", ground speed, track, flags,
//        vertical rate, reports {ias, roll, nav_altitude_mcp, nav_heading,
//        nav_qnh, wd, ws, ...}, source, geometric altitude, geometric rate,
//        ias, roll];
//   else CSV: '#' comment lines, a header "time,latitude,longitude,ID,ID,..."
//        (latitude and longitude optional; IDs token variable numbers, decimal
//        or 0x hexadecimal), then one row of numbers per time in seconds,
//        rising. An empty cell means "not recorded in this row".
// What the rows say is taken as it comes, in common units; what it means for
// the flight is sim/flight_derive.h's. Memory follows the rows kept, never the
// file's size; every limit below gives a clear error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/series.h"
#include "sim/text_stream.h"

namespace sim {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t MAX_RECORDING_BYTES = 256u << 20;  // unpacked
inline constexpr std::size_t MAX_ADSB_ROWS = 500000;            // a week at one a second
inline constexpr std::size_t MAX_CSV_VALUES = 32u << 20;        // rows times columns
inline constexpr std::size_t MAX_CSV_LINE_BYTES = 16u << 20;
// ADS-B times further than this from 1970 (in seconds) are not times.
inline constexpr double MAX_ADSB_TIME_S = 1e12;

// A recording's text, read from its file and unpacked when gzipped, a piece
// at a time. Throws LoadError (naming the file) when it cannot be opened,
// read or unpacked, or is larger than `max_bytes` (what a recording can be).
class RecordingFile : public TextPieces {
public:
    explicit RecordingFile(const std::string& path, std::size_t max_bytes = MAX_RECORDING_BYTES);
    ~RecordingFile() override;
    std::string_view next() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One ADS-B row, whatever its format, in common units.
struct AdsbRow {
    double t = 0; // seconds after the recording's origin
    std::optional<double> latitude, longitude, altitude_ft, ground_speed_kt, vertical_rate_fpm, ias_kt, roll_deg,
        selected_altitude_ft, selected_heading_deg, qnh_hpa, wind_from_deg, wind_kt;
    bool on_ground = false; // as the recording says
    bool new_leg = false;
};

struct AdsbRecording {
    bool full_trace = false;      // the trace format; else the rows format
    double origin = 0;            // UNIX time the rows' times count from
    std::vector<AdsbRow> rows;    // in the file's order
    std::size_t skipped = 0;      // rows without a usable time, or not rows
};

// Reads either JSON format. Throws LoadError naming `name` and what is wrong.
AdsbRecording read_adsb(TextStream& text, const std::string& name);

// CSV columns that are not token variables.
inline constexpr uint32_t LATITUDE_COLUMN = 0xFFFFFFFF, LONGITUDE_COLUMN = 0xFFFFFFFE;

// A CSV recording: the rows' times, and each column's values. A column with
// a value in every row is kept as it is, read at a row found once for all
// columns; one with empty cells as the series of its values.
struct CsvRecording {
    struct Column {
        uint32_t id;               // a token number, LATITUDE_COLUMN or LONGITUDE_COLUMN
        Blend blend;
        std::vector<double> every_row; // one value per row, when the column is full
        Series sparse;             // otherwise
    };
    std::vector<double> times;
    std::vector<Column> columns;
};

// Reads CSV from the text's present position, whose line is `line_number`.
// Throws LoadError naming the file and the line.
CsvRecording read_csv(TextStream& text, const std::string& name, std::size_t line_number = 1);

} // namespace sim
