// The legends of the round dials lie where no needle ever goes: each needle's
// own picture is swept over its whole scale, from bottom to top, about the
// dial's pivot as the host turns it, and no legend's ink may come within two
// pixels of what it covers, nor of the dial's marks, numbers and bezel. A dial that fails is written beside the test
// (the needles' sweep in red over it) to be looked at; LEGENDS_PICTURES=1
// writes every dial so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "art/dial.h"
#include "drawing/needle_geometry.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"
#include "gauges/engine/Tarvek_Boost.h"
#include "gauges/engine/Tarvek_CHTWT.h"
#include "gauges/engine/Tarvek_EGTSUC.h"
#include "gauges/engine/Tarvek_EngRPM.h"
#include "gauges/engine/Tarvek_Gmeter.h"
#include "gauges/engine/Tarvek_PropRPM.h"
#include "gauges/engine/Tarvek_Torque.h"
#include "gauges/engine/Tarvek_oil.h"

namespace art {
namespace {

using round_gauge::LR_NEEDLE_PIVOT;
using round_gauge::NeedleScale;

// A needle picture and the scale it turns over.
struct Sweep {
    const NeedleScale* scale;
    int32_t needle;
    Point needle_pivot;
};

struct LegendCase {
    const char* name;
    const Dial& (*dial)();
    const ModuleInfo* module;
    std::vector<Sweep> sweeps;
};

void PrintTo(const LegendCase& c, std::ostream* out) { *out << c.name; }

// The yellow L needle stands for its pair: both have one outline.
const LegendCase DIALS[] = {
    {"EngRPM", dial_of<module_id::Tarvek_EngRPM>, &eng_rpm::MODULE, {{&eng_rpm::RPM, eng_rpm::LEFT_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"PropRPM", dial_of<module_id::Tarvek_PropRPM>, &prop_rpm::MODULE, {{&prop_rpm::RPM, prop_rpm::LEFT_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"Torque", dial_of<module_id::Tarvek_Torque>, &torque::MODULE, {{&torque::TORQUE, torque::LEFT_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"Boost", dial_of<module_id::Tarvek_Boost>, &boost::MODULE, {{&boost::BOOST, boost::LEFT_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"Gmeter", dial_of<module_id::Tarvek_Gmeter>, &g_meter::MODULE, {{&g_meter::G, g_meter::NEEDLE, g_meter::NEEDLE_PIVOT}}},
    {"CHTWT", dial_of<module_id::Tarvek_CHTWT>, &cht_wt::MODULE,
     {{&cht_wt::CHT, cht_wt::LEFT_CHT_NEEDLE, LR_NEEDLE_PIVOT},
      {&cht_wt::COOLANT, cht_wt::LEFT_COOLANT_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"oil", dial_of<module_id::Tarvek_oil>, &oil::MODULE,
     {{&oil::PRESSURE, oil::LEFT_PRESSURE_NEEDLE, LR_NEEDLE_PIVOT},
      {&oil::TEMPERATURE, oil::LEFT_TEMPERATURE_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"EGTSUC", dial_of<module_id::Tarvek_EGTSUC>, &egt_suc::MODULE,
     {{&egt_suc::MANIFOLD, egt_suc::LEFT_MANIFOLD_NEEDLE, LR_NEEDLE_PIVOT},
      {&egt_suc::EXHAUST, egt_suc::LEFT_EXHAUST_NEEDLE, LR_NEEDLE_PIVOT}}},
    {"AmpsVolts", dial_of<module_id::Tarvek_AmpsVolts>, &amps_volts::MODULE,
     {{&amps_volts::LOAD, amps_volts::LEFT_LOAD_NEEDLE, LR_NEEDLE_PIVOT},
      {&amps_volts::VOLTAGE, amps_volts::VOLTAGE_NEEDLE, amps_volts::VOLTAGE_NEEDLE_PIVOT}}},
};

DecodedBitmap picture_of(const ModuleInfo& module, int32_t id) {
    const ModuleRecipe* recipe = find_recipe(module.name);
    if (recipe != nullptr)
        for (const Picture& picture : recipe->pictures)
            if (picture.bitmap.id == id) return decode_bmp(bmp_file(picture)).value();
    ADD_FAILURE() << "no picture " << id << " in " << module.name;
    return {};
}

// A picture as a Cairo surface, each pixel's colour made an ARGB word.
template <class Argb> cairo_surface_t* surface_of(const DecodedBitmap& bitmap, Argb argb) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x)
            reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface))[x] =
                argb(bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x]);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The picture's drawn pixels opaque red, the transparent black clear.
cairo_surface_t* opaque_parts(const DecodedBitmap& bitmap) {
    return surface_of(bitmap, [](Rgb c) { return c == Rgb{0, 0, 0} ? 0u : 0xFFE02020u; });
}

// The dial's own bitmap: the first picture of the module.
int32_t dial_id(const LegendCase& c) { return find_recipe(c.module->name)->pictures[0].bitmap.id; }

uint8_t alpha(const Canvas& canvas, int32_t x, int32_t y) { return uint8_t(canvas.argb(x, y) >> 24); }

class DialLegends : public testing::TestWithParam<LegendCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }
};

TEST_P(DialLegends, LieWhereNoNeedleGoes) {
    const LegendCase& c = GetParam();
    const Dial& dial = c.dial();
    ASSERT_FALSE(dial.legends.empty());
    const int32_t width = c.module->width, height = c.module->height;

    // Every needle over its whole scale, in small steps (its tip moves less
    // than a pixel from one to the next), turned as the host turns it.
    Canvas swept(width, height);
    for (const Sweep& sweep : c.sweeps) {
        cairo_surface_t* needle = opaque_parts(picture_of(*c.module, sweep.needle));
        constexpr int STEPS = 1000;
        for (int i = 0; i <= STEPS; ++i) {
            double value = sweep.scale->bottom + (sweep.scale->top - sweep.scale->bottom) * i / STEPS;
            double angle = needle_geometry::angle_of(sweep.scale->table, dial.pivot.x, dial.pivot.y, value);
            cairo_t* cr = swept.cr();
            cairo_save(cr);
            cairo_translate(cr, dial.pivot.x + 0.5, dial.pivot.y + 0.5);
            cairo_rotate(cr, angle);
            cairo_set_source_surface(cr, needle, -(sweep.needle_pivot.x + 0.5), -(sweep.needle_pivot.y + 0.5));
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(needle);
    }
    Canvas legends(width, height);
    for (const Legend& legend : dial.legends) draw_legend(legends, dial.pivot, legend);
    // The same dial without its legends: bezel, face, bands, marks, numbers.
    Canvas bare(width, height);
    draw_dial(bare, {dial.pivot, dial.scales, {}});

    // Within two pixels of each legend pixel: no needle, and nothing drawn
    // on the face but the face itself.
    constexpr int CLEARANCE = 2;
    int touching = 0, crowding = 0;
    for (int32_t y = CLEARANCE; y < height - CLEARANCE; ++y)
        for (int32_t x = CLEARANCE; x < width - CLEARANCE; ++x) {
            if (alpha(legends, x, y) < 64) continue;
            bool covered = false, crowded = false;
            for (int dy = -CLEARANCE; dy <= CLEARANCE; ++dy)
                for (int dx = -CLEARANCE; dx <= CLEARANCE; ++dx) {
                    covered |= alpha(swept, x + dx, y + dy) >= 64;
                    uint32_t p = bare.argb(x + dx, y + dy);
                    crowded |= ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) >= 3 * 90;
                }
            touching += covered;
            crowding += crowded;
        }
    EXPECT_EQ(crowding, 0) << "pixels of legend next to a mark, a number, a band or the bezel";
    if (touching > 0 || getenv("LEGENDS_PICTURES")) {
        // The dial with the needles' sweep over it in translucent red.
        cairo_surface_t* picture = surface_of(picture_of(*c.module, dial_id(c)), [](Rgb p) {
            return 0xFF000000u | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
        });
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_surface(cr, swept.surface(), 0, 0);
        cairo_paint_with_alpha(cr, 0.45);
        cairo_destroy(cr);
        std::string path = testing::TempDir() + "legends-" + c.name + ".png";
        cairo_surface_write_to_png(picture, path.c_str());
        cairo_surface_destroy(picture);
        if (touching > 0) ADD_FAILURE() << touching << " pixels of legend lie under a needle somewhere on its scale; see " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Dials, DialLegends, testing::ValuesIn(DIALS),
                         [](const testing::TestParamInfo<LegendCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace art
