#include "sim/recording_read.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "sim/json.h"

namespace sim {

// ---------------------------------------------------------------- files

std::string read_recording(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LoadError(path + ": cannot open");
    std::string raw;
    char buffer[1 << 16];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        raw.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (raw.size() > MAX_RECORDING_BYTES) throw LoadError(path + ": larger than a recording can be");
    }
    if (file.bad()) throw LoadError(path + ": cannot read");
    if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0x1f || static_cast<unsigned char>(raw[1]) != 0x8b)
        return raw;

    // gzip: unpacked in pieces, up to the size limit (a small file can unpack
    // to a very large one).
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw LoadError(path + ": cannot unpack");
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&z);
            throw LoadError(path + ": damaged gzip data" + (z.msg ? std::string(" (") + z.msg + ")" : ""));
        }
        out.append(buffer, sizeof buffer - z.avail_out);
        if (out.size() > MAX_RECORDING_BYTES) {
            inflateEnd(&z);
            throw LoadError(path + ": unpacks to more than a recording can be");
        }
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            throw LoadError(path + ": gzip data ends early");
        }
    }
    inflateEnd(&z);
    return out;
}

// ---------------------------------------------------------------- ADS-B

namespace {

std::optional<double> number_of(const json::Value* v) {
    if (v == nullptr || v->type != json::Value::Type::number) return std::nullopt;
    return v->number;
}

std::optional<double> in_range(std::optional<double> v, double lo, double hi) {
    if (v && *v >= lo && *v <= hi) return v;
    return std::nullopt;
}

void read_reports(const json::Value& r, AdsbRow& row) {
    if (r.type != json::Value::Type::object) return;
    if (!row.ias_kt) row.ias_kt = in_range(number_of(r.find("ias")), 0, 1000);
    if (!row.roll_deg) row.roll_deg = in_range(number_of(r.find("roll")), -90, 90);
    row.selected_altitude_ft = in_range(number_of(r.find("nav_altitude_mcp")), -2000, 70000);
    row.selected_heading_deg = in_range(number_of(r.find("nav_heading")), -360, 720);
    row.qnh_hpa = in_range(number_of(r.find("nav_qnh")), 800, 1100);
    row.wind_from_deg = in_range(number_of(r.find("wd")), -360, 720);
    row.wind_kt = in_range(number_of(r.find("ws")), 0, 300);
}

void rows_format(const json::Value& doc, AdsbRecording& out) {
    for (const json::Value& item : doc.array) {
        auto ms = number_of(item.find("timestamp"));
        if (!ms) {
            ++out.skipped;
            continue;
        }
        AdsbRow row;
        row.t = *ms / 1000.0;
        row.latitude = in_range(number_of(item.find("latitude")), -90, 90);
        row.longitude = in_range(number_of(item.find("longitude")), -180, 180);
        row.altitude_ft = in_range(number_of(item.find("altitude")), -2000, 70000);
        row.on_ground = row.altitude_ft && *row.altitude_ft == 0.0; // these rows give 0 on the ground
        if (row.on_ground) row.altitude_ft.reset();
        row.ground_speed_kt = in_range(number_of(item.find("groundspeed")), 0, 1000);
        row.vertical_rate_fpm = in_range(number_of(item.find("vertical_rate")), -20000, 20000);
        out.rows.push_back(row);
    }
}

void trace_format(const json::Value& doc, AdsbRecording& out) {
    const json::Value* trace = doc.find("trace");
    if (trace == nullptr || trace->type != json::Value::Type::array)
        throw LoadError("a JSON object without a \"trace\" array");
    double base = number_of(doc.find("timestamp")).value_or(0.0);
    for (const json::Value& item : trace->array) {
        const auto& a = item.array;
        if (item.type != json::Value::Type::array || a.empty() || !number_of(&a[0])) {
            ++out.skipped;
            continue;
        }
        auto field = [&](std::size_t i) { return i < a.size() ? &a[i] : nullptr; };
        AdsbRow row;
        row.t = base + a[0].number;
        int flags = static_cast<int>(number_of(field(6)).value_or(0.0)) & 0xff;
        if ((flags & 1) == 0) { // a stale position is not used
            row.latitude = in_range(number_of(field(1)), -90, 90);
            row.longitude = in_range(number_of(field(2)), -180, 180);
        }
        row.new_leg = (flags & 2) != 0;
        const json::Value* alt = field(3);
        if (alt && alt->type == json::Value::Type::string && alt->string == "ground") row.on_ground = true;
        else row.altitude_ft = in_range(number_of(alt), -2000, 70000);
        row.ground_speed_kt = in_range(number_of(field(4)), 0, 1000);
        row.vertical_rate_fpm = in_range(number_of(field(7)), -20000, 20000);
        if (!row.vertical_rate_fpm) row.vertical_rate_fpm = in_range(number_of(field(11)), -20000, 20000);
        row.ias_kt = in_range(number_of(field(12)), 0, 1000);
        row.roll_deg = in_range(number_of(field(13)), -90, 90);
        if (const json::Value* reports = field(8)) read_reports(*reports, row);
        out.rows.push_back(row);
    }
}

} // namespace

AdsbRecording read_adsb(std::string_view text) {
    json::Value doc;
    try {
        doc = json::parse(text);
    } catch (const json::ParseError& e) {
        throw LoadError(e.what());
    }
    AdsbRecording out;
    if (doc.type == json::Value::Type::array) {
        rows_format(doc, out);
    } else {
        out.full_trace = true;
        trace_format(doc, out);
    }
    return out;
}

// ---------------------------------------------------------------- CSV

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> cells;
    while (true) {
        auto comma = line.find(',');
        cells.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) return cells;
        line.remove_prefix(comma + 1);
    }
}

} // namespace

CsvRecording read_csv(std::string_view text, const std::string& name) {
    CsvRecording r;
    std::size_t line_number = 0;
    bool header = false;
    double last_time = -INFINITY;
    auto fail = [&](const std::string& what) -> LoadError {
        return LoadError(name + ":" + std::to_string(line_number) + ": " + what);
    };
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        auto cells = split(line);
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
                    int base = cell.size() > 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X') ? 16 : 10;
                    std::string_view digits = base == 16 ? cell.substr(2) : cell;
                    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id, base);
                    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || id == 0 ||
                        id >= LONGITUDE_COLUMN)
                        throw fail("unknown column '" + std::string(cell) + "' (a token variable number, latitude or longitude)");
                }
                if (std::find(r.columns.begin(), r.columns.end(), id) != r.columns.end())
                    throw fail("column '" + std::string(cell) + "' twice");
                r.columns.push_back(id);
                const TokenInfo* info = find_token(id);
                r.series.emplace_back(info ? info->blend : Blend::linear);
            }
            header = true;
            continue;
        }
        if (cells.size() != r.columns.size() + 1)
            throw fail(std::to_string(cells.size()) + " cells where the header has " +
                       std::to_string(r.columns.size() + 1));
        auto number = [&](std::string_view cell, std::size_t column) {
            double v = 0;
            auto [p, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            if (ec != std::errc() || p != cell.data() + cell.size() || !std::isfinite(v))
                throw fail("bad number '" + std::string(cell) + "' in column " + std::to_string(column + 1));
            return v;
        };
        if (cells[0].empty()) throw fail("no time");
        double t = number(cells[0], 0);
        if (t <= last_time) throw fail("time " + std::string(cells[0]) + " is not after the row before");
        last_time = t;
        for (std::size_t c = 1; c < cells.size(); ++c) {
            if (cells[c].empty()) continue;
            double v = number(cells[c], c);
            uint32_t id = r.columns[c - 1];
            if ((id == LATITUDE_COLUMN && std::fabs(v) > 90) || (id == LONGITUDE_COLUMN && std::fabs(v) > 180))
                throw fail("position out of range in column " + std::to_string(c + 1));
            r.series[c - 1].add(t, v);
        }
        if (r.rows == 0) r.start = t;
        r.end = t;
        ++r.rows;
    }
    if (!header) throw LoadError(name + ": no header line (time,ID,...)");
    if (r.rows == 0) throw LoadError(name + ": no rows");
    return r;
}

} // namespace sim
