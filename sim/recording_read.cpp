/*
 * Turns a recording's bytes into rows of numbers in two stages. RecordingFile hands out the text
 * in pieces, unpacking gzip on the way, and read_adsb and read_csv take that text one character or
 * one JSON value at a time. The two readers differ in strictness: an ADS-B value that is missing
 * or out of range becomes an empty optional and the row is kept, while a bad CSV cell stops the
 * load with its line number. ADS-B times stay relative to the recording's origin, and CSV times
 * must rise strictly.
 */
#include "sim/recording_read.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "host/conversion.h"
#include "sim/json.h"

namespace sim {

// ---------------------------------------------------------------- files

struct RecordingFile::Impl {
    static constexpr std::size_t PIECE = 1 << 16;
    std::string path;
    std::ifstream file;
    // input_ended is set once a read gives no bytes, and unpacked_all once zlib has seen the end
    // of the stream. Both are needed, since zlib can still hold output after the file has run out.
    bool gzip = false, first = true, input_ended = false, unpacked_all = false;
    // Points into the buffers below between calls, so an Impl must stay at one address;
    // RecordingFile holds it by pointer.
    z_stream z{};
    std::size_t total = 0; // bytes given
    std::size_t max_bytes = MAX_RECORDING_BYTES;
    char in[PIECE], out[PIECE];

    // gzip is true here only if inflateInit2 succeeded, because next() resets it before reporting
    // a failed start. inflateEnd therefore has a set-up stream to release.
    ~Impl() {
        if (gzip) inflateEnd(&z);
    }

    [[noreturn]] void fail(const std::string& what) const { throw LoadError(path + ": " + what); }

    // A read that reaches the end sets the stream's fail and eof bits but not its bad bit, so a
    // short last piece is no error. After that gcount gives 0, which callers take as the end.
    std::size_t read_raw() {
        file.read(in, PIECE);
        if (file.bad()) fail("cannot read");
        return static_cast<std::size_t>(file.gcount());
    }

    // Counts what is handed out: raw bytes for a plain file, unpacked bytes for a gzipped one.
    // Exactly max_bytes passes and one byte more fails.
    std::string_view counted(std::string_view piece, const char* too_large) {
        total += piece.size();
        if (total > max_bytes) fail(std::string(too_large) + " " + std::to_string(max_bytes >> 20) + " MB");
        return piece;
    }

    // Gives a view into one of the two buffers, which the following call overwrites, so the caller
    // must be done with a piece before asking for another. An empty view means the end of the
    // text.
    std::string_view next() {
        if (first) {
            first = false;
            std::size_t n = read_raw();
            // The two bytes that open every gzip file. A file of one byte or none counts as plain
            // text.
            gzip = n >= 2 && static_cast<unsigned char>(in[0]) == 0x1f && static_cast<unsigned char>(in[1]) == 0x8b;
            if (!gzip) return counted({in, n}, "larger than");
            // Adding 16 makes zlib expect a gzip header and check its trailer; MAX_WBITS allows
            // the largest window.
            if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
                gzip = false;
                fail("cannot unpack");
            }
            z.next_in = reinterpret_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(n);
        }
        if (!gzip) return counted({in, read_raw()}, "larger than");
        // gzip: unpacked a piece at a time, up to the size limit (a small file
        // can unpack to a very large one).
        while (!unpacked_all) {
            // Refilled only when zlib has used up the buffer, since it reads its input straight
            // from there.
            if (z.avail_in == 0 && !input_ended) {
                std::size_t n = read_raw();
                input_ended = n == 0;
                z.next_in = reinterpret_cast<Bytef*>(in);
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = PIECE;
            // Z_BUF_ERROR says that no progress was possible this time, not that the data is bad,
            // so the loop goes on to fetch more input.
            int status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_STREAM_END) unpacked_all = true;
            else if (status != Z_OK && status != Z_BUF_ERROR)
                fail("damaged gzip data" + (z.msg ? std::string(" (") + z.msg + ")" : ""));
            // Looked at before the test for an early end, so output made by the last bytes is
            // handed out even when the stream finished in the same call.
            std::size_t produced = PIECE - z.avail_out;
            if (produced > 0) return counted({out, produced}, "unpacks to more than");
            // No output, no input left and no end mark: the file was cut short. Without this test
            // the loop would spin forever.
            if (!unpacked_all && input_ended && z.avail_in == 0) fail("gzip data ends early");
        }
        return {};
    }
};

// Binary mode keeps line-end translation away from the compressed bytes.
RecordingFile::RecordingFile(const std::string& path, std::size_t max_bytes) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->max_bytes = max_bytes;
    impl_->file.open(path, std::ios::binary);
    if (!impl_->file) throw LoadError(path + ": cannot open");
}

// Defined here because Impl is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
RecordingFile::~RecordingFile() = default;

std::string_view RecordingFile::next() { return impl_->next(); }

// ---------------------------------------------------------------- ADS-B

namespace {

std::optional<double> number_of(const json::Value* v) {
    if (v == nullptr || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

// The member named `key` of an object; nullptr when absent or not an object.
const json::Value* member(const json::Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Both bounds are included. A NaN fails the comparisons and so comes out as absent.
std::optional<double> in_range(std::optional<double> v, double lo, double hi) {
    if (v && *v >= lo && *v <= hi) return v;
    return std::nullopt;
}

// Speed and roll are filled in only where the row has none yet, so the caller must set the row's
// own values first.
void read_reports(const json::Value& r, AdsbRow& row) {
    if (!r.is_object()) return;
    if (!row.ias_kt) row.ias_kt = in_range(number_of(member(r, "ias")), 0, 1000);
    if (!row.roll_deg) row.roll_deg = in_range(number_of(member(r, "roll")), -90, 90);
    row.selected_altitude_ft = in_range(number_of(member(r, "nav_altitude_mcp")), -2000, 70000);
    row.selected_heading_deg = in_range(number_of(member(r, "nav_heading")), -360, 720);
    row.qnh_hpa = in_range(number_of(member(r, "nav_qnh")), 800, 1100);
    row.wind_from_deg = in_range(number_of(member(r, "wd")), -360, 720);
    row.wind_kt = in_range(number_of(member(r, "ws")), 0, 300);
}

// The columns of the rows format, in the order of RowFields.
constexpr const char* ROW_COLUMNS[] = {"timestamp", "latitude", "longitude", "altitude", "groundspeed", "vertical_rate"};
using RowFields = std::array<std::optional<double>, std::size(ROW_COLUMNS)>;

// Time is the one field a row can't do without; the others may each be absent.
std::optional<AdsbRow> row_of_fields(const RowFields& v) {
    if (!v[0]) return std::nullopt;
    AdsbRow row;
    // Milliseconds to seconds: 1700000000000 becomes 1700000000.
    row.t = *v[0] / 1000.0;
    row.latitude = in_range(v[1], -90, 90);
    row.longitude = in_range(v[2], -180, 180);
    row.altitude_ft = in_range(v[3], -2000, 70000);
    row.on_ground = row.altitude_ft && *row.altitude_ft == 0.0; // these rows give 0 on the ground
    // Dropped so that the ground mark isn't taken for a pressure altitude of 0 ft. An altitude of
    // 25 stays as it is.
    if (row.on_ground) row.altitude_ft.reset();
    row.ground_speed_kt = in_range(v[4], 0, 1000);
    row.vertical_rate_fpm = in_range(v[5], -20000, 20000);
    return row;
}

// An element of the rows format: an object.
std::optional<AdsbRow> row_of_rows_format(const json::Value& item) {
    // An item that is not an object yields no fields at all, so it is refused for want of a time.
    RowFields v;
    for (std::size_t c = 0; c < v.size(); ++c) v[c] = number_of(member(item, ROW_COLUMNS[c]));
    return row_of_fields(v);
}

// The rows format kept by columns (pandas' default to_json): each column an
// object of row labels to values; rows in the order their labels first come.
struct Columns {
    // Maps a label to its index in rows; the two grow together.
    std::unordered_map<std::string, std::size_t> row_of_label;
    std::vector<RowFields> rows;
    // Set by an entry of any column, known or not, to tell this layout from an object that holds
    // neither format.
    bool any = false;
};

// An element of the trace format: an array, its time counted from the
// document's timestamp (added once the whole document is read).
std::optional<AdsbRow> row_of_trace(const json::Value& item) {
    if (!item.is_array() || item.empty() || !item[0].is_number()) return std::nullopt;
    // Rows may be short: an index past the end gives nullptr, which number_of turns into an absent
    // value.
    auto field = [&](std::size_t i) { return i < item.size() ? &item[i] : nullptr; };
    AdsbRow row;
    row.t = item[0].get<double>();
    // Flags are a small bit set; anything else says nothing.
    double flag_value = number_of(field(6)).value_or(0.0);
    // The range is tested before the conversion, so NaN and huge values become 0. Flags of 3 set
    // both bits: the position is dropped and a new leg begins.
    int32_t flags = flag_value >= 0.0 && flag_value <= 255.0 ? truncate_to_int32(flag_value) : 0;
    if ((flags & 1) == 0) { // a stale position is not used
        row.latitude = in_range(number_of(field(1)), -90, 90);
        row.longitude = in_range(number_of(field(2)), -180, 180);
    }
    row.new_leg = (flags & 2) != 0;
    const json::Value* alt = field(3);
    if (alt && *alt == "ground") row.on_ground = true;
    else row.altitude_ft = in_range(number_of(alt), -2000, 70000);
    row.ground_speed_kt = in_range(number_of(field(4)), 0, 1000);
    row.vertical_rate_fpm = in_range(number_of(field(7)), -20000, 20000);
    // The second rate stands in only when the first is absent or out of range.
    if (!row.vertical_rate_fpm) row.vertical_rate_fpm = in_range(number_of(field(11)), -20000, 20000);
    row.ias_kt = in_range(number_of(field(12)), 0, 1000);
    row.roll_deg = in_range(number_of(field(13)), -90, 90);
    // Comes after speed and roll are set, because read_reports keeps those it finds.
    if (const json::Value* reports = field(8)) read_reports(*reports, row);
    return row;
}

} // namespace

AdsbRecording read_adsb(TextStream& text, const std::string& name) {
    AdsbRecording out;
    while (text.peek() == ' ' || text.peek() == '\t' || text.peek() == '\n' || text.peek() == '\r') text.get();
    // A first guess, as columns also begin with '{'. It is corrected below when no trace array
    // turns up.
    out.full_trace = text.peek() == '{';
    double base = 0.0; // the trace's timestamp
    json::StreamHandler handler;
    handler.element = [&](json::Value&& item) {
        std::optional<AdsbRow> row = out.full_trace ? row_of_trace(item) : row_of_rows_format(item);
        if (!row) {
            ++out.skipped;
            return;
        }
        if (out.rows.size() == MAX_ADSB_ROWS)
            throw LoadError(name + ": more than " + std::to_string(MAX_ADSB_ROWS) + " rows");
        out.rows.push_back(*row);
    };
    // The timestamp may stand before or after the trace, so it is kept aside and joined to the
    // rows' times after parsing.
    handler.member = [&](std::string_view name, json::Value&& value) {
        if (name == "timestamp") base = number_of(&value).value_or(0.0);
    };
    Columns columns;
    handler.entry = [&](std::string_view column, std::string_view label, json::Value&& value) {
        columns.any = true;
        auto known = std::find(std::begin(ROW_COLUMNS), std::end(ROW_COLUMNS), column);
        if (known == std::end(ROW_COLUMNS)) return;
        // A new label takes the index of the row appended just below. With labels "0" and "1", the
        // first column creates rows 0 and 1, and later columns fill the same two.
        auto [it, added] = columns.row_of_label.try_emplace(std::string(label), columns.rows.size());
        if (added) {
            if (columns.rows.size() == MAX_ADSB_ROWS)
                throw LoadError(name + ": more than " + std::to_string(MAX_ADSB_ROWS) + " rows");
            columns.rows.emplace_back();
        }
        // The column's place in ROW_COLUMNS is its index in RowFields, so the order of that table
        // matters.
        columns.rows[it->second][std::size_t(known - std::begin(ROW_COLUMNS))] = number_of(&value);
    };
    bool found_array = false;
    try {
        found_array = json::stream(text, "trace", handler);
    } catch (const json::ParseError& e) {
        throw LoadError(name + ": " + e.what());
    }
    if (out.full_trace && !found_array) {
        if (!columns.any)
            throw LoadError(name + ": a JSON object without a \"trace\" array or columns of rows (pandas' to_json)");
        out.full_trace = false;
        for (const RowFields& fields : columns.rows) {
            if (std::optional<AdsbRow> row = row_of_fields(fields)) out.rows.push_back(*row);
            else ++out.skipped;
        }
    }
    // A time that is no time (the timestamp and the row's seconds may add up
    // to anything) leaves its row out.
    out.origin = std::isfinite(base) && std::fabs(base) <= MAX_ADSB_TIME_S ? base : 0.0;
    // The row's time is held to the limit both alone and with the origin added. A NaN fails the
    // test too, and each row removed adds one to skipped.
    std::erase_if(out.rows, [&](const AdsbRow& row) {
        bool usable = std::fabs(row.t) <= MAX_ADSB_TIME_S && std::fabs(out.origin + row.t) <= MAX_ADSB_TIME_S;
        out.skipped += !usable;
        return !usable;
    });
    return out;
}

// ---------------------------------------------------------------- CSV

namespace {

// Taking '\r' off the end lets files with CRLF line ends read like those with LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The cells are views into the line's text and die when the next line is read. Empty cells are
// kept: "5,,7" gives three and "5," gives two, and even an empty line gives one, so cells.front()
// exists.
void split(std::string_view line, std::vector<std::string_view>& cells) {
    cells.clear();
    while (true) {
        auto comma = line.find(',');
        cells.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        line.remove_prefix(comma + 1);
    }
}

} // namespace

CsvRecording read_csv(TextStream& text, const std::string& name, std::size_t line_number) {
    CsvRecording r;
    --line_number; // counted as each line is read
    bool header = false;
    std::string line_text;
    std::vector<std::string_view> cells;
    // Returns the error instead of throwing it, so that each use reads as a throw. It captures
    // line_number by reference and so names the line being read.
    auto fail = [&](const std::string& what) -> LoadError {
        return LoadError(name + ":" + std::to_string(line_number) + ": " + what);
    };
    // The next line, without its end; false at the end of the text.
    auto read_line = [&] {
        line_text.clear();
        int c = text.get();
        // A newline at the very end of the text starts no further line.
        if (c < 0) return false;
        ++line_number;
        for (; c >= 0 && c != '\n'; c = text.get()) {
            if (line_text.size() == MAX_CSV_LINE_BYTES)
                throw fail("a line longer than " + std::to_string(MAX_CSV_LINE_BYTES) + " bytes");
            line_text += static_cast<char>(c);
        }
        return true;
    };
    std::unordered_set<uint32_t> seen;
    while (read_line()) {
        std::string_view line = trim(line_text);
        if (line.empty() || line.front() == '#') continue;
        split(line, cells);
        if (!header) {
            if (cells.front() != "time") throw fail("the header must begin with 'time'");
            for (std::size_t c = 1; c < cells.size(); ++c) {
                std::string_view cell = cells[c];
                uint32_t id = 0;
                if (cell == "latitude") {
                    id = LATITUDE_COLUMN;
                } else if (cell == "longitude") {
                    id = LONGITUDE_COLUMN;
                } else {
                    // A bare "0x" is too short for this test, is read as decimal, and is then
                    // refused for its leftover 'x'.
                    int base = cell.size() > 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X') ? 16 : 10;
                    std::string_view digits = base == 16 ? cell.substr(2) : cell;
                    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id, base);
                    // The whole cell must be a number, so "12a" fails. Zero and the two highest
                    // values are refused too, the latter because they stand for the position
                    // columns.
                    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || id == 0 ||
                        id >= LONGITUDE_COLUMN)
                        throw fail("unknown column '" + std::string(cell) + "' (a token variable number, latitude or longitude)");
                }
                // Compared by number, so "16" and "0x10" count as the same column.
                if (!seen.insert(id).second) throw fail("column '" + std::string(cell) + "' twice");
                const TokenInfo* info = find_token(id);
                // A number the token table doesn't know is still accepted, and its values blend in
                // a straight line.
                Blend blend = info ? info->blend : Blend::linear;
                r.columns.push_back({id, blend, {}, Series(blend)});
            }
            header = true;
            continue;
        }
        if (cells.size() != r.columns.size() + 1)
            throw fail(std::to_string(cells.size()) + " cells where the header has " +
                       std::to_string(r.columns.size() + 1));
        // Tested before the row is stored. With 100 columns the limit falls at 335544 rows; a file
        // with a time column alone is limited by its rows.
        if ((r.times.size() + 1) * std::max<std::size_t>(r.columns.size(), 1) > MAX_CSV_VALUES)
            throw fail("more than " + std::to_string(MAX_CSV_VALUES) + " values");
        auto number = [&](std::string_view cell, std::size_t column) {
            double v = 0;
            auto [p, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            // from_chars accepts "inf" and "nan", so the finite test is needed. It also keeps NaN
            // free to mark an empty cell.
            if (ec != std::errc() || p != cell.data() + cell.size() || !std::isfinite(v))
                throw fail("bad number '" + std::string(cell) + "' in column " + std::to_string(column + 1));
            return v;
        };
        if (cells[0].empty()) throw fail("no time");
        double t = number(cells[0], 0);
        // Strictly rising times let Replay::at search by halves and divide by the gap between two
        // rows.
        if (!r.times.empty() && t <= r.times.back())
            throw fail("time " + std::string(cells[0]) + " is not after the row before");
        r.times.push_back(t);
        for (std::size_t c = 1; c < cells.size(); ++c) {
            CsvRecording::Column& column = r.columns[c - 1];
            double v = NAN; // not recorded in this row
            if (!cells[c].empty()) {
                v = number(cells[c], c);
                if ((column.id == LATITUDE_COLUMN && std::fabs(v) > 90) ||
                    (column.id == LONGITUDE_COLUMN && std::fabs(v) > 180))
                    throw fail("position out of range in column " + std::to_string(c + 1));
            }
            // Empty cells are stored as well, so that index k in each column belongs to times[k].
            column.every_row.push_back(v);
        }
    }
    if (!header) throw LoadError(name + ": no header line (time,ID,...)");
    if (r.times.empty()) throw LoadError(name + ": no rows");
    // A column with empty cells keeps its values as a series of their own.
    for (CsvRecording::Column& column : r.columns) {
        if (std::none_of(column.every_row.begin(), column.every_row.end(), [](double v) { return std::isnan(v); }))
            continue;
        for (std::size_t k = 0; k < r.times.size(); ++k)
            if (!std::isnan(column.every_row[k])) column.sparse.add(r.times[k], column.every_row[k]);
        // Emptiness is the mark Replay::at goes by to read the series instead. It is unambiguous
        // because a recording without rows was refused above.
        column.every_row = {};
    }
    return r;
}

} // namespace sim
