// One recipe per module: its bitmaps and how each is drawn. A recipe is
// art/recipes/<Name>.cpp for a row of the manifest, which defines
// pictures_of<module_id::<Name>>(); the build lists every recipe there is,
// nothing else registers one.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "art/quantise.h"
#include "art/toolbox.h"
#include "host/bitmap_resource.h"
#include "manifest/module_manifest.h"

namespace art {

// How much of its bitmap a picture covers: most pictures fill a good part
// of it; a pointer or a small bar in a large texture only a little; a blank
// frame nothing at all.
enum class Coverage { wide, sparse, blank };

// One bitmap of a module: number, size and depth, what draws it on a
// transparent canvas of its size, how its pixels are finished, and how much
// of the bitmap it covers.
struct Picture {
    BitmapResource bitmap;
    void (*draw)(Canvas& canvas);
    Finish finish;
    Coverage coverage = Coverage::wide;
};

// Dials blend their edges into the panel; needles into the dark face they
// turn over.
inline constexpr Finish ON_PANEL{{40, 40, 42}, false};
inline constexpr Finish ON_FACE{FACE, false};
// The flight display's pictures blend into its black screen; its masks into
// the tapes behind their index pointers.
inline constexpr Finish ON_DISPLAY{SCREEN_BLACK, false};
inline constexpr Finish DISPLAY_MASK{TAPE_BLUE, true};

// The bitmap of the given number among a module's bitmaps. Not a constant
// expression for a number the list lacks, so a recipe naming one fails to build.
constexpr BitmapResource bitmap(std::span<const BitmapResource> bitmaps, int32_t id) {
    for (const BitmapResource& b : bitmaps)
        if (b.id == id) return b;
    throw "no bitmap of that number";
}

// A module's pictures: defined by its recipe, for its row of the manifest.
template <module_id::ModuleId module> std::span<const Picture> pictures_of();

struct ModuleRecipe {
    const ModuleInfo* module;
    std::span<const Picture> pictures;
};

// Every module that has a recipe, in the manifest's order.
std::span<const ModuleRecipe> module_recipes();

const ModuleRecipe* find_recipe(std::string_view module);

// The picture as the bytes of its BMP file.
std::vector<uint8_t> bmp_file(const Picture& picture);

} // namespace art
