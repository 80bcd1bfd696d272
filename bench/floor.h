// What the benchmarks share: the best time per call of a piece of work (the
// floor a benchmark is measured against), and the report of a run's mean
// time against it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

template <class Work> double nanoseconds_per(Work work, int calls) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < calls; ++i) work();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls);
    }
    return best;
}

// Reports the mean time per iteration of the run against a floor.
inline void report(benchmark::State& run, Clock::time_point start, double floor_ns) {
    double each = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                  static_cast<double>(std::max<int64_t>(run.iterations(), 1));
    run.counters["floor_ns"] = floor_ns;
    run.counters["ratio"] = floor_ns > 0.0 ? each / floor_ns : 0.0;
    run.counters["per_second"] = 1e9 / each;
}

} // namespace bench
