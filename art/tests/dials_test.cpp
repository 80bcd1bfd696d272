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
#include "gauges/engine/Tarvek_AmpsVolts.h"
#include "gauges/engine/Tarvek_Boost.h"
#include "gauges/engine/Tarvek_CHTWT.h"
#include "gauges/engine/Tarvek_EGTSUC.h"
#include "gauges/engine/Tarvek_EngRPM.h"
#include "gauges/engine/Tarvek_Gmeter.h"
#include "gauges/engine/Tarvek_PropRPM.h"
#include "gauges/engine/Tarvek_Torque.h"
#include "gauges/engine/Tarvek_oil.h"
#include "standin/needle_angle.h"

namespace art {
namespace {

bool is_yellow(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 100; }
bool is_white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool is_red(Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }
bool is_dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90 && c != TRANSPARENT; }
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

// A scale's marks run from their inner radius out to `outer`; its band ring
// (coloured or dark face) lies between band_inner and band_outer.
struct MarkRadii {
    int32_t major_inner, minor_inner, outer, band_inner, band_outer;
};

struct ScaleCase {
    const char* name;
    const char* module;
    BitmapSpec dial;
    std::span<const NonlinearityEntry> table;
    Point pivot;
    double bottom, top, major_step, major_top, minor_step; // majors from bottom up to major_top
    MarkRadii radii;
    int32_t tip_distance; // from the needle's pivot pixel to its tip pixel
    std::span<const ColouredArea> colours;
};

void PrintTo(const ScaleCase& scale, std::ostream* out) { *out << scale.name; }

using namespace round_gauge;

constexpr MarkRadii LR_RADII{MAJOR_MARK_INNER_RADIUS, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS,
                             BAND_INNER_RADIUS, MARK_OUTER_RADIUS};
constexpr MarkRadii G_RADII{g_meter::MAJOR_MARK_INNER_RADIUS, g_meter::MINOR_MARK_INNER_RADIUS,
                            g_meter::MARK_OUTER_RADIUS, g_meter::BAND_INNER_RADIUS, g_meter::MARK_OUTER_RADIUS};
// The voltage marks form an inner ring; the band ring outside it stays round_gauge's.
constexpr MarkRadii VOLTAGE_RADII{amps_volts::VOLTAGE_MAJOR_MARK_INNER_RADIUS,
                                  amps_volts::VOLTAGE_MINOR_MARK_INNER_RADIUS, amps_volts::VOLTAGE_MARK_OUTER_RADIUS,
                                  BAND_INNER_RADIUS, MARK_OUTER_RADIUS};
constexpr int32_t LR_TIP = LR_NEEDLE_TIP_DISTANCE;

//                                     from                             to                               inner radius              outer radius                colour
constexpr ColouredArea ENG_RPM_COLOURS[] = {
    {eng_rpm::RED_ARC_FROM,             eng_rpm::RED_ARC_TO,             BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_red},
};
constexpr ColouredArea PROP_RPM_COLOURS[] = {
    {prop_rpm::RED_ARC_FROM,            prop_rpm::RED_ARC_TO,            BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_red},
};
constexpr ColouredArea TORQUE_COLOURS[] = {
    {torque::RED_MARK,                  torque::RED_MARK,                BAND_INNER_RADIUS,          FACE_RADIUS - 2,            is_red},
};
constexpr ColouredArea G_COLOURS[] = {
    {g_meter::RED_ARC_ABOVE,            g_meter::SCALE_TOP,              g_meter::BAND_INNER_RADIUS, g_meter::MARK_OUTER_RADIUS, is_red},
    {g_meter::SCALE_BOTTOM,             g_meter::RED_ARC_BELOW,          g_meter::BAND_INNER_RADIUS, g_meter::MARK_OUTER_RADIUS, is_red},
};
constexpr ColouredArea CHT_COLOURS[] = {
    {cht_wt::CHT_RED_ARC_FROM,          cht_wt::CHT_RED_ARC_TO,          BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_red},
};
constexpr ColouredArea COOLANT_COLOURS[] = {
    {cht_wt::COOLANT_RED_ARC_FROM,      cht_wt::COOLANT_RED_ARC_TO,      BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_red},
};
constexpr ColouredArea PRESSURE_COLOURS[] = {
    {0.0,                               oil::PRESSURE_LOW_RED_TO,        BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_red},
    {oil::PRESSURE_LOW_RED_TO,          oil::PRESSURE_LOW_YELLOW_TO,     BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_yellow},
    {oil::PRESSURE_HIGH_YELLOW_FROM,    oil::PRESSURE_HIGH_RED_FROM,     BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_yellow},
    {oil::PRESSURE_HIGH_RED_FROM,       oil::PRESSURE_TOP,               BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_red},
};
constexpr ColouredArea TEMPERATURE_COLOURS[] = {
    {oil::TEMPERATURE_YELLOW_ARC_FROM,  oil::TEMPERATURE_YELLOW_ARC_TO,  BAND_INNER_RADIUS,          MARK_OUTER_RADIUS,          is_yellow},
    {oil::TEMPERATURE_RED_MARK,         oil::TEMPERATURE_RED_MARK,       BAND_INNER_RADIUS,          FACE_RADIUS - 3,            is_red},
};
constexpr ColouredArea EXHAUST_COLOURS[] = {
    {egt_suc::EXHAUST_RED_MARK,         egt_suc::EXHAUST_RED_MARK,       BAND_INNER_RADIUS,          FACE_RADIUS - 3,            is_red},
};

// Every scale of every round dial; the scales of one dial are adjacent rows.
//   name           module              dial                    table                      pivot                        bottom                 top                      major step                           major top                        minor step                           radii          tip                                      colours
const ScaleCase SCALES[] = {
    {"EngRPM",      "Tarvek_EngRPM",    eng_rpm::BITMAPS[0],    eng_rpm::SCALE,            eng_rpm::NEEDLE_POSITION,    0.0,                   eng_rpm::SCALE_TOP,      eng_rpm::MAJOR_MARK_STEP,            eng_rpm::SCALE_TOP,              eng_rpm::MINOR_MARK_STEP,            LR_RADII,      LR_TIP,                                  ENG_RPM_COLOURS},
    {"PropRPM",     "Tarvek_PropRPM",   prop_rpm::BITMAPS[0],   prop_rpm::SCALE,           prop_rpm::NEEDLE_POSITION,   0.0,                   prop_rpm::SCALE_TOP,     prop_rpm::MAJOR_MARK_STEP,           prop_rpm::SCALE_TOP,             prop_rpm::MINOR_MARK_STEP,           LR_RADII,      LR_TIP,                                  PROP_RPM_COLOURS},
    {"Torque",      "Tarvek_Torque",    torque::BITMAPS[0],     torque::SCALE,             torque::NEEDLE_POSITION,     0.0,                   torque::SCALE_TOP,       torque::MAJOR_MARK_STEP,             torque::SCALE_TOP,               torque::MINOR_MARK_STEP,             LR_RADII,      LR_TIP,                                  TORQUE_COLOURS},
    {"Boost",       "Tarvek_Boost",     boost::BITMAPS[0],      boost::SCALE,              boost::NEEDLE_POSITION,      0.0,                   boost::SCALE_TOP,        boost::MAJOR_MARK_STEP,              boost::SCALE_TOP,                boost::MINOR_MARK_STEP,              LR_RADII,      LR_TIP,                                  {}},
    {"Gmeter",      "Tarvek_Gmeter",    g_meter::BITMAPS[0],    g_meter::SCALE,            g_meter::NEEDLE_POSITION,    g_meter::SCALE_BOTTOM, g_meter::SCALE_TOP,      g_meter::MAJOR_MARK_STEP,            g_meter::SCALE_TOP,              g_meter::MINOR_MARK_STEP,            G_RADII,       g_meter::NEEDLE_TIP_DISTANCE,            G_COLOURS},
    {"CHT",         "Tarvek_CHTWT",     cht_wt::BITMAPS[0],     cht_wt::CHT_SCALE,         cht_wt::NEEDLE_POSITION,     0.0,                   cht_wt::CHT_TOP,         cht_wt::CHT_MAJOR_MARK_STEP,         cht_wt::CHT_TOP,                 cht_wt::CHT_MINOR_MARK_STEP,         LR_RADII,      LR_TIP,                                  CHT_COLOURS},
    {"Coolant",     "Tarvek_CHTWT",     cht_wt::BITMAPS[0],     cht_wt::COOLANT_SCALE,     cht_wt::NEEDLE_POSITION,     0.0,                   cht_wt::COOLANT_TOP,     cht_wt::COOLANT_MAJOR_MARK_STEP,     cht_wt::COOLANT_TOP,             cht_wt::COOLANT_MINOR_MARK_STEP,     LR_RADII,      LR_TIP,                                  COOLANT_COLOURS},
    {"OilPressure", "Tarvek_oil",       oil::BITMAPS[0],        oil::PRESSURE_SCALE,       oil::NEEDLE_POSITION,        0.0,                   oil::PRESSURE_TOP,       oil::PRESSURE_MAJOR_MARK_STEP,       oil::PRESSURE_TOP,               oil::PRESSURE_MINOR_MARK_STEP,       LR_RADII,      LR_TIP,                                  PRESSURE_COLOURS},
    {"OilTemp",     "Tarvek_oil",       oil::BITMAPS[0],        oil::TEMPERATURE_SCALE,    oil::NEEDLE_POSITION,        0.0,                   oil::TEMPERATURE_TOP,    oil::TEMPERATURE_MAJOR_MARK_STEP,    oil::TEMPERATURE_TOP,            oil::TEMPERATURE_MINOR_MARK_STEP,    LR_RADII,      LR_TIP,                                  TEMPERATURE_COLOURS},
    {"Manifold",    "Tarvek_EGTSUC",    egt_suc::BITMAPS[0],    egt_suc::MANIFOLD_SCALE,   egt_suc::NEEDLE_POSITION,    0.0,                   egt_suc::MANIFOLD_TOP,   egt_suc::MANIFOLD_MAJOR_MARK_STEP,   egt_suc::MANIFOLD_TOP,           egt_suc::MANIFOLD_MINOR_MARK_STEP,   LR_RADII,      LR_TIP,                                  {}},
    {"Exhaust",     "Tarvek_EGTSUC",    egt_suc::BITMAPS[0],    egt_suc::EXHAUST_SCALE,    egt_suc::NEEDLE_POSITION,    0.0,                   egt_suc::EXHAUST_TOP,    egt_suc::EXHAUST_MAJOR_MARK_STEP,    egt_suc::EXHAUST_MAJOR_MARK_TOP, egt_suc::EXHAUST_MINOR_MARK_STEP,    LR_RADII,      LR_TIP,                                  EXHAUST_COLOURS},
    {"Load",        "Tarvek_AmpsVolts", amps_volts::BITMAPS[0], amps_volts::LOAD_SCALE,    amps_volts::NEEDLE_POSITION, 0.0,                   amps_volts::LOAD_TOP,    amps_volts::LOAD_MAJOR_MARK_STEP,    amps_volts::LOAD_TOP,            amps_volts::LOAD_MINOR_MARK_STEP,    LR_RADII,      LR_TIP,                                  {}},
    {"Voltage",     "Tarvek_AmpsVolts", amps_volts::BITMAPS[0], amps_volts::VOLTAGE_SCALE, amps_volts::NEEDLE_POSITION, 0.0,                   amps_volts::VOLTAGE_TOP, amps_volts::VOLTAGE_MAJOR_MARK_STEP, amps_volts::VOLTAGE_TOP,         amps_volts::VOLTAGE_MINOR_MARK_STEP, VOLTAGE_RADII, amps_volts::VOLTAGE_NEEDLE_TIP_DISTANCE, {}},
};

// Whether a value is a whole number of steps from 0.
bool on_step(double value, double step) {
    double steps = value / step;
    return std::fabs(steps - std::round(steps)) < 1e-9;
}

double angle_of(const ScaleCase& s, double value) {
    return needle_geometry::angle_of(s.table, s.pivot.x, s.pivot.y, value);
}

// The dial's pixel at a radius along the direction a needle shows the value in.
Rgb along(const DecodedBitmap& dial, const ScaleCase& s, double value, double radius) {
    double a = angle_of(s, value);
    int32_t x = static_cast<int32_t>(std::floor(s.pivot.x + 0.5 + radius * std::cos(a)));
    int32_t y = static_cast<int32_t>(std::floor(s.pivot.y + 0.5 + radius * std::sin(a)));
    return dial.pixels[y * dial.width + x];
}

class DialScale : public testing::TestWithParam<ScaleCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }

    void SetUp() override { dial_ = picture_of(GetParam().module, GetParam().dial.id); }

    Rgb along(double value, double radius) const { return art::along(dial_, GetParam(), value, radius); }

    bool is_major(double value) const {
        const ScaleCase& s = GetParam();
        return value <= s.major_top && on_step(value - s.bottom, s.major_step);
    }

    // Where the white of the mark at a value ends: under a coloured line, or at its outer end.
    double white_end(double value) const {
        for (const ColouredArea& area : GetParam().colours)
            if (area.from == area.to && area.from == value) return area.inner_radius;
        return GetParam().radii.outer;
    }

    // The colour test of the band ring at a value between marks: dark outside every band.
    bool (*band_colour(double value) const)(Rgb) {
        for (const ColouredArea& area : GetParam().colours)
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
    const ScaleCase& s = GetParam();
    ASSERT_EQ(dial_.bits_per_pixel, s.dial.bits_per_pixel);
    ASSERT_EQ(dial_.width, s.dial.width);
    ASSERT_EQ(dial_.height, s.dial.height);
    ASSERT_TRUE(on_step(s.top - s.bottom, s.minor_step) && is_major(s.bottom) && is_major(s.major_top))
        << "marks at both ends of the scale and majors from its bottom";
    const double band_middle = (s.radii.band_inner + s.radii.band_outer) / 2.0;
    const int steps = static_cast<int>(std::lround((s.top - s.bottom) / s.minor_step));
    for (int i = 0; i <= steps; ++i) {
        double value = s.bottom + i * s.minor_step;
        SCOPED_TRACE(testing::Message() << "value " << value);
        Rgb tip = along(value, s.tip_distance);
        EXPECT_TRUE(is_white(tip)) << "tip " << int{tip.r} << ", " << int{tip.g} << ", " << int{tip.b};
        int32_t inner = is_major(value) ? s.radii.major_inner : s.radii.minor_inner;
        for (int32_t r = inner + 1; r < white_end(value); ++r) {
            Rgb c = along(value, r);
            EXPECT_TRUE(is_white(c) || (r > s.radii.band_inner && is_white_over_band(c)))
                << "radius " << r << ": " << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
        }
        if (white_end(value) == s.radii.outer) {
            Rgb beyond = along(value, s.radii.outer + 3);
            EXPECT_TRUE(is_dark(beyond)) << "beyond the mark's outer end: " << int{beyond.r} << ", " << int{beyond.g}
                                         << ", " << int{beyond.b};
        }
        if (i == steps) continue;
        double between = value + s.minor_step / 2;
        EXPECT_TRUE(is_dark(along(between, s.tip_distance))) << "half-way to the next mark";
        EXPECT_TRUE(band_colour(between)(along(between, band_middle))) << "band ring half-way to the next mark";
    }
}

// A line shows its colour at its value, a band just inside its start (between two marks).
TEST_P(DialScale, ColouredAreasShowTheirColour) {
    const ScaleCase& s = GetParam();
    for (const ColouredArea& area : s.colours) {
        double inside = area.from == area.to ? area.from : area.from + s.minor_step / 2;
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
        if (modules.empty() || std::string(modules.back()) != s.module) modules.push_back(s.module);
    return modules;
}

// Whether a pixel lies on one of the red areas of the dial's scales, give or
// take the antialiased edge; each area runs from its `from` towards its `to`
// the way its scale turns.
bool in_red_area(const char* module, int32_t x, int32_t y) {
    constexpr double EDGE = 4.5; // pixels: half a red line and its blended rim
    for (const ScaleCase& s : SCALES) {
        if (std::string(s.module) != module) continue;
        double dx = x - s.pivot.x, dy = y - s.pivot.y;
        double radius = std::hypot(dx, dy);
        double a = needle_geometry::point_angle(0.0, 0.0, dx, dy);
        bool rises_clockwise =
            needle_geometry::clockwise_turn(angle_of(s, s.bottom), angle_of(s, s.bottom + s.minor_step)) <
            std::numbers::pi;
        for (const ColouredArea& area : s.colours) {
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
        if (first == nullptr && std::string(s.module) == module) first = &s;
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

//  name                module              bitmap                            pivot                              tip                                      body
const NeedleCase NEEDLES[] = {
    {"EngRPM_L",          "Tarvek_EngRPM",    eng_rpm::LEFT_NEEDLE,             LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"EngRPM_R",          "Tarvek_EngRPM",    eng_rpm::RIGHT_NEEDLE,            LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"PropRPM_L",         "Tarvek_PropRPM",   prop_rpm::LEFT_NEEDLE,            LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"PropRPM_R",         "Tarvek_PropRPM",   prop_rpm::RIGHT_NEEDLE,           LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Torque_L",          "Tarvek_Torque",    torque::LEFT_NEEDLE,              LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"Torque_R",          "Tarvek_Torque",    torque::RIGHT_NEEDLE,             LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Boost_L",           "Tarvek_Boost",     boost::LEFT_NEEDLE,               LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"Boost_R",           "Tarvek_Boost",     boost::RIGHT_NEEDLE,              LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Gmeter",            "Tarvek_Gmeter",    g_meter::NEEDLE,                  g_meter::NEEDLE_PIVOT,             g_meter::NEEDLE_TIP_DISTANCE,            is_white},
    {"Coolant_L",         "Tarvek_CHTWT",     cht_wt::LEFT_COOLANT_NEEDLE,      LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"Coolant_R",         "Tarvek_CHTWT",     cht_wt::RIGHT_COOLANT_NEEDLE,     LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"CHT_L",             "Tarvek_CHTWT",     cht_wt::LEFT_CHT_NEEDLE,          LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"CHT_R",             "Tarvek_CHTWT",     cht_wt::RIGHT_CHT_NEEDLE,         LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"OilTemp_L",         "Tarvek_oil",       oil::LEFT_TEMPERATURE_NEEDLE,     LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"OilTemp_R",         "Tarvek_oil",       oil::RIGHT_TEMPERATURE_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"OilPressure_L",     "Tarvek_oil",       oil::LEFT_PRESSURE_NEEDLE,        LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"OilPressure_R",     "Tarvek_oil",       oil::RIGHT_PRESSURE_NEEDLE,       LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Exhaust_L",         "Tarvek_EGTSUC",    egt_suc::LEFT_EXHAUST_NEEDLE,     LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"Exhaust_R",         "Tarvek_EGTSUC",    egt_suc::RIGHT_EXHAUST_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Manifold_L",        "Tarvek_EGTSUC",    egt_suc::LEFT_MANIFOLD_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"Manifold_R",        "Tarvek_EGTSUC",    egt_suc::RIGHT_MANIFOLD_NEEDLE,   LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Load_L",            "Tarvek_AmpsVolts", amps_volts::LEFT_LOAD_NEEDLE,     LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_yellow},
    {"Load_R",            "Tarvek_AmpsVolts", amps_volts::RIGHT_LOAD_NEEDLE,    LR_NEEDLE_PIVOT,                   LR_TIP,                                  is_white},
    {"Voltage",           "Tarvek_AmpsVolts", amps_volts::VOLTAGE_NEEDLE,       amps_volts::VOLTAGE_NEEDLE_PIVOT,  amps_volts::VOLTAGE_NEEDLE_TIP_DISTANCE, is_white},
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
