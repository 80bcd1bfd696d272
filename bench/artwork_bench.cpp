// Drawing the artwork: every picture of each module's recipe, drawn,
// quantised and encoded as its BMP file.
#include <benchmark/benchmark.h>

#include <string>

#include "art/recipes.h"

namespace {

int register_artwork() {
    for (const art::ModuleRecipe& recipe : art::module_recipes()) {
        benchmark::RegisterBenchmark((std::string("artwork/") + recipe.module->name).c_str(),
                                     [&recipe](benchmark::State& run) {
                                         if (!art::load_fonts().empty()) run.SkipWithError("no fonts");
                                         for (auto _ : run)
                                             for (const art::Picture& picture : recipe.pictures)
                                                 benchmark::DoNotOptimize(art::bmp_file(picture));
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = register_artwork();

} // namespace
