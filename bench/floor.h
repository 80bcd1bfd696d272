// What the benchmarks share: the time per call of a piece of work, measured
// one way for the work and for the floor it is compared with (the best of
// five rounds of a number of calls, so that load on the machine moves
// neither), and the report of a run against its floor.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

// Nanoseconds per call: the best round of five, each of `calls` calls.
template <class Work> double nanoseconds_per(Work work, int calls) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < calls; ++i) work();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls);
    }
    return best;
}

// The same with `setup` before each call, outside the time (slow work only:
// each call is timed on its own).
template <class Setup, class Work> double nanoseconds_per(Work work, int calls, Setup setup) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        double total = 0.0;
        for (int i = 0; i < calls; ++i) {
            setup();
            auto start = Clock::now();
            work();
            total += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        }
        best = std::min(best, total / calls);
    }
    return best;
}

// Reports a run: its mean time per iteration (per_second), and its best time
// (best_ns, measured as the floor is) against the floor (floor_ns, ratio).
// Work whose floor does nothing (a gauge that looks nothing up) has no floor
// and no ratio: pass 0.
inline void report(benchmark::State& run, Clock::time_point start, double best_ns, double floor_ns) {
    double each = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                  static_cast<double>(std::max<int64_t>(run.iterations(), 1));
    run.counters["per_second"] = 1e9 / each;
    run.counters["best_ns"] = best_ns;
    if (floor_ns > 0.0) {
        run.counters["floor_ns"] = floor_ns;
        run.counters["ratio"] = best_ns / floor_ns;
    }
}

} // namespace bench
