#include "art/recipes.h"

namespace art {

void draw_left_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE1_YELLOW, "L")); }
void draw_right_needle(Canvas& canvas) { draw_needle(canvas, lr_needle(ENGINE2_WHITE, "R")); }

std::span<const ModuleRecipe* const> module_recipes() {
    static constexpr const ModuleRecipe* all[] = {
        &eng_rpm_recipe, &prop_rpm_recipe, &torque_recipe,  &boost_recipe,      &cht_wt_recipe,
        &oil_recipe,     &egt_suc_recipe,  &g_meter_recipe, &amps_volts_recipe,
    };
    return all;
}

const ModuleRecipe* find_recipe(std::string_view module) {
    for (const ModuleRecipe* recipe : module_recipes())
        if (module == recipe->module) return recipe;
    return nullptr;
}

// Drawn, finished to the bitmap's depth and encoded.
std::vector<uint8_t> bmp_file(const Picture& picture) {
    Canvas canvas(picture.bitmap.width, picture.bitmap.height);
    picture.draw(canvas);
    if (picture.bitmap.bits_per_pixel == 24) return encode_bmp(to_rgb(canvas, picture.finish));
    return encode_bmp(to_indexed(canvas, picture.finish));
}

} // namespace art
