/*
 * Turns the text of nav.dat and apt.dat into navigation aids and airports, then ties them together
 * into instrument landing systems that can be looked up by place, airport or runway. Lines cuts
 * the incoming pieces into lines, read_nav and read_apt turn the rows into records, and Damage
 * decides how many unreadable rows are tolerated. Database::index runs last, because each Ils
 * points into the finished vectors and the lookup tables hold positions in them. The queries hand
 * out pointers into the database, so these live only as long as it does. At the end, one current
 * database is shared by the whole process under a mutex.
 */
#include "sim/navdata.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "sim/recording_read.h"

namespace sim::navdata {

using namespace geo;

namespace {

// The lines of a text that comes in pieces, each line at most MAX_LINE_BYTES.
class Lines {
public:
    Lines(TextPieces& pieces, const std::string& name) : pieces_(pieces), name_(name) {}

    // The next line without its end (and without a '\r'); false at the end.
    bool next(std::string_view& line) {
        // A line may span several pieces, so it is gathered in line_. The view handed out points
        // there and is overwritten by the next call.
        line_.clear();
        while (true) {
            if (at_ == piece_.size()) {
                // Once an empty piece has marked the end, the source is not asked again.
                if (ended_) break;
                piece_ = pieces_.next();
                at_ = 0;
                if (piece_.empty()) {
                    ended_ = true;
                    break;
                }
            }
            const char* start = piece_.data() + at_;
            const void* end = std::memchr(start, '\n', piece_.size() - at_);
            std::size_t n = end ? std::size_t(static_cast<const char*>(end) - start) : piece_.size() - at_;
            // number_ counts finished lines, so the one being gathered is number_ + 1. The check
            // comes before the append, which keeps line_ within the limit even when a text has no
            // line ends at all.
            if (line_.size() + n > MAX_LINE_BYTES)
                fail(number_ + 1, "a line longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
            line_.append(start, n);
            at_ += n;
            if (end) {
                ++at_;
                ++number_;
                return trimmed(line);
            }
        }
        // A last line without a '\n' still counts; only a text with nothing left ends the reading.
        if (line_.empty()) return false;
        ++number_;
        return trimmed(line);
    }

    std::size_t number() const { return number_; }
    // Ends the whole reading: Damage::row catches only RowError, so this passes through it even
    // when thrown from within a row.
    [[noreturn]] void fail(std::size_t line, const std::string& what) const {
        throw NavDataError(name_ + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const std::string& what) const { fail(number_, what); }
    // A row that cannot be read (see Damage).
    [[noreturn]] void bad(const std::string& what) const;

private:
    bool trimmed(std::string_view& line) {
        line = line_;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        return true;
    }

    TextPieces& pieces_;
    // A reference, like pieces_: the caller's name and source must outlive this object.
    const std::string& name_;
    std::string_view piece_;
    std::size_t at_ = 0, number_ = 0;
    bool ended_ = false;
    std::string line_;
};

// A type of its own so that Damage::row can tell a damaged row, which is skipped, from a failure
// that ends the reading.
struct RowError : NavDataError {
    using NavDataError::NavDataError;
};

void Lines::bad(const std::string& what) const {
    throw RowError(name_ + ":" + std::to_string(number_) + ": " + what);
}

// Rows that cannot be read are left out, up to one in a hundred: the real
// files hold a few (a glide slope without its frequency and ident); more is
// a damaged file, named by its first damaged row.
struct Damage {
    std::size_t rows = 0, damaged = 0;
    std::string first;
    // Runs the reader of one row and swallows only its RowError. A reader must therefore finish
    // its checks before it adds a record, or a damaged row would leave half a record behind.
    template <typename Row> void row(Row read) {
        ++rows;
        try {
            read();
        } catch (const RowError& e) {
            if (damaged++ == 0) first = e.what();
        }
    }
    // Called after the last row, since the share needs the total. One damaged row in 100 passes
    // (100 > 100 is false), one in 99 fails, and no rows at all pass.
    void check() const {
        if (damaged * 100 > rows)
            throw NavDataError(first + " (" + std::to_string(damaged) + " of " + std::to_string(rows) + " rows damaged)");
    }
};

// The whitespace-separated fields of a line, at most `most` (the last one
// keeps the rest of the line, spaces and all: a name).
std::size_t split(std::string_view line, std::string_view* fields, std::size_t most) {
    // Returns how many fields were found. Entries past that count keep what an earlier line left
    // in the array, so a caller must check the count before it uses a field.
    std::size_t n = 0;
    std::size_t i = 0;
    while (n < most) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        std::size_t j = i;
        if (n + 1 == most) j = line.size();
        else
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        fields[n++] = line.substr(i, j - i);
        i = j;
    }
    return n;
}

// The whole field must be one finite number within lo and hi, both included; anything else makes
// the row a damaged one.
double number(const Lines& lines, std::string_view field, const char* what, double lo, double hi) {
    double v = 0;
    const char* first = field.data();
    // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over.
    if (!field.empty() && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, field.data() + field.size(), v);
    // from_chars also reads "inf" and "nan". A NaN would slip past both range comparisons, hence
    // the isfinite test.
    if (field.empty() || ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v) || v < lo || v > hi)
        lines.bad("bad " + std::string(what) + " '" + std::string(field) + "'");
    return v;
}

// A short text field (ident, airport, runway): no spaces or control bytes,
// no longer than a name needs (some idents are in Latin-1).
std::string text(const Lines& lines, std::string_view field, const char* what) {
    // Without the cast, Latin-1 letters would be negative where char is signed, and so be taken
    // for control bytes.
    auto control = [](char c) { return static_cast<unsigned char>(c) < 0x21 || c == 0x7f; };
    if (field.size() > 64 || std::any_of(field.begin(), field.end(), control))
        lines.bad("bad " + std::string(what) + " '" + std::string(field.substr(0, 64)) + "'");
    return std::string(field);
}

// The first lines of both files: "I" or "A" (the line ends' origin; some
// files leave it empty), then the version and its notice. Returns the version.
int read_header(Lines& lines, const std::vector<int>& versions, const char* what) {
    std::string_view line;
    auto next_filled = [&] {
        while (lines.next(line))
            if (!line.empty()) return true;
        return false;
    };
    if (!next_filled()) lines.fail(1, "empty");
    if (line == "I" || line == "A") {
        if (!next_filled()) lines.fail("ends before its version line");
    } else if (line.empty() || line[0] < '0' || line[0] > '9') {
        lines.fail("not " + std::string(what) + " (it begins with neither 'I', 'A' nor a version)");
    }
    int version = 0;
    // Parsing stops at the first character that is no digit, so "810 Version" gives 810 while
    // "8100" gives 8100 and is refused.
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), version);
    if (ec != std::errc() || std::find(versions.begin(), versions.end(), version) == versions.end()) {
        std::string known;
        for (int v : versions) known += (known.empty() ? "" : ", ") + std::to_string(v);
        lines.fail("not a version this reader knows (" + known + "): '" + std::string(line.substr(0, 40)) + "'");
    }
    (void)end;
    return version;
}

[[noreturn]] void truncated(const Lines& lines) {
    lines.fail(lines.number(), "ends without its closing '99' line (the file is cut short)");
}

// nav.dat, version 810: one row per aid.
//   type lat lon elevation frequency range extra ident [airport runway] name
std::vector<Navaid> read_nav(TextPieces& pieces, const std::string& name) {
    Lines lines(pieces, name);
    read_header(lines, {810}, "nav.dat");
    std::vector<Navaid> out;
    Damage damage;
    std::string_view line, f[11];
    while (true) {
        if (!lines.next(line)) truncated(lines);
        if (line.empty()) continue;
        if (line == "99") break;
        damage.row([&] {
            std::size_t n = split(line, f, 11);
            int type = static_cast<int>(number(lines, f[0], "row type", 0, 9999));
            // These rows still count in the total that Damage measures against, though nothing of
            // them is kept.
            if (type < 2 || type > 13 || type == 10 || type == 11) return; // rows this replay does not use
            if (n < 9) lines.bad("a row of type " + std::to_string(type) + " needs at least 9 fields");
            if (out.size() == MAX_NAVAIDS) lines.fail("more than " + std::to_string(MAX_NAVAIDS) + " navigation aids");
            Navaid a;
            a.type = static_cast<Navaid::Type>(type);
            a.position = {number(lines, f[1], "latitude", -90, 90), number(lines, f[2], "longitude", -180, 180)};
            a.elevation_ft = number(lines, f[3], "elevation", -2000, 30000);
            double frequency = number(lines, f[4], "frequency", 0, 200000);
            // An NDB's frequency stays as written; the others are in hundredths, so 11030 becomes
            // 110.30.
            a.frequency = a.type == Navaid::Type::ndb ? frequency : frequency / 100.0;
            a.range_nm = number(lines, f[5], "range", 0, 2000);
            double extra = number(lines, f[6], "bearing or bias", -1e9, 1e9);
            a.ident = text(lines, f[7], "ident");
            // The aids of an ILS name their airport and runway; a VOR or an NDB
            // has a name there instead (a DME is either: "DME-ILS" tells).
            bool of_runway = (type >= 4 && type <= 9) || (a.is_dme() && n >= 11 && f[10] == "DME-ILS") ||
                             (a.is_dme() && n == 10 && f[9].ends_with("DME-ILS"));
            // A VOR or NDB keeps an empty airport, by which Database::index later leaves it out of
            // the runway groups.
            if (of_runway) {
                if (n < 10) lines.bad("a row of type " + std::to_string(type) + " needs its airport and runway");
                a.airport = text(lines, f[8], "airport");
                std::string_view runway = f[9];
                if (std::size_t space = runway.find_first_of(" \t"); space != std::string_view::npos)
                    runway = runway.substr(0, space);
                a.runway = text(lines, runway, "runway");
            }
            if (a.is_localizer() || a.is_marker()) {
                a.course_deg = wrap360(extra);
            } else if (a.type == Navaid::Type::glide_slope) {
                // The angle in hundredths of a degree times 1000 plus the course.
                if (extra < 0) lines.bad("bad glide slope angle and course");
                // For example, 300194.6 gives 300 hundredths, so an angle of 3.00 degrees, and
                // leaves 300194.6 - 300000 = 194.6 as the course.
                double hundredths = std::floor(extra / 1000.0);
                a.glide_angle_deg = hundredths / 100.0;
                a.course_deg = wrap360(extra - hundredths * 1000.0);
                if (a.glide_angle_deg > 90.0) lines.bad("bad glide slope angle");
                // Left out quietly: the row is readable, so it does not count as damaged the way
                // an angle above 90 does.
                if (a.glide_angle_deg < 1.0 || a.glide_angle_deg > 10.0) return; // none a receiver can fly
            } else if (a.is_dme()) {
                a.dme_bias_nm = extra;
                if (std::fabs(extra) > 50.0) lines.bad("bad DME bias");
            }
            // Reached only when all checks of the row have passed, so a damaged row adds nothing.
            out.push_back(std::move(a));
        });
    }
    damage.check();
    return out;
}

// A runway's reciprocal number: 07L for 25R, 18 for 36.
std::string reciprocal(std::string_view number) {
    int n = 0;
    std::from_chars(number.data(), number.data() + number.size(), n);
    // Counts from 0 to 35 for the remainder and back to 1 to 36 after it: 25 gives 42 % 36 + 1 =
    // 7, and 18 gives 35 % 36 + 1 = 36, where a plain (18 + 18) % 36 would give 0.
    int other = (n + 18 - 1) % 36 + 1;
    // Only a third character can be a side, so "36" has none. Seen from the other end, left and
    // right change places and the centre stays.
    char side = number.size() > 2 ? number.back() : 0;
    char text[8];
    std::snprintf(text, sizeof text, "%02d%s", other, side == 'L' ? "R" : side == 'R' ? "L" : side == 'C' ? "C" : "");
    return text;
}

// apt.dat: airports (row 1, 16, 17) and their land runways (row 100 in
// versions 850 and 1000: both ends; row 10 in 810: the middle, heading and
// length, displaced thresholds as "end1.end2" in feet).
std::vector<Airport> read_apt(TextPieces& pieces, const std::string& name) {
    Lines lines(pieces, name);
    read_header(lines, {810, 850, 1000}, "apt.dat");
    std::vector<Airport> out;
    std::size_t runways = 0;
    bool in_airport = false;
    Damage damage;
    std::string_view line, f[26];
    // Finishes the airport read last, once its runways are complete: its position is the mean of
    // its runway thresholds. After a damaged airport row it may run again on the same airport,
    // which gives the same result.
    auto close = [&] {
        if (out.empty()) return;
        Airport& a = out.back();
        if (a.runways.empty()) {
            out.pop_back(); // nowhere to place it
            return;
        }
        // Longitudes are averaged as directions on a circle, because a plain mean of 179.9 and
        // -179.9 would be 0, half the world away, instead of 180.
        double lat = 0, x = 0, y = 0;
        for (const Runway& r : a.runways)
            for (const RunwayEnd& e : r.ends) {
                lat += e.threshold.latitude;
                x += std::cos(radians(e.threshold.longitude)), y += std::sin(radians(e.threshold.longitude));
            }
        a.position = {lat / double(2 * a.runways.size()), degrees(std::atan2(y, x))};
    };
    while (true) {
        if (!lines.next(line)) truncated(lines);
        // Most rows are pavement, lights and signs: told by their first field.
        if (line.empty()) continue;
        // The whole run of digits is compared, so "100" is not taken for "1". Rows skipped here
        // stay out of the damage count, whose hundredth is thus one of airport and runway rows
        // alone.
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        std::string_view type = line.substr(0, digits);
        if (type != "1" && type != "16" && type != "17" && type != "10" && type != "100" && type != "99") continue;
        if (type == "99") break;
        damage.row([&] {
            if (type == "1" || type == "16" || type == "17") {
                close();
                // Cleared before the row is read and set again only after the push. If the row is
                // damaged, the runways below it are skipped instead of being added to the airport
                // before it.
                in_airport = false;
                std::size_t n = split(line, f, 6);
                if (n < 5) lines.bad("an airport row needs its elevation and code");
                if (out.size() == MAX_AIRPORTS) lines.fail("more than " + std::to_string(MAX_AIRPORTS) + " airports");
                Airport a;
                a.elevation_ft = number(lines, f[1], "airport elevation", -2000, 30000);
                a.icao = text(lines, f[4], "airport code");
                if (n > 5) a.name = std::string(f[5].substr(0, 120));
                out.push_back(std::move(a));
                in_airport = true;
                return;
            }
            if (out.empty() && !in_airport) lines.bad("a runway before any airport");
            // Past this point in_airport is true, which means an airport has been pushed, so
            // out.back() exists.
            if (!in_airport) return; // of an airport whose row is damaged
            if (type == "10") {
                std::size_t n = split(line, f, 10);
                if (n < 10) lines.bad("a runway row (10) needs 10 fields");
                if (f[3].starts_with("xxx")) return; // a taxiway
                if (runways == MAX_RUNWAYS) lines.fail("more than " + std::to_string(MAX_RUNWAYS) + " runways");
                LatLon middle{number(lines, f[1], "latitude", -90, 90), number(lines, f[2], "longitude", -180, 180)};
                // The number is padded with 'x': "36x" becomes "36". The padding must go, as
                // runway_end compares numbers as exact text with those in nav.dat.
                std::string number1 = text(lines, f[3], "runway number");
                while (!number1.empty() && number1.back() == 'x') number1.pop_back();
                double heading = number(lines, f[4], "runway heading", -360, 720);
                double length_m = number(lines, f[5], "runway length", 0, 100000) * METRES_PER_FOOT;
                double displaced = number(lines, f[6], "displaced thresholds", 0, 1e5);
                double displaced1 = std::floor(displaced) * METRES_PER_FOOT;
                // The second end's feet are the four digits after the point: 300.0200 means 300 ft
                // at the first end and 0.02 * 10000 = 200 ft at the second. Rounding is needed
                // because such fractions are not exact in binary.
                double displaced2 = std::round((displaced - std::floor(displaced)) * 10000.0) * METRES_PER_FOOT;
                Runway r;
                r.width_m = number(lines, f[8], "runway width", 0, 10000) * METRES_PER_FOOT;
                // The end that bears the runway's number is where a landing along the heading
                // begins, so it lies behind the middle, at heading + 180. Each threshold is then
                // moved inwards from its end by its displacement.
                LatLon end1 = ellipsoid_destination(middle, heading + 180.0, length_m / 2);
                LatLon end2 = ellipsoid_destination(middle, heading, length_m / 2);
                r.ends[0] = {number1, ellipsoid_destination(end1, heading, displaced1), displaced1};
                r.ends[1] = {reciprocal(number1), ellipsoid_destination(end2, heading + 180.0, displaced2), displaced2};
                out.back().runways.push_back(std::move(r));
                ++runways;
                return;
            }
            // 100: width surface shoulder smoothness centre-lights edge-lights
            // signs, then for each end: number lat lon displaced overrun markings
            // approach-lights touchdown-lights end-lights.
            std::size_t n = split(line, f, 26);
            if (n < 20) lines.bad("a runway row (100) needs both its ends");
            if (runways == MAX_RUNWAYS) lines.fail("more than " + std::to_string(MAX_RUNWAYS) + " runways");
            Runway r;
            // Already in metres here, unlike the feet of row 10.
            r.width_m = number(lines, f[1], "runway width", 0, 10000);
            LatLon physical[2];
            // Both ends are read before either threshold is placed, because the direction of a
            // displacement is the bearing towards the opposite end.
            for (std::size_t e = 0; e < 2; ++e) {
                // The first end starts at field 8 and the second at field 17.
                std::size_t k = 8 + 9 * e;
                physical[e] = {number(lines, f[k + 1], "latitude", -90, 90), number(lines, f[k + 2], "longitude", -180, 180)};
                r.ends[e].number = text(lines, f[k], "runway number");
                r.ends[e].displaced_m = number(lines, f[k + 3], "displaced threshold", 0, 10000);
            }
            for (std::size_t e = 0; e < 2; ++e) {
                r.ends[e].threshold = physical[e];
                if (r.ends[e].displaced_m > 0) {
                    double azimuth = ellipsoid_inverse(physical[e], physical[1 - e]).azimuth_deg;
                    r.ends[e].threshold = ellipsoid_destination(physical[e], azimuth, r.ends[e].displaced_m);
                }
            }
            out.back().runways.push_back(std::move(r));
            ++runways;
        });
    }
    // No airport row follows the last airport, so it has to be finished here.
    close();
    damage.check();
    return out;
}

// The key of the one-degree square that holds a place: 50.87, 4.48 gives (50 + 90) * 360 + (4 +
// 180) = 50584. The clamp puts the north pole in the topmost row instead of one beyond it.
// Database::near builds the same key by hand, so the two must change together.
int tile_of(LatLon p) {
    int lat = static_cast<int>(std::floor(std::clamp(p.latitude, -90.0, 89.999)));
    int lon = static_cast<int>(std::floor(std::clamp(wrap360(p.longitude + 180.0) - 180.0, -180.0, 179.999)));
    return (lat + 90) * 360 + (lon + 180);
}

} // namespace

// Compares the text exactly, so "7L" does not find "07L". The first match in file order wins, and
// null means there is none.
const RunwayEnd* Airport::runway_end(std::string_view number) const {
    for (const Runway& r : runways)
        for (const RunwayEnd& e : r.ends)
            if (e.number == number) return &e;
    return nullptr;
}

std::string Ils::name() const {
    char text[96];
    // Needs localizer, which index sets on each Ils. The text is cut at 95 characters if the names
    // are long.
    std::snprintf(text, sizeof text, "%s %s %s %.2f", localizer->airport.c_str(), localizer->runway.c_str(),
                  localizer->ident.c_str(), localizer->frequency);
    return text;
}

Database Database::read(TextPieces& nav, const std::string& nav_name, TextPieces& apt, const std::string& apt_name) {
    Database db;
    db.navaids_ = read_nav(nav, nav_name);
    db.airports_ = read_apt(apt, apt_name);
    db.source_ = nav_name + " and " + apt_name;
    // index must follow both reads: it stores addresses of elements, and a vector that grew
    // afterwards could move them.
    db.index();
    return db;
}

void Database::index() {
    for (std::size_t k = 0; k < airports_.size(); ++k) {
        // With two airports of one code, emplace keeps the first for lookups by code; both can
        // still be found by place.
        airport_by_icao_.emplace(airports_[k].icao, k);
        airport_tiles_[tile_of(airports_[k].position)].push_back(k);
    }
    // The aids of each runway, then an ILS for each localizer.
    std::map<std::pair<std::string_view, std::string_view>, std::vector<const Navaid*>> of_runway;
    // The keys are views of the strings inside navaids_, which is not changed while this map
    // exists.
    for (const Navaid& a : navaids_)
        if (!a.airport.empty()) of_runway[{a.airport, a.runway}].push_back(&a);
    for (const Navaid& loc : navaids_) {
        if (!loc.is_localizer() || loc.airport.empty()) continue;
        Ils ils;
        ils.localizer = &loc;
        // The group exists already, since the localizer itself was put in it above; it matches
        // none of the three branches below.
        for (const Navaid* a : of_runway[{loc.airport, loc.runway}]) {
            // Frequencies are in steps of a hundredth, so 0.001 only absorbs rounding. An aid on
            // the localizer's frequency replaces one that is not, whatever their order; an
            // unpaired aid only fills an empty place.
            bool paired = std::fabs(a->frequency - loc.frequency) < 0.001;
            if (a->type == Navaid::Type::glide_slope && (paired || !ils.glide_slope)) ils.glide_slope = a;
            else if (a->is_dme() && (paired || !ils.dme)) ils.dme = a;
            else if (a->is_marker()) ils.markers[std::size_t(int(a->type) - int(Navaid::Type::outer_marker))] = a;
        }
        // An airport that is not in apt.dat, or was dropped for having no runway, leaves the Ils
        // without airport and threshold; the width below then falls back on the glide slope or the
        // fixed distance.
        if (auto it = airport_by_icao_.find(loc.airport); it != airport_by_icao_.end()) {
            ils.airport = &airports_[it->second];
            ils.threshold = ils.airport->runway_end(loc.runway);
        }
        // The course is 700 ft wide at the threshold: known from apt.dat, or
        // about 300 m before the glide slope's antenna, or at 3000 m.
        double to_threshold = 3000.0;
        if (ils.threshold) {
            to_threshold = ellipsoid_inverse(loc.position, ils.threshold->threshold).distance_m;
        } else if (ils.glide_slope) {
            Geodesic g = ellipsoid_inverse(loc.position, ils.glide_slope->position);
            // The antenna stands beside the runway, so only the part of its distance that lies
            // along the course counts: 2700 m at 4 degrees off the course line gives about 2693 m,
            // plus 300 m.
            to_threshold = g.distance_m * std::fabs(std::cos(radians(g.azimuth_deg - loc.course_deg - 180.0))) + 300.0;
        }
        // The angle from the centre line to one edge, 350 ft away: at 3000 m it is atan(106.68 /
        // 3000), about 2.04 degrees. Below roughly 2035 m the cap of 3 degrees applies.
        ils.course_width_deg = std::min(3.0, degrees(std::atan2(350.0 * METRES_PER_FOOT, std::max(to_threshold, 100.0))));
        // The size before the push is the position the new entry gets. Positions are stored rather
        // than pointers because ils_ is still growing.
        ils_tiles_[tile_of(loc.position)].push_back(ils_.size());
        ils_.push_back(ils);
    }
}

// Collects the squares that a box around the circle touches, then tests the distance of each item
// in them. The results come in order of squares, not of distance. At 50.87, 4.48 with a radius of
// 50 km the box reaches about 0.45 degrees north and south and 0.72 east and west, so rows 50 and
// 51 and columns 3 to 5 are searched, six squares.
template <typename T, typename Position>
std::vector<const T*> Database::near(const std::unordered_map<int, std::vector<std::size_t>>& tiles,
                                     const std::vector<T>& items, Position position, LatLon place,
                                     double radius_m) const {
    std::vector<const T*> out;
    double dlat = degrees(radius_m / EARTH_RADIUS_M) + 1e-9;
    // Degrees of longitude are shortest at the latitude furthest from the equator, so the box
    // takes its width from there, up to 89 degrees.
    double coslat = std::cos(radians(std::min(89.0, std::fabs(place.latitude) + dlat)));
    double dlon = std::min(180.0, dlat / std::max(coslat, 0.01));
    int lat0 = static_cast<int>(std::floor(std::max(-90.0, place.latitude - dlat)));
    int lat1 = static_cast<int>(std::floor(std::min(89.999, place.latitude + dlat)));
    int lon0 = static_cast<int>(std::floor(place.longitude - dlon)), lon1 = static_cast<int>(std::floor(place.longitude + dlon));
    // A box around the whole globe is cut to one turn; otherwise its first and last columns would
    // be the same square and its items would be returned twice.
    if (lon1 - lon0 >= 360) lon0 = -180, lon1 = 179;
    for (int lat = lat0; lat <= lat1; ++lat)
        for (int lon = lon0; lon <= lon1; ++lon) {
            // The second remainder is for negative values, as % keeps the sign in C++: -181 gives
            // -1, then 359, the same square as 179.
            int wrapped = ((lon + 180) % 360 + 360) % 360;
            auto it = tiles.find((lat + 90) * 360 + wrapped);
            if (it == tiles.end()) continue;
            for (std::size_t k : it->second)
                if (distance_m(place, position(items[k])) <= radius_m) out.push_back(&items[k]);
        }
    return out;
}

std::vector<const Ils*> Database::ils_near(LatLon place, double radius_m) const {
    // The distance is to the localizer's antenna, not to the runway threshold.
    return near(ils_tiles_, ils_, [](const Ils& i) { return i.localizer->position; }, place, radius_m);
}

std::vector<const Airport*> Database::airports_near(LatLon place, double radius_m) const {
    return near(airport_tiles_, airports_, [](const Airport& a) { return a.position; }, place, radius_m);
}

const Airport* Database::airport(std::string_view icao) const {
    auto it = airport_by_icao_.find(std::string(icao));
    return it == airport_by_icao_.end() ? nullptr : &airports_[it->second];
}

// Goes by the localizer's own airport and runway, so it also finds an ILS whose airport is absent
// from apt.dat. It walks through the whole list and returns the first match, or null.
const Ils* Database::ils_of(std::string_view icao, std::string_view runway) const {
    for (const Ils& i : ils_)
        if (i.localizer->airport == icao && i.localizer->runway == runway) return &i;
    return nullptr;
}

namespace {

bool exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The file, gzipped or not.
std::string data_file(const std::string& directory, const char* relative) {
    // The packed file wins when both are there.
    std::string packed = directory + "/" + relative + ".gz";
    if (exists(packed)) return packed;
    std::string plain = directory + "/" + relative;
    if (exists(plain)) return plain;
    throw NavDataError(directory + ": no " + relative + ".gz (FlightGear's data folder holds Navaids/nav.dat.gz and "
                                                         "Airports/apt.dat.gz)");
}

} // namespace

Database Database::load(const std::string& directory) {
    std::string nav = data_file(directory, "Navaids/nav.dat"), apt = data_file(directory, "Airports/apt.dat");
    try {
        RecordingFile nav_file(nav, MAX_FILE_BYTES), apt_file(apt, MAX_FILE_BYTES);
        Database db = read(nav_file, nav, apt_file, apt);
        // Replaces the two file names that read put there.
        db.source_ = directory;
        return db;
    } catch (const LoadError& e) {
        // Passes the reader's own error on as a NavDataError, with its text unchanged, so a caller
        // can catch one type for files that cannot be read and for bad contents.
        throw NavDataError(e.what());
    }
}

std::optional<std::string> find_directory(const std::string& given) {
    // A folder named by the caller is returned unchecked, so a wrong one shows up as an error from
    // load and is not quietly replaced by another.
    if (!given.empty()) return given;
    std::vector<std::string> candidates;
    if (const char* root = std::getenv("FG_ROOT"); root && *root) candidates.emplace_back(root);
    candidates.emplace_back("/usr/share/games/flightgear");
    // A candidate counts only if it holds the packed nav.dat.gz; a folder with plain files has to
    // be named by the caller.
    for (const std::string& c : candidates)
        if (exists(c + "/Navaids/nav.dat.gz")) return c;
    return std::nullopt;
}

namespace {

struct Shared {
    std::mutex mutex;
    // Entries are not removed, so a database loaded from a directory keeps its address until the
    // process ends.
    std::map<std::string, std::shared_ptr<const Database>> loaded;
    std::shared_ptr<const Database> current;
};

Shared& shared_state() {
    // Made on first use, which the language guarantees to happen once even with several threads.
    static Shared s;
    return s;
}

} // namespace

// Null while no database is chosen. The plain pointer does not keep the database alive: one handed
// in through use(database) lasts past the next use only if someone else still owns it.
const Database* shared() {
    Shared& s = shared_state();
    std::lock_guard lock(s.mutex);
    return s.current.get();
}

void use(std::shared_ptr<const Database> database) {
    Shared& s = shared_state();
    std::lock_guard lock(s.mutex);
    s.current = std::move(database);
}

void use(const std::string& directory) {
    // Clears the current database but keeps the loaded ones. It returns before the lock is taken,
    // as the other use locks the same mutex, which must not be locked twice by one thread.
    if (directory.empty()) return use(std::shared_ptr<const Database>());
    Shared& s = shared_state();
    std::lock_guard lock(s.mutex);
    auto& slot = s.loaded[directory];
    // Loading happens under the lock, so two threads asking for one directory load it once, and
    // shared() waits meanwhile. If load throws, the slot stays empty, the current database stays
    // as it was, and the next call tries again.
    if (!slot) slot = std::make_shared<const Database>(Database::load(directory));
    s.current = slot;
}

} // namespace sim::navdata
