// The dials and needles of the round gauges, read back from their bitmaps.
// Each scale of a dial (one on the single-scale gauges, two about one pivot
// on the others) is a row: a white mark wherever a needle shows a marked
// value, its tip on the white part, whichever way the scale turns; dark face
// between marks; coloured bands and red lines where they belong. Each dial
// shows red nowhere but on its scales' red areas. Each needle is a row: its
// tip in the bitmap's last column, in its colour.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "art/recipes.h"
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
#include "tests/support/pixels.h"

namespace art {
namespace {

using namespace pixels;
using round_gauge::NeedleScale;

// A white mark over a coloured band, its edges tinted by the band.
bool is_white_over_band(Rgb c) { return c.r > 200 && c.g > 120; }

DecodedBitmap picture_of(const char* module, int32_t id) {
    const ModuleRecipe* recipe = find_recipe(module);
    if (recipe != nullptr)
        for (const Picture& picture : recipe->pictures)
            if (picture.bitmap.id == id) return decode_bmp(bmp_file(picture)).value();
    ADD_FAILURE() << "no picture " << id << " in " << module;
    return {};
}

// The module's name without the common prefix, for test names.
std::string short_name(const char* module) { return std::string(module).substr(sizeof("Tarvek_") - 1); }

// A coloured area of a scale from one value to another across two radii; a
// single line where from == to. Bands lie under the white marks, a line over them.
struct ColouredArea {
    double from, to;
    double inner_radius, outer_radius;
    bool (*colour)(Rgb);
};

// A scale of a dial as its gauge describes it, and the needle that shows it.
struct ScaleCase {
    const char* name;
    const ModuleInfo* module;
    BitmapResource dial;
    Point pivot;
    const NeedleScale* scale;
    int32_t tip_distance; // from the needle's pivot pixel to its tip pixel

    const char* module_name() const { return module->name; }
    // The scale's arcs and limit lines, each in the colour of its zone.
    std::vector<ColouredArea> colours() const {
        std::vector<ColouredArea> areas;
        const round_gauge::ScaleRings& rings = scale->rings;
        for (const round_gauge::ScaleBand& band : scale->bands)
            areas.push_back({band.from, band.to, double(rings.band_inner), double(rings.outer),
                             band.zone == round_gauge::Zone::warning ? is_red : is_yellow});
        for (const round_gauge::RedLine& line : scale->red_lines)
            areas.push_back({line.value, line.value, double(rings.band_inner), double(line.outer_radius), is_red});
        return areas;
    }
};

void PrintTo(const ScaleCase& scale, std::ostream* out) { *out << scale.name; }

using round_gauge::LR_NEEDLE_PIVOT;
constexpr int32_t LR_TIP = round_gauge::LR_NEEDLE_TIP_DISTANCE;

// Every scale of every round dial; the scales of one dial are adjacent rows.
//   name            module                dial                     pivot                         scale                  tip
const ScaleCase SCALES[] = {
    {"EngRPM",       &eng_rpm::MODULE,     eng_rpm::BITMAPS[0],     eng_rpm::NEEDLE_POSITION,     &eng_rpm::RPM,         LR_TIP},
    {"PropRPM",      &prop_rpm::MODULE,    prop_rpm::BITMAPS[0],    prop_rpm::NEEDLE_POSITION,    &prop_rpm::RPM,        LR_TIP},
    {"Torque",       &torque::MODULE,      torque::BITMAPS[0],      torque::NEEDLE_POSITION,      &torque::TORQUE,       LR_TIP},
    {"Boost",        &boost::MODULE,       boost::BITMAPS[0],       boost::NEEDLE_POSITION,       &boost::BOOST,         LR_TIP},
    {"Gmeter",       &g_meter::MODULE,     g_meter::BITMAPS[0],     g_meter::NEEDLE_POSITION,     &g_meter::G,           g_meter::NEEDLE_TIP_DISTANCE},
    {"CHT",          &cht_wt::MODULE,      cht_wt::BITMAPS[0],      cht_wt::NEEDLE_POSITION,      &cht_wt::CHT,          LR_TIP},
    {"Coolant",      &cht_wt::MODULE,      cht_wt::BITMAPS[0],      cht_wt::NEEDLE_POSITION,      &cht_wt::COOLANT,      LR_TIP},
    {"OilPressure",  &oil::MODULE,         oil::BITMAPS[0],         oil::NEEDLE_POSITION,         &oil::PRESSURE,        LR_TIP},
    {"OilTemp",      &oil::MODULE,         oil::BITMAPS[0],         oil::NEEDLE_POSITION,         &oil::TEMPERATURE,     LR_TIP},
    {"Manifold",     &egt_suc::MODULE,     egt_suc::BITMAPS[0],     egt_suc::NEEDLE_POSITION,     &egt_suc::MANIFOLD,    LR_TIP},
    {"Exhaust",      &egt_suc::MODULE,     egt_suc::BITMAPS[0],     egt_suc::NEEDLE_POSITION,     &egt_suc::EXHAUST,     LR_TIP},
    {"Load",         &amps_volts::MODULE,  amps_volts::BITMAPS[0],  amps_volts::NEEDLE_POSITION,  &amps_volts::LOAD,     LR_TIP},
    {"Voltage",      &amps_volts::MODULE,  amps_volts::BITMAPS[0],  amps_volts::NEEDLE_POSITION,  &amps_volts::VOLTAGE,  amps_volts::VOLTAGE_NEEDLE_TIP_DISTANCE},
};

// Whether a value is a whole number of steps from 0.
bool on_step(double value, double step) {
    double steps = value / step;
    return std::fabs(steps - std::round(steps)) < 1e-9;
}

double angle_of(const ScaleCase& s, double value) {
    return needle_geometry::angle_of(s.scale->table, s.pivot.x, s.pivot.y, value);
}

// The dial's pixel at a radius along the direction a needle shows the value in.
Rgb along(const DecodedBitmap& dial, const ScaleCase& s, double value, double radius) {
    double a = angle_of(s, value);
    int32_t x = static_cast<int32_t>(std::floor(s.pivot.x + 0.5 + radius * std::cos(a)));
    int32_t y = static_cast<int32_t>(std::floor(s.pivot.y + 0.5 + radius * std::sin(a)));
    return pixels::at(dial, x, y);
}

class DialScale : public testing::TestWithParam<ScaleCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }

    void SetUp() override { dial_ = picture_of(GetParam().module_name(), GetParam().dial.id); }

    Rgb along(double value, double radius) const { return art::along(dial_, GetParam(), value, radius); }

    bool is_major(double value) const {
        const NeedleScale& s = *GetParam().scale;
        return value <= s.major_top && on_step(value - s.bottom, s.major_step);
    }

    // Where the white of the mark at a value ends: under a coloured line, or at its outer end.
    double white_end(double value) const {
        for (const ColouredArea& area : GetParam().colours())
            if (area.from == area.to && area.from == value) return area.inner_radius;
        return GetParam().scale->rings.outer;
    }

    // The colour test of the band ring at a value between marks: dark outside every band.
    bool (*band_colour(double value) const)(Rgb) {
        for (const ColouredArea& area : GetParam().colours())
            if (area.from < value && value < area.to) return area.colour;
        return is_dark;
    }

    DecodedBitmap dial_;
};

// At every minor step from the bottom to the top (both ends among them) a
// white mark under the needle tip, white along its whole length (a major mark
// from its own inner radius) and ending at its outer radius. Half-way to the next mark the face is dark at
// the tip, and the band ring holds the band's colour or the dark face.
TEST_P(DialScale, MarksSitWhereTheNeedlesPoint) {
    const ScaleCase& c = GetParam();
    const NeedleScale& s = *c.scale;
    const round_gauge::ScaleRings& rings = s.rings;
    ASSERT_EQ(dial_.bits_per_pixel, c.dial.bits_per_pixel);
    ASSERT_EQ(dial_.width, c.dial.width);
    ASSERT_EQ(dial_.height, c.dial.height);
    ASSERT_TRUE(on_step(s.top - s.bottom, s.minor_step) && is_major(s.bottom) && is_major(s.major_top))
        << "marks at both ends of the scale and majors from its bottom";
    const double band_middle = (rings.band_inner + rings.outer) / 2.0;
    const int steps = static_cast<int>(std::lround((s.top - s.bottom) / s.minor_step));
    for (int i = 0; i <= steps; ++i) {
        double value = s.bottom + i * s.minor_step;
        SCOPED_TRACE(testing::Message() << "value " << value);
        Rgb tip = along(value, c.tip_distance);
        EXPECT_TRUE(is_white(tip)) << "tip " << int{tip.r} << ", " << int{tip.g} << ", " << int{tip.b};
        int32_t inner = is_major(value) ? rings.major_inner : rings.minor_inner;
        for (int32_t r = inner + 1; r < white_end(value); ++r) {
            Rgb p = along(value, r);
            EXPECT_TRUE(is_white(p) || (r > rings.band_inner && is_white_over_band(p)))
                << "radius " << r << ": " << int{p.r} << ", " << int{p.g} << ", " << int{p.b};
        }
        if (white_end(value) == rings.outer) {
            Rgb beyond = along(value, rings.outer + 3);
            EXPECT_TRUE(is_dark(beyond)) << "beyond the mark's outer end: " << int{beyond.r} << ", " << int{beyond.g}
                                         << ", " << int{beyond.b};
        }
        if (i == steps) continue;
        double between = value + s.minor_step / 2;
        EXPECT_TRUE(is_dark(along(between, c.tip_distance))) << "half-way to the next mark";
        EXPECT_TRUE(band_colour(between)(along(between, band_middle))) << "band ring half-way to the next mark";
    }
}

// A line shows its colour at its value, a band just inside its start (between two marks).
TEST_P(DialScale, ColouredAreasShowTheirColour) {
    const ScaleCase& s = GetParam();
    for (const ColouredArea& area : s.colours()) {
        double inside = area.from == area.to ? area.from : area.from + s.scale->minor_step / 2;
        Rgb c = along(inside, (area.inner_radius + area.outer_radius) / 2);
        EXPECT_TRUE(area.colour(c)) << "coloured area " << area.from << " to " << area.to << ": " << int{c.r}
                                    << ", " << int{c.g} << ", " << int{c.b};
    }
}

INSTANTIATE_TEST_SUITE_P(Dials, DialScale, testing::ValuesIn(SCALES),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// The dials, one per module, in the order of SCALES.
std::vector<const char*> dial_modules() {
    std::vector<const char*> modules;
    for (const ScaleCase& s : SCALES)
        if (modules.empty() || std::string(modules.back()) != s.module_name()) modules.push_back(s.module_name());
    return modules;
}

// Whether a pixel lies on one of the red areas of the dial's scales, give or
// take the antialiased edge; each area runs from its `from` towards its `to`
// the way its scale turns.
bool in_red_area(const char* module, int32_t x, int32_t y) {
    constexpr double EDGE = 4.5; // pixels: half a red line and its blended rim
    for (const ScaleCase& s : SCALES) {
        if (std::string(s.module_name()) != module) continue;
        double dx = x - s.pivot.x, dy = y - s.pivot.y;
        double radius = std::hypot(dx, dy);
        double a = needle_geometry::point_angle(0.0, 0.0, dx, dy);
        double bottom = s.scale->bottom;
        bool rises_clockwise =
            needle_geometry::clockwise_turn(angle_of(s, bottom), angle_of(s, bottom + s.scale->minor_step)) <
            std::numbers::pi;
        for (const ColouredArea& area : s.colours()) {
            if (area.colour != is_red) continue;
            if (radius < area.inner_radius - 1.5 || radius > area.outer_radius + 1.5) continue;
            double start = angle_of(s, rises_clockwise ? area.from : area.to) - EDGE / radius;
            double end = angle_of(s, rises_clockwise ? area.to : area.from) + EDGE / radius;
            if (needle_geometry::clockwise_turn(start, a) <= needle_geometry::clockwise_turn(start, end)) return true;
        }
    }
    return false;
}

class DialFace : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }
};

// No red shows on a dial but on its scales' red areas.
TEST_P(DialFace, ShowsRedOnlyOnItsRedAreas) {
    const char* module = GetParam();
    const ScaleCase* first = nullptr;
    for (const ScaleCase& s : SCALES)
        if (first == nullptr && std::string(s.module_name()) == module) first = &s;
    ASSERT_NE(first, nullptr);
    DecodedBitmap dial = picture_of(module, first->dial.id);
    ASSERT_FALSE(dial.pixels.empty());
    int stray = 0;
    for (int32_t y = 0; y < dial.height; ++y)
        for (int32_t x = 0; x < dial.width; ++x)
            if (is_red(dial.pixels[y * dial.width + x]) && !in_red_area(module, x, y) && ++stray <= 5)
                ADD_FAILURE() << "stray red at " << x << ", " << y;
    EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Dials, DialFace, testing::ValuesIn(dial_modules()),
                         [](const testing::TestParamInfo<const char*>& info) { return short_name(info.param); });

struct NeedleCase {
    const char* name;
    const char* module;
    int32_t id;
    Point pivot;
    int32_t tip_distance;
    bool (*body)(Rgb);
};

void PrintTo(const NeedleCase& needle, std::ostream* out) { *out << needle.name; }

//   name             module                    bitmap                           pivot                              tip                                       body
const NeedleCase NEEDLES[] = {
    {"EngRPM_L",       eng_rpm::MODULE.name,     eng_rpm::LEFT_NEEDLE,            LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"EngRPM_R",       eng_rpm::MODULE.name,     eng_rpm::RIGHT_NEEDLE,           LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"PropRPM_L",      prop_rpm::MODULE.name,    prop_rpm::LEFT_NEEDLE,           LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"PropRPM_R",      prop_rpm::MODULE.name,    prop_rpm::RIGHT_NEEDLE,          LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Torque_L",       torque::MODULE.name,      torque::LEFT_NEEDLE,             LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"Torque_R",       torque::MODULE.name,      torque::RIGHT_NEEDLE,            LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Boost_L",        boost::MODULE.name,       boost::LEFT_NEEDLE,              LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"Boost_R",        boost::MODULE.name,       boost::RIGHT_NEEDLE,             LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Gmeter",         g_meter::MODULE.name,     g_meter::NEEDLE,                 g_meter::NEEDLE_PIVOT,             g_meter::NEEDLE_TIP_DISTANCE,             is_white},
    {"Coolant_L",      cht_wt::MODULE.name,      cht_wt::LEFT_COOLANT_NEEDLE,     LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"Coolant_R",      cht_wt::MODULE.name,      cht_wt::RIGHT_COOLANT_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"CHT_L",          cht_wt::MODULE.name,      cht_wt::LEFT_CHT_NEEDLE,         LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"CHT_R",          cht_wt::MODULE.name,      cht_wt::RIGHT_CHT_NEEDLE,        LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"OilTemp_L",      oil::MODULE.name,         oil::LEFT_TEMPERATURE_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"OilTemp_R",      oil::MODULE.name,         oil::RIGHT_TEMPERATURE_NEEDLE,   LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"OilPressure_L",  oil::MODULE.name,         oil::LEFT_PRESSURE_NEEDLE,       LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"OilPressure_R",  oil::MODULE.name,         oil::RIGHT_PRESSURE_NEEDLE,      LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Exhaust_L",      egt_suc::MODULE.name,     egt_suc::LEFT_EXHAUST_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"Exhaust_R",      egt_suc::MODULE.name,     egt_suc::RIGHT_EXHAUST_NEEDLE,   LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Manifold_L",     egt_suc::MODULE.name,     egt_suc::LEFT_MANIFOLD_NEEDLE,   LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"Manifold_R",     egt_suc::MODULE.name,     egt_suc::RIGHT_MANIFOLD_NEEDLE,  LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Load_L",         amps_volts::MODULE.name,  amps_volts::LEFT_LOAD_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_yellow},
    {"Load_R",         amps_volts::MODULE.name,  amps_volts::RIGHT_LOAD_NEEDLE,   LR_NEEDLE_PIVOT,                   LR_TIP,                                   is_white},
    {"Voltage",        amps_volts::MODULE.name,  amps_volts::VOLTAGE_NEEDLE,      amps_volts::VOLTAGE_NEEDLE_PIVOT,  amps_volts::VOLTAGE_NEEDLE_TIP_DISTANCE,  is_white},
};

class Needle : public testing::TestWithParam<NeedleCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }
};

// The needle's outer part lies along its pivot's row in its body colour out
// to the tip pixel, which is the bitmap's last column; nothing else of that
// column shows.
TEST_P(Needle, ReachesFromPivotToTipInItsColour) {
    const NeedleCase& c = GetParam();
    DecodedBitmap needle = picture_of(c.module, c.id);
    ASSERT_FALSE(needle.pixels.empty());
    auto at = [&](int32_t x, int32_t y) { return needle.pixels[y * needle.width + x]; };
    int32_t tip_x = c.pivot.x + c.tip_distance;
    ASSERT_EQ(tip_x, needle.width - 1);
    for (int32_t x = tip_x - 40; x <= tip_x; x += 4) EXPECT_TRUE(c.body(at(x, c.pivot.y))) << "x " << x;
    EXPECT_NE(at(c.pivot.x, c.pivot.y), TRANSPARENT);
    for (int32_t y = 0; y < needle.height; ++y) {
        if (std::abs(y - c.pivot.y) > 1) {
            EXPECT_EQ(at(tip_x, y), TRANSPARENT) << "tip column, row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Needles, Needle, testing::ValuesIn(NEEDLES),
                         [](const testing::TestParamInfo<NeedleCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace art
