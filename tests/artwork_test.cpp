// The pictures the build drew for each module are the ones its records name:
// every bitmap an element shows (an icon's frames, a moving image's or a
// sprite's mask included) is there, none is left over, and the background
// has the size of the gauge the manifest gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "manifest/module_manifest.h"
#include "standin/render.h"
#include "tests/support/test_paths.h"

// Test names print a module by its name.
static void PrintTo(const ModuleInfo& module, std::ostream* out) { *out << module.name; }

namespace {

// The bitmap numbers an element draws with.
std::set<int32_t> bitmaps_of(const standin::ElementView& element) {
    const ElementHeader& e = *element.record;
    switch (element.kind()) {
    case ELEMENT_STRING: return {};
    case ELEMENT_ICON: {
        std::set<int32_t> frames;
        for (uint32_t k = 0; k < reinterpret_cast<const IconElement*>(&e)->frame_count; ++k)
            frames.insert(e.bitmap + int32_t(k));
        return frames;
    }
    case ELEMENT_MOVING_IMAGE:
    case ELEMENT_SPRITE: return {e.bitmap, e.bitmap + 1};
    default: return {e.bitmap};
    }
}

// The ids of the <id>.bmp files in a directory.
std::set<int32_t> drawn_ids(const std::string& directory) {
    std::set<int32_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".bmp") ids.insert(std::stoi(entry.path().stem().string()));
    return ids;
}

class Artwork : public testing::TestWithParam<ModuleInfo> {};

TEST_P(Artwork, IsWhatTheRecordsName) {
    const ModuleInfo& info = GetParam();
    const std::string source = std::string(GAUGE_SOURCE_DIR) + "/gauges/" + info.group + "/" + info.name + ".cpp";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << info.name << " is not built yet";
    sim::State simulation;
    standin::Module gauge(module_path(info.name), simulation);
    const std::string directory = standin::artwork_directory(module_path(info.name), info.name);
    standin::Bitmaps pictures;
    ASSERT_TRUE(pictures.load_directory(directory)) << directory;

    std::set<int32_t> named;
    for (const standin::ElementView& element : gauge.elements()) {
        std::set<int32_t> ids = bitmaps_of(element);
        named.insert(ids.begin(), ids.end());
        for (int32_t id : ids) EXPECT_NE(pictures.decoded(id), nullptr) << "no picture " << id;
    }
    EXPECT_EQ(drawn_ids(directory), named) << "pictures no record names";

    const DecodedBitmap* background = pictures.decoded(gauge.elements()[0].record->bitmap);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, info.width);
    EXPECT_EQ(background->height, info.height);
}

INSTANTIATE_TEST_SUITE_P(Modules, Artwork, testing::ValuesIn(module_manifest),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
