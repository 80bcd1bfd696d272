// How the live page's tiles are encoded, decided by measurement: the
// rectangles of cells changed from one frame to the next while the Brussels
// recording flies its first minutes (the attitude, the tapes and the engines'
// needles moving), stacked in one picture and encoded each way. Per frame:
// the bytes (bytes_per_frame) and the encoding's time. The panel's picture
// and what changed are made once, before the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#if GAUGE_BENCH_JPEG
#include <cstdio>
#include <jpeglib.h>
#endif

#include "bench/floor.h"
#include "panel/live.h"
#include "panel/panel.h"
#include "panel/panel_render.h"
#include "sim/simulation.h"
#include "standin/png.h"

namespace {

// The changed tiles of each frame, stacked: their pixels now, and each
// channel's difference from the frame before.
struct Changes {
    int32_t width, height;
    std::vector<uint32_t> pixels, differences;
};

// The shipped panel flying the Brussels recording from minute one, as the
// live page's benchmarks see it.
struct FlyingPanel {
    sim::State state{64};
    sim::Simulation flight{state, {.replay = std::string(GAUGE_SOURCE_DIR) + "/sim/flights/calibration_brussels_ils.json.gz",
                                   .replay_start = 60.0}};
    panel::Panel panel{panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                         {{GAUGE_MODULE_DIR}, ".so"}};
    const panel::PanelView view = panel.view();
    panel::PanelPictures pictures{panel};
    FlyingPanel() { panel.set_frame_hook([this](double seconds) { flight.advance(seconds); }); }
};

std::vector<Changes> flying_changes() {
    FlyingPanel flying;
    panel::Panel& panel = flying.panel;
    const panel::PanelView& view = flying.view;
    panel::PanelPictures& pictures = flying.pictures;
    panel::LiveStream stream;
    std::vector<Changes> changes;
    std::shared_ptr<const panel::LiveFrame> before;
    for (int frame = 0; frame < 120; ++frame) {
        panel.run_frame();
        standin::Surface picture = pictures.render(view, false);
        cairo_surface_t* surface = picture.get();
        auto now = stream.publish(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                                  size_t(cairo_image_surface_get_stride(surface)) / 4, view.size.width,
                                  view.size.height, "", before ? &pictures.repainted() : nullptr);
        if (before && now != before && frame >= 30) {
            const std::vector<Box> tiles = panel::changed_since(*now, before->number);
            Changes c{0, 0, {}, {}};
            for (const Box& tile : tiles) c.width = std::max(c.width, tile.width), c.height += tile.height;
            c.pixels.assign(size_t(c.width) * size_t(c.height), 0xFF000000);
            c.differences.assign(c.pixels.size(), 0);
            int32_t row = 0;
            for (const Box& tile : tiles)
                for (int32_t y = 0; y < tile.height; ++y, ++row)
                    for (int32_t x = 0; x < tile.width; ++x) {
                        const uint32_t n = *now->at(tile.x + x, tile.y + y), b = *before->at(tile.x + x, tile.y + y);
                        uint32_t d = 0;
                        for (int shift = 0; shift < 24; shift += 8) d |= (((n >> shift) - (b >> shift)) & 0xFFu) << shift;
                        c.pixels[size_t(row) * size_t(c.width) + size_t(x)] = n;
                        c.differences[size_t(row) * size_t(c.width) + size_t(x)] = d;
                    }
            if (c.height > 0) changes.push_back(std::move(c));
        }
        before = now;
    }
    return changes;
}

const std::vector<Changes>& changes() {
    static const std::vector<Changes> all = flying_changes();
    return all;
}

template <class Encode> void encode_each_frame(benchmark::State& run, Encode encode) {
    const std::vector<Changes>& all = changes();
    double bytes = 0, frames = 0;
    size_t next = 0;
    for (auto _ : run) {
        const Changes& c = all[next++ % all.size()];
        bytes += double(encode(c).size());
        frames += 1;
    }
    run.counters["bytes_per_frame"] = frames > 0 ? bytes / frames : 0.0;
}

void BM_TilesAsPng(benchmark::State& run) {
    encode_each_frame(run, [](const Changes& c) {
        return standin::opaque_png_bytes(reinterpret_cast<const unsigned char*>(c.pixels.data()), c.width * 4, c.width,
                                         c.height);
    });
}
BENCHMARK(BM_TilesAsPng)->Name("live/tiles, flying: pixels as PNG")->Unit(benchmark::kMillisecond);

void BM_DifferencesAsPng(benchmark::State& run) {
    encode_each_frame(run, [](const Changes& c) { return standin::differences_png_bytes(c.differences.data(), c.width, c.height); });
}
BENCHMARK(BM_DifferencesAsPng)->Name("live/tiles, flying: differences as PNG")->Unit(benchmark::kMillisecond);

#if GAUGE_BENCH_JPEG
// libjpeg-turbo at a quality whose losses are hard to see in photographs;
// on a gauge's thin lines and digits they show as ringing.
std::string jpeg(const Changes& c, int quality) {
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = JDIMENSION(c.width);
    compress.image_height = JDIMENSION(c.height);
    compress.input_components = 4;
    compress.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const unsigned char*>(
            &c.pixels[size_t(compress.next_scanline) * size_t(c.width)]));
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    jpeg_destroy_compress(&compress);
    return bytes;
}

void BM_TilesAsJpeg(benchmark::State& run) {
    encode_each_frame(run, [](const Changes& c) { return jpeg(c, 85); });
}
BENCHMARK(BM_TilesAsJpeg)->Name("live/tiles, flying: pixels as JPEG, quality 85")->Unit(benchmark::kMillisecond);
#endif

// What the server does for its pages at each frame while the Brussels
// recording flies from minute one (as bench-live's server does): the
// flight's step and the panel's frame, the picture painted again where it
// changed, compared with the last frame where it was painted again, and the
// message since that frame encoded (once, for every page). Against its
// floor: comparing and encoding exactly the cells whose pixels changed, by
// the same code told which they are. Each the mean per frame of the best of
// three passes over the same ten seconds of flight (30 frames to settle
// first); changed_pixels and repainted_pixels per frame.
constexpr int SETTLING_FRAMES = 30, MEASURED_FRAMES = 300, PASSES = 3;

struct ServedFlight {
    double served_ns = 0;
    double step_ns = 0, render_ns = 0, compare_ns = 0, encode_ns = 0; // the served frame's parts
    std::vector<std::shared_ptr<const panel::LiveFrame>> pictures; // every cell compared
    std::vector<std::vector<Box>> changed;                             // each frame's changed cells
    double changed_pixels = 0, repainted_pixels = 0;                   // per frame
};

ServedFlight serve_flight(bool keep) {
    FlyingPanel flying;
    panel::Panel& panel = flying.panel;
    const panel::PanelView& view = flying.view;
    panel::PanelPictures& pictures = flying.pictures;
    panel::LiveStream stream, every_cell;
    std::shared_ptr<const panel::LiveFrame> last, last_whole;
    ServedFlight served;
    for (int frame = 0; frame < SETTLING_FRAMES + MEASURED_FRAMES; ++frame) {
        const auto start = bench::Clock::now();
        panel.run_frame();
        const auto stepped = bench::Clock::now();
        standin::Surface picture = pictures.render(view, false);
        const auto rendered = bench::Clock::now();
        cairo_surface_t* surface = picture.get();
        const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        const size_t stride = size_t(cairo_image_surface_get_stride(surface)) / 4;
        auto now = stream.publish(pixels, stride, view.size.width, view.size.height, "", last ? &pictures.repainted() : nullptr);
        const auto compared = bench::Clock::now();
        if (last && now != last) benchmark::DoNotOptimize(now->message_since(last->number));
        const auto end = bench::Clock::now();
        const double took = std::chrono::duration<double, std::nano>(end - start).count();
        auto ns = [](auto from, auto to) { return std::chrono::duration<double, std::nano>(to - from).count(); };
        if (frame >= SETTLING_FRAMES) {
            served.step_ns += ns(start, stepped) / MEASURED_FRAMES;
            served.render_ns += ns(stepped, rendered) / MEASURED_FRAMES;
            served.compare_ns += ns(rendered, compared) / MEASURED_FRAMES;
            served.encode_ns += ns(compared, end) / MEASURED_FRAMES;
        }
        last = now;
        if (frame < SETTLING_FRAMES - 1) continue;
        auto whole = every_cell.publish(pixels, stride, view.size.width, view.size.height, "");
        if (frame >= SETTLING_FRAMES) {
            served.served_ns += took / MEASURED_FRAMES;
            for (const Box& area : pictures.repainted())
                served.repainted_pixels += double(area.width) * area.height / MEASURED_FRAMES;
            if (keep) {
                served.pictures.push_back(whole);
                served.changed.push_back(whole == last_whole ? std::vector<Box>{}
                                                             : panel::changed_since(*whole, last_whole->number));
                for (const Box& cells : served.changed.back())
                    for (int32_t y = cells.y; y < cells.y + cells.height; ++y)
                        for (int32_t x = cells.x; x < cells.x + cells.width; ++x)
                            served.changed_pixels += double(*whole->at(x, y) != *last_whole->at(x, y)) / MEASURED_FRAMES;
            }
        } else if (keep) {
            served.pictures.push_back(whole);
            served.changed.emplace_back();
        }
        last_whole = whole;
    }
    return served;
}

// One pass of the floor over the frames kept: the picture of each frame
// made (outside the time) from the last one and its changed cells, then
// compared and encoded where those cells are.
double floor_pass(const ServedFlight& flight) {
    const panel::LiveFrame& first = *flight.pictures.front();
    const size_t width = size_t(first.width);
    std::vector<uint32_t> picture(width * size_t(first.height));
    for (int32_t y = 0; y < first.height; ++y)
        for (int32_t x = 0; x < first.width; ++x) picture[size_t(y) * width + size_t(x)] = *first.at(x, y);
    panel::LiveStream stream;
    auto last = stream.publish(picture, first.width, first.height, "");
    double total = 0;
    for (size_t k = 1; k < flight.pictures.size(); ++k) {
        const panel::LiveFrame& now = *flight.pictures[k];
        for (const Box& cells : flight.changed[k])
            for (int32_t y = cells.y; y < cells.y + cells.height; ++y)
                for (int32_t x = cells.x; x < cells.x + cells.width; ++x) picture[size_t(y) * width + size_t(x)] = *now.at(x, y);
        const auto start = bench::Clock::now();
        auto frame = stream.publish(picture.data(), width, first.width, first.height, "", &flight.changed[k]);
        if (frame != last) benchmark::DoNotOptimize(frame->message_since(last->number));
        total += std::chrono::duration<double, std::nano>(bench::Clock::now() - start).count();
        last = frame;
    }
    return total / double(flight.pictures.size() - 1);
}

void BM_ServedFrame(benchmark::State& run) {
    for (auto _ : run) {
        ServedFlight kept = serve_flight(true);
        double served = kept.served_ns, floor = floor_pass(kept);
        for (int pass = 1; pass < PASSES; ++pass) {
            served = std::min(served, serve_flight(false).served_ns);
            floor = std::min(floor, floor_pass(kept));
        }
        run.counters["served_ms"] = served / 1e6;
        run.counters["floor_ms"] = floor / 1e6;
        run.counters["ratio"] = served / floor;
        run.counters["step_ms"] = kept.step_ns / 1e6;
        run.counters["render_ms"] = kept.render_ns / 1e6;
        run.counters["compare_ms"] = kept.compare_ns / 1e6;
        run.counters["encode_ms"] = kept.encode_ns / 1e6;
        run.counters["changed_pixels"] = kept.changed_pixels;
        run.counters["repainted_pixels"] = kept.repainted_pixels;
    }
}
BENCHMARK(BM_ServedFrame)->Name("live/served frame, flying Brussels, against its floor")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
