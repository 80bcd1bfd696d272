// The real navigation aids and airports: FlightGear's data folder holds
// Navaids/nav.dat.gz (version 810: NDBs, VORs, localizers, glide slopes,
// marker beacons, DMEs) and Airports/apt.dat.gz (810, 850 or 1000: airports
// with their elevation, runways with their thresholds). Both are read once
// as a stream (a line at a time, unpacked as it goes), what a replay needs is
// kept (no taxiways, no buildings), and indexed by tiles of a degree of
// latitude and longitude. A damaged, truncated or oversized file is a
// NavDataError naming the file and the line.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/geo.h"
#include "sim/text_stream.h"

namespace sim::navdata {

struct NavDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Limits of what a data file may hold.
inline constexpr std::size_t MAX_FILE_BYTES = 1u << 30; // unpacked
inline constexpr std::size_t MAX_LINE_BYTES = 4096;
inline constexpr std::size_t MAX_NAVAIDS = 200000, MAX_AIRPORTS = 100000, MAX_RUNWAYS = 200000;

// One row of nav.dat.
struct Navaid {
    enum class Type { ndb = 2, vor = 3, localizer = 4, localizer_alone = 5, glide_slope = 6, outer_marker = 7,
                      middle_marker = 8, inner_marker = 9, dme_with_vor = 12, dme = 13 };
    Type type;
    geo::LatLon position;
    double elevation_ft = 0;
    double frequency = 0;     // MHz; kHz for an NDB; 0 for a marker
    double range_nm = 0;
    double course_deg = 0;    // a localizer's true course; a glide slope's or a marker's bearing
    double glide_angle_deg = 0; // a glide slope's
    double dme_bias_nm = 0;   // a DME's
    std::string ident, airport, runway; // airport and runway for the aids of an ILS
    bool is_dme() const { return type == Type::dme || type == Type::dme_with_vor; }
    bool is_marker() const { return type >= Type::outer_marker && type <= Type::inner_marker; }
    bool is_localizer() const { return type == Type::localizer || type == Type::localizer_alone; }
};

struct RunwayEnd {
    std::string number;          // "25L"
    geo::LatLon threshold;       // where the runway begins for this direction (displaced included)
    double displaced_m = 0;
};

// A land runway: both its ends.
struct Runway {
    std::array<RunwayEnd, 2> ends;
    double width_m = 0;
};

struct Airport {
    std::string icao, name;
    double elevation_ft = 0; // above mean sea level
    geo::LatLon position{};  // the middle of its runways
    std::vector<Runway> runways;
    // The end of a runway by its number ("25L"), or nullptr.
    const RunwayEnd* runway_end(std::string_view number) const;
};

// An instrument landing system, assembled from its rows: the localizer with
// the glide slope, DME and markers of the same airport and runway.
struct Ils {
    const Navaid* localizer = nullptr;
    const Navaid* glide_slope = nullptr; // nullptr: a localizer alone
    const Navaid* dme = nullptr;
    std::array<const Navaid*, 3> markers{}; // outer, middle, inner
    const Airport* airport = nullptr;       // apt.dat's, when it knows the airport
    const RunwayEnd* threshold = nullptr;   // the runway's threshold, when apt.dat has it
    // Full-scale deflection either side: 350 ft across at the threshold, at most 3 degrees.
    double course_width_deg = 0;
    std::string name() const; // "EBBR 25L IBL 110.35"
};

class Database {
public:
    // Reads nav.dat and apt.dat from their texts (each a file's unpacked text,
    // named for the errors). Throws NavDataError.
    static Database read(TextPieces& nav, const std::string& nav_name, TextPieces& apt, const std::string& apt_name);
    // Reads DIR/Navaids/nav.dat.gz and DIR/Airports/apt.dat.gz (or the
    // unpacked .dat beside them). Throws NavDataError.
    static Database load(const std::string& directory);

    Database() = default;
    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;

    const std::vector<Navaid>& navaids() const { return navaids_; }
    const std::vector<Airport>& airports() const { return airports_; }
    const std::vector<Ils>& ils() const { return ils_; }
    const std::string& source() const { return source_; }

    // Within `radius_m` of a place (radius up to a few hundred km).
    std::vector<const Ils*> ils_near(geo::LatLon place, double radius_m) const;
    std::vector<const Airport*> airports_near(geo::LatLon place, double radius_m) const;
    const Airport* airport(std::string_view icao) const;
    // An ILS by airport and runway ("EBBR", "25L"), or nullptr.
    const Ils* ils_of(std::string_view icao, std::string_view runway) const;

private:
    void index();
    template <typename T, typename Position>
    std::vector<const T*> near(const std::unordered_map<int, std::vector<std::size_t>>& tiles,
                               const std::vector<T>& items, Position position, geo::LatLon place, double radius_m) const;

    std::vector<Navaid> navaids_;
    std::vector<Airport> airports_;
    std::vector<Ils> ils_;
    std::unordered_map<int, std::vector<std::size_t>> ils_tiles_, airport_tiles_;
    std::unordered_map<std::string, std::size_t> airport_by_icao_;
    std::string source_;
};

// The folder given, else $FG_ROOT, else Debian's FlightGear data
// (/usr/share/games/flightgear): the first that has Navaids/nav.dat.gz, or
// none.
std::optional<std::string> find_directory(const std::string& given = "");

// The database the replays use, loaded once and shared; nullptr when none is
// set (the replay derives the runways from the flight alone).
const Database* shared();
// Loads the folder's database (cached: the same folder is read once) and
// makes it the shared one; an empty folder name clears it. Throws
// NavDataError.
void use(const std::string& directory);
// Makes `database` the shared one (a test's fixture); nullptr clears it.
void use(std::shared_ptr<const Database> database);

} // namespace sim::navdata
