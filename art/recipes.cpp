/*
 * Gathers the recipes into one table and renders single pictures to file bytes. The list is
 * included twice, first to declare each pictures_of specialisation and then to fill the table from
 * them.
 */
#include "art/recipes.h"

#include "drawing/bmp.h"

namespace art {

// The recipes the build found, one GAUGE_RECIPE(Name) line each.
#define GAUGE_RECIPE(name) template <> std::span<const Picture> pictures_of<module_id::name>();
#include "art/recipe_list.inc"
#undef GAUGE_RECIPE

std::span<const ModuleRecipe> module_recipes() {
    static const ModuleRecipe all[] = {
#define GAUGE_RECIPE(name) {&module_manifest[module_id::name], pictures_of<module_id::name>()},
#include "art/recipe_list.inc"
#undef GAUGE_RECIPE
    };
    // The table is static, so this span and the pointers find_recipe() returns stay valid after
    // the call.
    return all;
}

const ModuleRecipe* find_recipe(std::string_view module) {
    for (const ModuleRecipe& recipe : module_recipes())
        if (module == recipe.module->name) return &recipe;
    return nullptr;
}

// Drawn, finished to the bitmap's depth and encoded.
std::vector<uint8_t> bmp_file(const Picture& picture) {
    Canvas canvas(picture.bitmap.width, picture.bitmap.height);
    picture.draw(canvas);
    if (picture.bitmap.bits_per_pixel == 24) return encode_bmp(to_rgb(canvas, picture.finish));
    // Any depth other than 24 is encoded as 8-bit.
    return encode_bmp(to_indexed(canvas, picture.finish));
}

} // namespace art
