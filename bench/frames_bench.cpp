// The frame of every built module, and of all of them together, against its
// floor measured in the same run and the same way: the same lookup_var calls
// through the host table that the frame makes, and nothing else. A gauge's
// own work is the difference; a gauge that looks nothing up has no floor.
// Values come from the module's preview state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "manifest/module_manifest.h"
#include "standin/host.h"

namespace {

std::string module_file(const char* name) { return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so"; }

bool built(const ModuleInfo& info) {
    return std::filesystem::exists(std::string(GAUGE_SOURCE_DIR) + "/gauges/" + info.group + "/" + info.name + ".cpp");
}

// The module's first preview row: token=value pairs.
void set_preview_state(const char* name, sim::State& state) {
    std::ifstream file(std::string(GAUGE_SOURCE_DIR) + "/gauges/preview_states.txt");
    state.set_variable(769, 1.0);
    for (std::string line; std::getline(file, line);) {
        std::istringstream row(line);
        std::string first;
        if (!(row >> first) || first != name) continue;
        for (std::string pair; row >> pair;) {
            auto equals = pair.find('=');
            if (equals != std::string::npos)
                state.set_variable(std::stoul(pair.substr(0, equals), nullptr, 0), std::stod(pair.substr(equals + 1)));
        }
        return;
    }
}

// A loaded module with the variables one of its frames looks up: every one
// of them (a frame after the first, the log kept long enough for all).
struct Loaded {
    explicit Loaded(const ModuleInfo& info) : module(module_file(info.name), state) {
        set_preview_state(info.name, state);
        module.run_frame();
        state.clear_logs();
        module.run_frame();
        for (uint32_t id : state.lookups()) looked_up.push_back(MODULE_VAR{id});
        if (state.lookup_count() != looked_up.size())
            throw std::runtime_error(std::string(info.name) + ": a frame looks up more variables than the log keeps");
    }

    // The frame's lookups alone, through the host table.
    void floor() {
        GaugeHostTable* table = module.import_table().entries[0].host_table;
        for (MODULE_VAR& var : looked_up) table->lookup_var(&var);
    }

    sim::State state;
    standin::Module module;
    std::vector<MODULE_VAR> looked_up;
};

// Runs the frames of the modules and reports them against their floor, both
// measured the same way; modules that look nothing up add no floor.
void frames(benchmark::State& run, const std::vector<Loaded*>& modules) {
    constexpr int CALLS = 2000;
    double floor = 0.0;
    for (auto& m : modules)
        if (!m->looked_up.empty()) m->module.as_module([&] { floor += bench::nanoseconds_per([&] { m->floor(); }, CALLS); });
    auto frame = [&] {
        for (auto& m : modules) m->module.run_frame();
    };
    double best = bench::nanoseconds_per(frame, CALLS);
    auto start = bench::Clock::now();
    for (auto _ : run) frame();
    bench::report(run, start, best, floor);
}

int register_frames() {
    static std::vector<std::unique_ptr<Loaded>> loaded;
    static std::vector<Loaded*> all;
    for (const ModuleInfo& info : module_manifest) {
        if (!built(info)) continue;
        loaded.push_back(std::make_unique<Loaded>(info));
        Loaded* one = loaded.back().get();
        all.push_back(one);
        benchmark::RegisterBenchmark((std::string("frame/") + info.name).c_str(),
                                     [one](benchmark::State& run) { frames(run, {one}); });
    }
    benchmark::RegisterBenchmark("frame/all modules together", [](benchmark::State& run) { frames(run, all); });
    return 0;
}

const int registered = register_frames();

} // namespace
