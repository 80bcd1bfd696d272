// gauge-art MODULE OUTDIR: writes MODULE's bitmaps as OUTDIR/<id>.bmp and the
// resource lines that embed them as OUTDIR/bitmaps.rc.
//
// The pictures are placeholders for now: each has its resource's number,
// size and depth, a grey ground and a light frame.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <sys/stat.h>

#include "art/bmp.h"
#include "framework/bitmap_spec.h"
#include "gauges/engine/Tarvek_EngRPM.h"

namespace {

struct Recipe {
    const char* module;
    std::span<const BitmapSpec> bitmaps;
};

constexpr Recipe recipes[] = {
    {"Tarvek_EngRPM", eng_rpm::BITMAPS},
};

constexpr Rgb GROUND{64, 64, 64};
constexpr Rgb FRAME{200, 200, 200};

bool is_frame(const BitmapSpec& bitmap, int32_t x, int32_t y) {
    return x == 0 || y == 0 || x == bitmap.width - 1 || y == bitmap.height - 1;
}

std::vector<uint8_t> placeholder(const BitmapSpec& bitmap) {
    if (bitmap.bits_per_pixel == 24) {
        RgbImage image{bitmap.width, bitmap.height, {}};
        image.pixels.resize(static_cast<size_t>(bitmap.width) * bitmap.height, GROUND);
        for (int32_t y = 0; y < bitmap.height; ++y)
            for (int32_t x = 0; x < bitmap.width; ++x)
                if (is_frame(bitmap, x, y)) image.pixels[static_cast<size_t>(y) * bitmap.width + x] = FRAME;
        return encode_bmp(image);
    }
    IndexedImage image;
    image.width = bitmap.width;
    image.height = bitmap.height;
    image.palette[1] = GROUND;
    image.palette[2] = FRAME;
    image.pixels.resize(static_cast<size_t>(bitmap.width) * bitmap.height, 1);
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x)
            if (is_frame(bitmap, x, y)) image.pixels[static_cast<size_t>(y) * bitmap.width + x] = 2;
    return encode_bmp(image);
}

int fail(const std::string& what) {
    std::fprintf(stderr, "gauge-art: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: gauge-art MODULE OUTDIR");
    const std::string module = argv[1];
    const std::string outdir = argv[2];

    const Recipe* recipe = nullptr;
    for (const Recipe& r : recipes)
        if (module == r.module) recipe = &r;
    if (recipe == nullptr) return fail("no pictures for module '" + module + "'");

    if (mkdir(outdir.c_str(), 0777) != 0 && errno != EEXIST)
        return fail("cannot create " + outdir + ": " + std::strerror(errno));

    std::string rc = "// Pictures of " + module + ", written by gauge-art.\n";
    for (const BitmapSpec& bitmap : recipe->bitmaps) {
        std::string file = std::to_string(bitmap.id) + ".bmp";
        if (!write_file(outdir + "/" + file, placeholder(bitmap)))
            return fail("cannot write " + outdir + "/" + file + ": " + std::strerror(errno));
        rc += std::to_string(bitmap.id) + " BITMAP \"" + outdir + "/" + file + "\"\n";
    }
    if (!write_file(outdir + "/bitmaps.rc", std::vector<uint8_t>(rc.begin(), rc.end())))
        return fail("cannot write " + outdir + "/bitmaps.rc: " + std::strerror(errno));
    return 0;
}
