// The replay: a frame of a recorded session (every token of the table, a
// column each) against one search of its rows' times; loading a CSV header
// of 100 000 columns and 32 000 ADS-B rows alternating ground and air against
// one pass over their text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/floor.h"
#include "sim/replay.h"

namespace {

using bench::Clock;
using bench::nanoseconds_per;
using bench::report;

// A minute of a cruising session at 30 frames a second, every token recorded.
struct Session {
    Session() {
        std::ostringstream csv;
        sim::State state;
        sim::Model model(state, sim::Model::Start::cruise);
        sim::Recorder recorder(csv);
        for (int frame = 0; frame <= 1800; ++frame) {
            model.step(1.0 / 30.0);
            recorder.record(frame / 30.0, state, model);
            times.push_back(frame / 30.0);
        }
        replay.emplace(sim::Replay::parse(csv.str(), "session.csv"));
    }
    std::vector<double> times;
    std::optional<sim::Replay> replay;
};

void BM_ReplayCsvFrame(benchmark::State& run) {
    static Session session;
    double t = 0;
    double floor = nanoseconds_per(
        [&] {
            t = t >= 59.0 ? 0.0 : t + 0.0137;
            benchmark::DoNotOptimize(std::upper_bound(session.times.begin(), session.times.end(), t));
        },
        100000);
    auto frame = [&] {
        t = t >= 59.0 ? 0.0 : t + 0.0137;
        benchmark::DoNotOptimize(session.replay->at(t));
    };
    double best = nanoseconds_per(frame, 100000);
    auto start = Clock::now();
    for (auto _ : run) frame();
    report(run, start, best, floor);
}
BENCHMARK(BM_ReplayCsvFrame)->Name("replay/frame of a CSV session (every token)");

// One pass over the text: the floor of reading it at all.
double pass_floor(const std::string& text) {
    return nanoseconds_per([&] { benchmark::DoNotOptimize(std::count(text.begin(), text.end(), ',')); }, 5);
}

void BM_ReplayLoad(benchmark::State& run, const std::string& text) {
    double floor = pass_floor(text);
    auto load = [&] { benchmark::DoNotOptimize(sim::Replay::parse(text, "load")); };
    double best = nanoseconds_per(load, 5);
    auto start = Clock::now();
    for (auto _ : run) load();
    report(run, start, best, floor);
}

std::string wide_header() {
    std::string csv = "time", row = "\n0";
    for (int id = 1; id <= 100000; ++id) {
        csv += ',';
        csv += std::to_string(id);
        row += ",1";
    }
    return csv + row + "\n";
}

std::string ground_and_air() {
    nlohmann::json rows = nlohmann::json::array();
    for (int k = 0; k < 32000; ++k)
        rows.push_back({{"timestamp", 1700000000000 + 5000LL * k},
                        {"latitude", 50},
                        {"longitude", 5.0 + k * 0.0007},
                        {"altitude", k % 2 ? 1000 : 0},
                        {"groundspeed", k % 2 ? 90 : 15}});
    return rows.dump();
}

BENCHMARK_CAPTURE(BM_ReplayLoad, wide, wide_header())->Name("replay/load a CSV header of 100 000 columns")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayLoad, alternating, ground_and_air())
    ->Name("replay/load 32 000 rows, ground and air in turn")
    ->Unit(benchmark::kMillisecond);

} // namespace
