// Hostile and large recordings: each loads as far as it makes sense, or fails
// with a clear error, in bounded time and memory; the memory a recording takes
// follows what the replay keeps of it, not the size of its file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/replay.h"
#include "tests/support/gzip.h"

// Every allocation of this program counted, to see the most held at once.
namespace {
// Replaces the program's global new and delete to keep a running total of bytes held and its peak,
// then loads awkward recordings through Replay. A table of texts goes through Replay::parse, each
// expected to load with given counts or to throw a LoadError with a given message. A compressed
// file goes through Replay::load with the peak reset just before, so that the peak shows what
// reading costs. Last, one flight written as rows and as columns must replay alike.
std::atomic<std::size_t> held_bytes{0}, most_held_bytes{0};
// The size is kept in front of each block. Stepping by the strictest ordinary alignment leaves the
// caller's pointer as well aligned as malloc's own.
constexpr std::size_t HEADER = alignof(std::max_align_t);

// Gets room for the header and the caller's bytes, notes the size in the header and returns the
// address just past it. A size of 0 still yields a distinct pointer, as new must.
void* counted_new(std::size_t size) {
    void* block = std::malloc(size + HEADER);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    // The result of the atomic addition is this thread's own total; reading held_bytes again could
    // miss a peak that another thread has since lowered.
    std::size_t now = held_bytes += size;
    // Raises the peak without a lock. A failed exchange reloads `most`, so the loop ends once the
    // value is stored or another thread has set one at least as high.
    for (std::size_t most = most_held_bytes; now > most && !most_held_bytes.compare_exchange_weak(most, now);) {}
    return static_cast<char*>(block) + HEADER;
}

void counted_delete(void* p) noexcept {
    // Deleting null is allowed and has no header to read.
    if (p == nullptr) return;
    void* block = static_cast<char*>(p) - HEADER;
    // The size has to be read before free gives the block back.
    held_bytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}
} // namespace

// The forms of new and delete below must be replaced together: a pointer from counted_new lies
// HEADER bytes into its block, and handing it to the ordinary free would corrupt the heap.
void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
// The size passed in is not needed, as the header holds it.
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The exception must be caught here, since leaving a noexcept function would end the program.
    try {
        return counted_new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace {

using namespace sim;

std::string repeated(const std::string& piece, std::size_t times, const std::string& between = "") {
    std::string out;
    out.reserve((piece.size() + between.size()) * times);
    // The separator goes before every piece but the first: "0" three times with "," gives "0,0,0",
    // and zero times gives an empty string.
    for (std::size_t k = 0; k < times; ++k) out += (k ? between : "") + piece;
    return out;
}

// Rows of the rows format, 5 s apart, `ground(k)` saying which are on the
// ground, each at its own place `metres(k)` east of the first.
std::string rows_recording(std::size_t count, const std::function<bool(std::size_t)>& ground,
                           const std::function<double(std::size_t)>& metres) {
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t k = 0; k < count; ++k) {
        bool on_ground = ground(k);
        // Timestamps are in milliseconds, so 5000 is the 5 s step. A degree of longitude at
        // latitude 50 is about 71700 m, which turns metres east into degrees.
        rows.push_back({{"timestamp", 1700000000000 + 5000 * k},
                        {"latitude", 50},
                        {"longitude", 5.0 + metres(k) / 71700.0},
                        {"altitude", on_ground ? 0 : 1000},
                        {"groundspeed", on_ground ? 15 : 90},
                        {"vertical_rate", 0}});
    }
    return rows.dump();
}

struct Hostile {
    const char* what;
    // A function, so that a large text is built only when its case runs and is not held for the
    // whole program.
    std::function<std::string()> text;
    const char* error;          // nullptr: it loads
    // Compared only when the recording loads; the failing cases leave both at 0.
    std::size_t samples, skipped;
};

const Hostile HOSTILE[] = {
    {"times that overflow",
     [] { return std::string(R"({"timestamp": 1.7e308, "trace": [[1.7e308, 50, 4, 1000, 100], )"
                             R"([0, 50, 4, 1000, 100], [10, 50.01, 4, 1000, 100]]})"); },
     nullptr, 2, 1},
    {"a row's seconds that overflow",
     [] { return std::string(R"({"timestamp": 1.7e9, "trace": [[0, 50, 4, 1000, 100], [1e300, 50, 4, 900, 100], )"
                             R"([10, 50.01, 4, 1000, 100]]})"); },
     nullptr, 2, 1},
    {"flags beyond any integer",
     [] { return std::string(R"({"timestamp": 1.7e9, "trace": [[0, 50, 4, 1000, 100, 0, 1e10], )"
                             R"([10, 50.01, 4, 1000, 100, 0, 1e308], [20, 50.02, 4, 1000, 100, 0, -1e308]]})"); },
     nullptr, 3, 0},
    {"a CSV header of 100 000 columns",
     [] {
         // The header has a time and 100000 numbered columns, and the single data row fills them
         // all, so one sample is expected.
         std::string csv = "time";
         for (int id = 1; id <= 100000; ++id) csv += "," + std::to_string(id);
         return csv + "\n0," + repeated("1", 100000, ",") + "\n";
     },
     nullptr, 1, 0},
    {"32 000 rows, ground and air in turn",
     [] { return rows_recording(32000, [](std::size_t k) { return k % 2 == 0; }, [](std::size_t k) { return 50.0 * double(k); }); },
     nullptr, 32000, 0},
    {"8 000 stops, each at a new place",
     [] { return rows_recording(32000, [](std::size_t k) { return k % 4 != 3; }, [](std::size_t k) { return 3000.0 * double(k / 4); }); },
     nullptr, 32000, 0},
    {"pandas' columns, a row without a time",
     [] {
         // Row "2" has "soon" for a time: it is skipped and the other two stay.
         return std::string(R"({"timestamp": {"0": 1.7e12, "1": 1.700000005e12, "2": "soon"}, )"
                            R"("latitude": {"0": 50, "1": 50.01, "2": 50.02}, "longitude": {"0": 4, "1": 4, "2": 4}, )"
                            R"("altitude": {"0": 1000, "1": 1000, "2": 1000}, "callsign": {"0": "A", "1": "A", "2": "A"}})");
     },
     nullptr, 2, 1},
    {"an object of neither a trace nor columns",
     [] { return std::string(R"({"icao": "abcdef", "timestamp": 1.7e9, "rows": [1, 2]})"); },
     "without a \"trace\" array or columns of rows (pandas' to_json)", 0, 0},
    {"a row of more values than a row holds",
     [] { return "[[" + repeated("0", 70000, ",") + "]]"; }, "a value of more than 65536 values", 0, 0},
    {"a string longer than a string may be",
     [] { return "[{\"timestamp\": 0, \"callsign\": \"" + std::string(70000, 'x') + "\"}]"; },
     "a string longer than 65536 bytes", 0, 0},
    {"a number longer than a string may be",
     [] { return "[{\"timestamp\": 1" + std::string(70000, '0') + "}]"; }, "a number longer than 65536 bytes", 0, 0},
};

TEST(RecordingInput, HostileRecordingsLoadOrFailClearly) {
    for (const Hostile& c : HOSTILE) {
        SCOPED_TRACE(c.what);
        try {
            Replay replay = Replay::parse(c.text(), "hostile");
            EXPECT_EQ(c.error, nullptr) << "loaded";
            EXPECT_EQ(replay.sample_count(), c.samples);
            EXPECT_EQ(replay.skipped_rows(), c.skipped);
            // The ends and the middle are sampled because an infinite time or value that slipped
            // in would spoil the interpolation there.
            for (double t : {replay.start_time(), (replay.start_time() + replay.end_time()) / 2, replay.end_time()}) {
                Replay::Frame f = replay.at(t);
                EXPECT_TRUE(std::isfinite(f.pose.altitude_ft) && std::isfinite(f.pose.position.latitude)) << t;
            }
        } catch (const LoadError& e) {
            // ASSERT, not EXPECT: the next line searches for c.error and must not be reached with
            // a null pointer.
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// 4 MiB of "[0,0,...": no row in it, and nearly nothing kept while reading.
TEST(RecordingInput, MemoryFollowsWhatIsKeptNotTheFile) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "sim_recording_zeros.json.gz";
    {
        // The inner block frees the 4 MiB text, and the temporary stream closes the file, before
        // the measurement starts.
        std::string zeros = "[" + repeated("0", 2u << 20, ",") + "]";
        std::ofstream(path, std::ios::binary) << gzip(zeros);
    }
    std::size_t before = held_bytes;
    // The peak restarts from what is held now, so earlier tests do not count towards the
    // difference.
    most_held_bytes = before;
    try {
        Replay::load(path.string());
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("no rows with a time"), std::string::npos) << e.what();
    }
    // 1 MiB is a quarter of the unpacked text, so a reader that held the whole text in memory from
    // new would fail.
    EXPECT_LT(most_held_bytes - before, std::size_t(1) << 20) << "bytes held at once";
    std::filesystem::remove(path);
}

} // namespace

namespace {

// The rows format rewritten as pandas' default to_json writes a table: each
// column an object of row labels ("0", "1", ...) to values.
std::string as_columns(const std::string& rows_json) {
    const nlohmann::json rows = nlohmann::json::parse(rows_json);
    // The ordered kind keeps columns and labels as inserted; the plain one sorts its keys, which
    // would put "10" before "2".
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const char* column : {"timestamp", "latitude", "longitude", "altitude", "groundspeed", "vertical_rate", "callsign"}) {
        // Fetched anew for each column, as adding a key to an ordered object may move the earlier
        // ones.
        nlohmann::ordered_json& cells = out[column] = nlohmann::ordered_json::object();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            auto v = rows[k].find(column);
            std::string label = std::to_string(k);
            // Rows have no callsign, so that column takes the other branch and gets CAL0, CAL1 and
            // CAL2 in turn. The end check must come first, before `v` is dereferenced.
            if (v != rows[k].end() && v->is_number()) cells[label] = v->get<double>();
            else cells[label] = "CAL" + std::to_string(k % 3);
        }
    }
    return out.dump();
}

} // namespace

// The same flight kept by columns replays as its rows do.
TEST(RecordingInput, PandasColumnsReplayAsTheirRows) {
    // On the ground for the first 20 rows and the last 19, in the air between, moving 60 m in each
    // 5 s step.
    std::string rows = rows_recording(400, [](std::size_t k) { return k < 20 || k > 380; },
                                      [](std::size_t k) { return 60.0 * double(k); });
    Replay by_rows = Replay::parse(rows, "rows"), by_columns = Replay::parse(as_columns(rows), "columns");
    EXPECT_EQ(by_columns.format(), Replay::Format::adsb_rows);
    EXPECT_EQ(by_columns.sample_count(), by_rows.sample_count());
    EXPECT_EQ(by_columns.end_time(), by_rows.end_time());
    // 97 is no multiple of the 5 s row spacing, so most samples fall between rows and compare
    // interpolated values as well.
    for (double t = 0; t <= by_rows.end_time(); t += 97) {
        SCOPED_TRACE(t);
        Replay::Frame a = by_rows.at(t), b = by_columns.at(t);
        // Exact equality is meant: both texts carry the same numbers, so the layout must not
        // change a single bit.
        EXPECT_EQ(a.pose.position.latitude, b.pose.position.latitude);
        EXPECT_EQ(a.pose.position.longitude, b.pose.position.longitude);
        EXPECT_EQ(a.pose.altitude_ft, b.pose.altitude_ft);
        EXPECT_EQ(a.pose.on_ground, b.pose.on_ground);
    }
}
