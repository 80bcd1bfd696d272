// The whole panel of panel/panel.cfg flying in the simulation: one frame (the
// model's step and every gauge's service routine and callbacks) against the
// model's step alone, and the composed picture at 1:1 against a plain copy of
// its pixels, while the aircraft flies (needles moving) and while the panel
// rests (nothing to redraw).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "bench/floor.h"
#include "panel/panel.h"
#include "panel/panel_render.h"
#include "sim/model.h"

namespace {

using bench::Clock;
using bench::nanoseconds_per;
using bench::report;

struct FlyingPanel {
    FlyingPanel()
        : panel(standin::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                {{GAUGE_MODULE_DIR}, ".so"}),
          view(panel.view()), pictures(panel) {
        panel.set_frame_hook([this](double seconds) { model.step(seconds); });
        for (int i = 0; i < 30; ++i) panel.run_frame();
    }

    sim::State state{64};
    sim::Model model{state, sim::Model::Start::cruise};
    standin::Panel panel;
    standin::PanelView view;
    standin::PanelPictures pictures;
};

FlyingPanel& flying() {
    static FlyingPanel panel;
    return panel;
}

void BM_PanelFrame(benchmark::State& run) {
    FlyingPanel& p = flying();
    double floor = nanoseconds_per([&] { p.model.step(standin::Panel::FRAME_SECONDS); }, 2000);
    double best = nanoseconds_per([&] { p.panel.run_frame(); }, 2000);
    auto start = Clock::now();
    for (auto _ : run) p.panel.run_frame();
    report(run, start, best, floor);
}
BENCHMARK(BM_PanelFrame)->Name("panel/frame (model and 18 gauges)");

// A plain copy of as many pixels as the composed panel has.
double copy_floor(const standin::PanelView& view) {
    const size_t bytes = size_t(view.size.width) * view.size.height * 4;
    auto from = std::make_unique<unsigned char[]>(bytes), to = std::make_unique<unsigned char[]>(bytes);
    std::memset(from.get(), 1, bytes);
    return nanoseconds_per([&] { std::memcpy(to.get(), from.get(), bytes); benchmark::ClobberMemory(); }, 50);
}

void BM_PanelRender(benchmark::State& run, bool flying_on) {
    FlyingPanel& p = flying();
    double floor = copy_floor(p.view);
    auto render = [&] { benchmark::DoNotOptimize(p.pictures.render(p.view, false)); };
    double best = flying_on ? nanoseconds_per(render, 50, [&] { p.panel.run_frame(); }) : nanoseconds_per(render, 50);
    auto start = Clock::now();
    for (auto _ : run) {
        if (flying_on) {
            run.PauseTiming();
            p.panel.run_frame();
            run.ResumeTiming();
        }
        render();
    }
    report(run, start, best, floor);
}
BENCHMARK_CAPTURE(BM_PanelRender, flying, true)->Name("panel/render 1:1, flying")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PanelRender, resting, false)->Name("panel/render 1:1, resting")->Unit(benchmark::kMicrosecond);

} // namespace
