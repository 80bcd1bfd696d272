// The frame of every built module, and of all of them together, against its
// floor measured in the same run: the same lookup_var calls through the host
// table that the frame makes, and nothing else. A gauge's own work is the
// difference. Values come from the module's preview state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "manifest/module_manifest.h"
#include "standin/host.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// A loaded module with the variables one of its frames looks up.
struct Loaded {
    explicit Loaded(const ModuleInfo& info) : module(module_file(info.name), state) {
        set_preview_state(info.name, state);
        module.run_frame();
        for (uint32_t id : state.lookups()) looked_up.push_back(MODULE_VAR{id});
    }

    // The frame's lookups alone, through the host table.
    void floor() {
        GaugeHostTable* table = module.import_table().entries[0].host_table;
        for (MODULE_VAR& var : looked_up) table->lookup_var(&var);
    }

    sim::State state{16};
    standin::Module module;
    std::vector<MODULE_VAR> looked_up;
};

// Nanoseconds per call of work, over enough calls to be steady.
template <class Work> double nanoseconds_per(Work work) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        constexpr int CALLS = 2000;
        auto start = Clock::now();
        for (int i = 0; i < CALLS; ++i) work();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / CALLS);
    }
    return best;
}

// Runs the frames of the modules and reports their floor and the ratio.
void frames(benchmark::State& run, const std::vector<Loaded*>& modules) {
    double floor = 0.0;
    for (auto& m : modules) m->module.as_module([&] { floor += nanoseconds_per([&] { m->floor(); }); });
    auto start = Clock::now();
    for (auto _ : run)
        for (auto& m : modules) m->module.run_frame();
    double frame = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                   static_cast<double>(std::max<int64_t>(run.iterations(), 1));
    run.counters["floor_ns"] = floor;
    run.counters["frame_ns"] = frame;
    run.counters["ratio"] = floor > 0.0 ? frame / floor : 0.0;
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
