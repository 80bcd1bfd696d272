// How the live page's tiles are encoded, decided by measurement: the
// rectangles of cells changed from one frame to the next while the Brussels
// recording flies its first minutes (the attitude, the tapes and the engines'
// needles moving), stacked in one picture and encoded each way. Per frame:
// the bytes (bytes_per_frame) and the encoding's time. The panel's picture
// and what changed are made once, before the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#if GAUGE_BENCH_JPEG
#include <cstdio>
#include <jpeglib.h>
#endif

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

std::vector<Changes> flying_changes() {
    sim::State state{64};
    sim::Simulation flight(state, {.replay = std::string(GAUGE_SOURCE_DIR) + "/sim/flights/calibration_brussels_ils.json.gz",
                                   .replay_start = 60.0});
    standin::Panel panel(standin::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                         {{GAUGE_MODULE_DIR}, ".so"});
    panel.set_frame_hook([&](double seconds) { flight.advance(seconds); });
    const standin::PanelView view = panel.view();
    standin::PanelPictures pictures(panel);
    standin::LiveStream stream;
    std::vector<Changes> changes;
    std::shared_ptr<const standin::LiveFrame> before;
    for (int frame = 0; frame < 120; ++frame) {
        panel.run_frame();
        standin::Surface picture = pictures.render(view, false);
        cairo_surface_t* surface = picture.get();
        auto now = stream.publish(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                                  size_t(cairo_image_surface_get_stride(surface)) / 4, view.size.width,
                                  view.size.height, "", before ? &pictures.repainted() : nullptr);
        if (before && now != before && frame >= 30) {
            const std::vector<Box> tiles = standin::changed_since(*now, before->number);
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

} // namespace
