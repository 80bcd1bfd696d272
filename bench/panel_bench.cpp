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
#include "panel/live.h"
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

// What the server does for its pages after each frame while flying: the
// composed picture copied, compared with the last frame in cells and the
// changed cells encoded as one PNG (live_message), apart from the render
// above; bytes_per_frame is the message's size.
void BM_LiveUpdate(benchmark::State& run) {
    FlyingPanel& p = flying();
    standin::LiveStream stream;
    auto pixels_now = [&] {
        standin::Surface picture = p.pictures.render(p.view, false);
        const int stride = cairo_image_surface_get_stride(picture.get());
        std::vector<uint32_t> pixels(size_t(p.view.size.width) * p.view.size.height);
        for (int y = 0; y < p.view.size.height; ++y)
            std::memcpy(&pixels[size_t(y) * p.view.size.width], cairo_image_surface_get_data(picture.get()) + size_t(y) * stride,
                        size_t(p.view.size.width) * 4);
        return pixels;
    };
    stream.publish(pixels_now(), p.view.size.width, p.view.size.height, "");
    double bytes = 0, frames = 0;
    for (auto _ : run) {
        run.PauseTiming();
        p.panel.run_frame();
        std::vector<uint32_t> pixels = pixels_now();
        run.ResumeTiming();
        auto frame = stream.publish(std::move(pixels), p.view.size.width, p.view.size.height, "");
        bytes += double(frame->message_since(frame->number - 1)->size());
        frames += 1;
    }
    run.counters["bytes_per_frame"] = frames > 0 ? bytes / frames : 0.0;
}
BENCHMARK(BM_LiveUpdate)->Name("live/update message, flying")->Unit(benchmark::kMillisecond);

} // namespace
