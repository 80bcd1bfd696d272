// The navigation database: reading FlightGear's nav.dat.gz and apt.dat.gz
// whole (parsed, indexed, each ILS put together) against the floor of only
// unpacking the two files; and finding the ILS near a place.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "bench/floor.h"
#include "sim/navdata.h"
#include "sim/recording_read.h"

namespace {

using bench::Clock;
using bench::nanoseconds_per;
using bench::report;

// Unpacking a file piece by piece, and nothing else.
void unpack(const std::string& path) {
    sim::RecordingFile file(path, sim::navdata::MAX_FILE_BYTES);
    std::size_t bytes = 0;
    for (std::string_view piece = file.next(); !piece.empty(); piece = file.next()) bytes += piece.size();
    benchmark::DoNotOptimize(bytes);
}

void BM_NavDataLoad(benchmark::State& run) {
    std::optional<std::string> dir = sim::navdata::find_directory();
    if (!dir) {
        run.SkipWithError("no FlightGear data ($FG_ROOT or /usr/share/games/flightgear)");
        return;
    }
    double floor = nanoseconds_per(
        [&] {
            unpack(*dir + "/Navaids/nav.dat.gz");
            unpack(*dir + "/Airports/apt.dat.gz");
        },
        1);
    auto load = [&] { benchmark::DoNotOptimize(sim::navdata::Database::load(*dir)); };
    double best = nanoseconds_per(load, 1);
    auto start = Clock::now();
    for (auto _ : run) load();
    report(run, start, best, floor);
}
BENCHMARK(BM_NavDataLoad)->Name("navdata/load nav.dat.gz and apt.dat.gz")->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_NavDataIlsNear(benchmark::State& run) {
    std::optional<std::string> dir = sim::navdata::find_directory();
    if (!dir) {
        run.SkipWithError("no FlightGear data ($FG_ROOT or /usr/share/games/flightgear)");
        return;
    }
    static const sim::navdata::Database db = sim::navdata::Database::load(*dir);
    double lat = 50.9;
    auto near = [&] {
        lat = lat > 51.5 ? 50.0 : lat + 0.001;
        benchmark::DoNotOptimize(db.ils_near({lat, 4.48}, 37040.0));
    };
    double best = nanoseconds_per(near, 10000);
    auto start = Clock::now();
    for (auto _ : run) near();
    report(run, start, best, 0.0);
}
BENCHMARK(BM_NavDataIlsNear)->Name("navdata/the ILS within 20 NM of a place");

} // namespace
