// gauge-art MODULE OUTDIR [--png]: writes MODULE's bitmaps as OUTDIR/<id>.bmp
// and the resource lines that embed them as OUTDIR/bitmaps.rc. With --png it
// also writes each finished bitmap as OUTDIR/<id>.png, to be looked at.
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "drawing/bmp.h"
#include "art/recipes.h"

namespace {

// Returns the exit status 1, so that a caller can report and give up in one statement.
int fail(const std::string& what) {
    std::fprintf(stderr, "gauge-art: %s\n", what.c_str());
    return 1;
}

// A decoded bitmap as a PNG, transparent black left black.
bool write_png(const std::string& path, const DecodedBitmap& bitmap) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the stride, so rows are found by byte offset and only then indexed as 32-bit
    // pixels.
    int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const Rgb& c = bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x];
            reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
                uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
        }
    // The pixels were written behind cairo's back, so it has to be told before it reads the
    // surface again.
    cairo_surface_mark_dirty(surface);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Draws and writes every picture of the recipe and its bitmaps.rc.
int write_pictures(const art::ModuleRecipe& recipe, const std::string& outdir, bool png) {
    // The resource lines gather in memory and are written after the last picture, so a failure on
    // the way leaves bitmaps.rc unwritten, while the bitmaps already done stay.
    std::string rc = "// Pictures of " + std::string(recipe.module->name) + ", written by gauge-art.\n";
    for (const art::Picture& picture : recipe.pictures) {
        std::string path = outdir + "/" + std::to_string(picture.bitmap.id) + ".bmp";
        std::vector<uint8_t> bytes = art::bmp_file(picture);
        if (!write_file(path, bytes)) return fail("cannot write " + path + ": " + std::strerror(errno));
        // The path is OUTDIR as given, so a relative one stays relative: id 101 in "out" gives 101
        // BITMAP "out/101.bmp".
        rc += std::to_string(picture.bitmap.id) + " BITMAP \"" + path + "\"\n";
        std::string png_path = outdir + "/" + std::to_string(picture.bitmap.id) + ".png";
        // Decodes the encoded bytes rather than using the canvas, so the PNG shows the bitmap
        // after its colours were reduced and its transparent pixels blackened.
        if (png && !write_png(png_path, decode_bmp(bytes).value())) return fail("cannot write " + png_path);
    }
    if (!write_file(outdir + "/bitmaps.rc", std::vector<uint8_t>(rc.begin(), rc.end())))
        return fail("cannot write " + outdir + "/bitmaps.rc: " + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // True only for exactly three arguments with the flag last; any other count except two, or
    // another third word, ends in the usage message.
    bool png = argc == 4 && std::strcmp(argv[3], "--png") == 0;
    if (argc != 3 && !png) return fail("usage: gauge-art MODULE OUTDIR [--png]");
    const std::string module = argv[1];
    const std::string outdir = argv[2];

    const art::ModuleRecipe* recipe = art::find_recipe(module);
    if (recipe == nullptr) return fail("no pictures for module '" + module + "'");

    // A directory that already exists is fine. mkdir() makes just the last component, so the
    // parents must exist.
    if (mkdir(outdir.c_str(), 0777) != 0 && errno != EEXIST)
        return fail("cannot create " + outdir + ": " + std::strerror(errno));

    // An empty string means the fonts loaded; otherwise it is the message to print. The status is
    // kept in a variable so that release_fonts() runs on both paths.
    std::string missing = art::load_fonts();
    int status = missing.empty() ? write_pictures(*recipe, outdir, png) : fail(missing);
    art::release_fonts();
    return status;
}
