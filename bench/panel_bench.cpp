// The whole panel of panel/panel.cfg flying in the simulation: one frame (the
// model's step and every gauge's service routine and callbacks) against the
// model's step alone, and the composed picture at 1:1 against a plain copy of
// its pixels, while the aircraft flies (needles moving) and while the panel
// rests (nothing to redraw); and what the FlightGear link adds to a frame the
// server draws.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "bench/floor.h"
#include "panel/live.h"
#include "panel/panel.h"
#include "panel/panel_render.h"
#include "sim/flightgear.h"
#include "sim/model.h"

namespace {

using bench::Clock;
using bench::nanoseconds_per;
using bench::report;

struct FlyingPanel {
    FlyingPanel()
        : panel(panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                {{GAUGE_MODULE_DIR}, ".so"}),
          view(panel.view()), pictures(panel) {
        panel.set_frame_hook([this](double seconds) { model.step(seconds); });
        for (int i = 0; i < 30; ++i) panel.run_frame();
    }

    sim::State state{64};
    sim::Model model{state, sim::Model::Start::cruise};
    panel::Panel panel;
    panel::PanelView view;
    panel::PanelPictures pictures;
};

FlyingPanel& flying() {
    static FlyingPanel panel;
    return panel;
}

void BM_PanelFrame(benchmark::State& run) {
    FlyingPanel& p = flying();
    double floor = nanoseconds_per([&] { p.model.step(panel::Panel::FRAME_SECONDS); }, 2000);
    double best = nanoseconds_per([&] { p.panel.run_frame(); }, 2000);
    auto start = Clock::now();
    for (auto _ : run) p.panel.run_frame();
    report(run, start, best, floor);
}
BENCHMARK(BM_PanelFrame)->Name("panel/frame (model and 18 gauges)");

// A plain copy of as many pixels as the composed panel has.
double copy_floor(const panel::PanelView& view) {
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

// A frame flown from FlightGear: one packet taken (read, checked, converted,
// every token set, the pose given) and the socket looked at, against the
// frame the server draws with it (the gauges' frame and the panel's picture):
// the link's share of it, in percent.
void BM_FlightGearPacket(benchmark::State& run) {
    FlyingPanel& p = flying();
    sim::flightgear::LinkOptions options;
    options.port = 0;
    options.property_port = 9;
    sim::flightgear::Link link(options);
    std::string packet;
    for (size_t i = 0; i < sim::flightgear::fields().size(); ++i) packet += (i ? "," : "") + std::to_string(100.0 + i);
    packet += "\n";
    // The picture of a frame in flight: drawn after the frame that moved it.
    const double served = nanoseconds_per([&] { p.panel.run_frame(); }, 100) +
                          nanoseconds_per([&] { benchmark::DoNotOptimize(p.pictures.render(p.view, false)); }, 20,
                                          [&] { p.panel.run_frame(); });
    double now = 0;
    auto packet_frame = [&] {
        now += 0.05;
        link.take(packet, now, p.state, p.model);
        link.poll(now, p.state, p.model);
    };
    // Best against best: both measured the same way in the same run.
    const double best = nanoseconds_per(packet_frame, 1000);
    for (auto _ : run) packet_frame();
    run.counters["best_ns"] = best;
    run.counters["served_frame_ns"] = served;
    run.counters["percent"] = 100.0 * best / served;
    p.model.fly();
}
BENCHMARK(BM_FlightGearPacket)->Name("flightgear/packet per served frame");

// What the server does for its pages after each frame while flying: the
// composed picture compared with the last frame in cells where the renderer
// painted again, the changed cells copied, and encoded as patches in one PNG
// (live_message), apart from the render above; bytes_per_frame is the
// message's size.
void BM_LiveUpdate(benchmark::State& run) {
    FlyingPanel& p = flying();
    panel::LiveStream stream;
    auto publish = [&](const standin::Surface& picture, const std::vector<Box>* repainted) {
        cairo_surface_t* surface = picture.get();
        return stream.publish(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                              size_t(cairo_image_surface_get_stride(surface)) / 4, p.view.size.width,
                              p.view.size.height, "", repainted);
    };
    publish(p.pictures.render(p.view, false), nullptr);
    double bytes = 0, frames = 0;
    for (auto _ : run) {
        run.PauseTiming();
        p.panel.run_frame();
        standin::Surface picture = p.pictures.render(p.view, false);
        run.ResumeTiming();
        auto frame = publish(picture, &p.pictures.repainted());
        bytes += double(frame->message_since(frame->number - 1)->size());
        frames += 1;
    }
    run.counters["bytes_per_frame"] = frames > 0 ? bytes / frames : 0.0;
}
BENCHMARK(BM_LiveUpdate)->Name("live/update message, flying")->Unit(benchmark::kMillisecond);

} // namespace
