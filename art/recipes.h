// One recipe per module: its bitmaps and how each is drawn.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "art/quantise.h"
#include "art/toolbox.h"
#include "framework/bitmap_spec.h"

namespace art {

// One bitmap of a module: number, size and depth, what draws it on a
// transparent canvas of its size, and how its pixels are finished.
struct Picture {
    BitmapSpec bitmap;
    void (*draw)(Canvas& canvas);
    Finish finish;
};

// Dials blend their edges into the panel; needles into the dark face they
// turn over.
inline constexpr Finish ON_PANEL{{40, 40, 42}, false};
inline constexpr Finish ON_FACE{FACE, false};

// The yellow "L" (engine 1) and white "R" (engine 2) needles of the round gauges.
void draw_left_needle(Canvas& canvas);
void draw_right_needle(Canvas& canvas);

struct ModuleRecipe {
    const char* module;
    std::span<const Picture> pictures;
};

// Every module that has pictures.
std::span<const ModuleRecipe* const> module_recipes();

const ModuleRecipe* find_recipe(std::string_view module);

// The picture as the bytes of its BMP file.
std::vector<uint8_t> bmp_file(const Picture& picture);

// The recipes of the modules, one source file each.
extern const ModuleRecipe eng_rpm_recipe;
extern const ModuleRecipe prop_rpm_recipe;
extern const ModuleRecipe torque_recipe;
extern const ModuleRecipe boost_recipe;
extern const ModuleRecipe cht_wt_recipe;
extern const ModuleRecipe oil_recipe;
extern const ModuleRecipe egt_suc_recipe;
extern const ModuleRecipe g_meter_recipe;
extern const ModuleRecipe amps_volts_recipe;

} // namespace art
