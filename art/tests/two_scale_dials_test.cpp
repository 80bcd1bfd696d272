// The dials of the round gauges with two scales about one pivot (CHT and
// coolant, oil, EGT and manifold, load and volts), read back from their
// bitmaps scale by scale: a white mark wherever a needle shows a marked value,
// its tip on the white part, whichever way the scale turns; dark face between
// marks; coloured bands and red lines where they belong and nowhere else on
// the band ring; and needles whose tips reach their scale's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "art/recipes.h"
#include "gauges/engine/Tarvek_AmpsVolts.h"
#include "gauges/engine/Tarvek_CHTWT.h"
#include "gauges/engine/Tarvek_EGTSUC.h"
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

// A coloured band of the scale from one value to another across two radii;
// a single line where from == to, drawn over the white mark beneath it.
struct ColouredArea {
    double from, to;
    double inner_radius, outer_radius;
    bool (*colour)(Rgb);
};

struct MarkRadii {
    int32_t major_inner, minor_inner, outer;
};

struct ScaleCase {
    const char* name;
    const char* module;
    BitmapSpec dial;
    std::span<const NonlinearityEntry> table;
    Point pivot;
    double top, major_step, major_top, minor_step; // marks from 0; majors up to major_top
    MarkRadii radii;
    int32_t tip_distance; // from the needle's pivot pixel to its tip pixel
    std::span<const ColouredArea> colours;
};

void PrintTo(const ScaleCase& scale, std::ostream* out) { *out << scale.name; }

using namespace round_gauge;

constexpr MarkRadii LR_RADII{MAJOR_MARK_INNER_RADIUS, MINOR_MARK_INNER_RADIUS, MARK_OUTER_RADIUS};
constexpr MarkRadii VOLTAGE_RADII{amps_volts::VOLTAGE_MAJOR_MARK_INNER_RADIUS, amps_volts::VOLTAGE_MINOR_MARK_INNER_RADIUS,
                                  amps_volts::VOLTAGE_MARK_OUTER_RADIUS};
constexpr int32_t LR_TIP = LR_NEEDLE_TIP_DISTANCE;
constexpr double LINE_OUTER = FACE_RADIUS - 3;

constexpr ColouredArea CHT_COLOURS[] = {
    {cht_wt::CHT_RED_ARC_FROM, cht_wt::CHT_RED_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_red},
};
constexpr ColouredArea COOLANT_COLOURS[] = {
    {cht_wt::COOLANT_RED_ARC_FROM, cht_wt::COOLANT_RED_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_red},
};
constexpr ColouredArea PRESSURE_COLOURS[] = {
    {0.0,                             oil::PRESSURE_LOW_RED_TO,    BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_red},
    {oil::PRESSURE_LOW_RED_TO,        oil::PRESSURE_LOW_YELLOW_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_yellow},
    {oil::PRESSURE_HIGH_YELLOW_FROM,  oil::PRESSURE_HIGH_RED_FROM, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_yellow},
    {oil::PRESSURE_HIGH_RED_FROM,     oil::PRESSURE_TOP,           BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_red},
};
constexpr ColouredArea TEMPERATURE_COLOURS[] = {
    {oil::TEMPERATURE_YELLOW_ARC_FROM, oil::TEMPERATURE_YELLOW_ARC_TO, BAND_INNER_RADIUS, MARK_OUTER_RADIUS, is_yellow},
    {oil::TEMPERATURE_RED_MARK,        oil::TEMPERATURE_RED_MARK,      BAND_INNER_RADIUS, LINE_OUTER,        is_red},
};
constexpr ColouredArea EXHAUST_COLOURS[] = {
    {egt_suc::EXHAUST_RED_MARK, egt_suc::EXHAUST_RED_MARK, BAND_INNER_RADIUS, LINE_OUTER, is_red},
};

using namespace cht_wt;
using namespace oil;
using namespace egt_suc;
using namespace amps_volts;

//  name              module              dial                   table              pivot                     top               major step                   major top             minor step                   radii          tip                          colours
const ScaleCase SCALES[] = {
    {"CHT",         "Tarvek_CHTWT",     cht_wt::BITMAPS[0],     CHT_SCALE,         cht_wt::NEEDLE_POSITION,  CHT_TOP,          CHT_MAJOR_MARK_STEP,         CHT_TOP,              CHT_MINOR_MARK_STEP,         LR_RADII,      LR_TIP,                      CHT_COLOURS},
    {"Coolant",     "Tarvek_CHTWT",     cht_wt::BITMAPS[0],     COOLANT_SCALE,     cht_wt::NEEDLE_POSITION,  COOLANT_TOP,      COOLANT_MAJOR_MARK_STEP,     COOLANT_TOP,          COOLANT_MINOR_MARK_STEP,     LR_RADII,      LR_TIP,                      COOLANT_COLOURS},
    {"OilPressure", "Tarvek_oil",       oil::BITMAPS[0],        PRESSURE_SCALE,    oil::NEEDLE_POSITION,     PRESSURE_TOP,     PRESSURE_MAJOR_MARK_STEP,    PRESSURE_TOP,         PRESSURE_MINOR_MARK_STEP,    LR_RADII,      LR_TIP,                      PRESSURE_COLOURS},
    {"OilTemp",     "Tarvek_oil",       oil::BITMAPS[0],        TEMPERATURE_SCALE, oil::NEEDLE_POSITION,     TEMPERATURE_TOP,  TEMPERATURE_MAJOR_MARK_STEP, TEMPERATURE_TOP,      TEMPERATURE_MINOR_MARK_STEP, LR_RADII,      LR_TIP,                      TEMPERATURE_COLOURS},
    {"Manifold",    "Tarvek_EGTSUC",    egt_suc::BITMAPS[0],    MANIFOLD_SCALE,    egt_suc::NEEDLE_POSITION, MANIFOLD_TOP,     MANIFOLD_MAJOR_MARK_STEP,    MANIFOLD_TOP,         MANIFOLD_MINOR_MARK_STEP,    LR_RADII,      LR_TIP,                      {}},
    {"Exhaust",     "Tarvek_EGTSUC",    egt_suc::BITMAPS[0],    EXHAUST_SCALE,     egt_suc::NEEDLE_POSITION, EXHAUST_TOP,      EXHAUST_MAJOR_MARK_STEP,     EXHAUST_MAJOR_MARK_TOP, EXHAUST_MINOR_MARK_STEP,   LR_RADII,      LR_TIP,                      EXHAUST_COLOURS},
    {"Load",        "Tarvek_AmpsVolts", amps_volts::BITMAPS[0], LOAD_SCALE,        amps_volts::NEEDLE_POSITION, LOAD_TOP,       LOAD_MAJOR_MARK_STEP,        LOAD_TOP,             LOAD_MINOR_MARK_STEP,        LR_RADII,      LR_TIP,                      {}},
    {"Voltage",     "Tarvek_AmpsVolts", amps_volts::BITMAPS[0], VOLTAGE_SCALE,     amps_volts::NEEDLE_POSITION, VOLTAGE_TOP,    VOLTAGE_MAJOR_MARK_STEP,     VOLTAGE_TOP,          VOLTAGE_MINOR_MARK_STEP,     VOLTAGE_RADII, VOLTAGE_NEEDLE_TIP_DISTANCE, {}},
};

// Whether a value is a whole number of steps from 0.
bool on_step(double value, double step) {
    double steps = value / step;
    return std::fabs(steps - std::round(steps)) < 1e-9;
}

class TwoScaleDial : public testing::TestWithParam<ScaleCase> {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(load_fonts(), ""); }

    void SetUp() override { dial_ = picture_of(GetParam().module, GetParam().dial.id); }

    // The dial's pixel at a radius along the direction a needle shows the value in.
    Rgb along(double value, double radius) const {
        const ScaleCase& s = GetParam();
        double a = needle_geometry::angle_of(s.table, s.pivot.x, s.pivot.y, value);
        int32_t x = static_cast<int32_t>(std::floor(s.pivot.x + 0.5 + radius * std::cos(a)));
        int32_t y = static_cast<int32_t>(std::floor(s.pivot.y + 0.5 + radius * std::sin(a)));
        return dial_.pixels[y * dial_.width + x];
    }

    bool is_major(double value) const {
        const ScaleCase& s = GetParam();
        return value <= s.major_top && on_step(value, s.major_step);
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

// At every minor step from 0 to the top (both ends among them) a white mark
// under the needle tip; a major mark white along its whole length. Half-way
// to the next mark the face is dark at the tip, and the band ring holds the
// band's colour or the dark face. Each coloured area shows its colour.
TEST_P(TwoScaleDial, MarksSitWhereTheNeedlesPoint) {
    const ScaleCase& s = GetParam();
    ASSERT_EQ(dial_.bits_per_pixel, s.dial.bits_per_pixel);
    ASSERT_EQ(dial_.width, s.dial.width);
    ASSERT_TRUE(on_step(s.top, s.minor_step) && is_major(0.0) && is_major(s.major_top))
        << "marks at both ends of the scale and majors from 0";
    const double band_middle = (BAND_INNER_RADIUS + MARK_OUTER_RADIUS) / 2.0;
    const int steps = static_cast<int>(std::lround(s.top / s.minor_step));
    for (int i = 0; i <= steps; ++i) {
        double value = i * s.minor_step;
        SCOPED_TRACE(testing::Message() << "value " << value);
        Rgb tip = along(value, s.tip_distance);
        EXPECT_TRUE(is_white(tip)) << "tip " << int{tip.r} << ", " << int{tip.g} << ", " << int{tip.b};
        if (is_major(value))
            for (int32_t r = s.radii.major_inner + 1; r < white_end(value) - 1; ++r) {
                Rgb c = along(value, r);
                EXPECT_TRUE(is_white(c) || (r > BAND_INNER_RADIUS && is_white_over_band(c)))
                    << "radius " << r << ": " << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
            }
        if (i == steps) continue;
        double between = value + s.minor_step / 2;
        EXPECT_TRUE(is_dark(along(between, s.tip_distance))) << "half-way to the next mark";
        EXPECT_TRUE(band_colour(between)(along(between, band_middle))) << "band ring half-way to the next mark";
    }
    for (const ColouredArea& area : s.colours) {
        double inside = area.from == area.to ? area.from : area.from + s.minor_step / 2;
        EXPECT_TRUE(area.colour(along(inside, (area.inner_radius + area.outer_radius) / 2)))
            << "coloured area " << area.from << " to " << area.to;
    }
}

INSTANTIATE_TEST_SUITE_P(TwoScale, TwoScaleDial, testing::ValuesIn(SCALES),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

struct NeedleCase {
    const char* module;
    int32_t id;
    Point pivot;
    int32_t tip_distance;
    bool (*body)(Rgb);
};

const NeedleCase NEEDLES[] = {
    {"Tarvek_CHTWT",     LEFT_COOLANT_NEEDLE,      LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_CHTWT",     RIGHT_COOLANT_NEEDLE,     LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_CHTWT",     LEFT_CHT_NEEDLE,          LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_CHTWT",     RIGHT_CHT_NEEDLE,         LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_oil",       LEFT_TEMPERATURE_NEEDLE,  LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_oil",       RIGHT_TEMPERATURE_NEEDLE, LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_oil",       LEFT_PRESSURE_NEEDLE,     LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_oil",       RIGHT_PRESSURE_NEEDLE,    LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_EGTSUC",    LEFT_EXHAUST_NEEDLE,      LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_EGTSUC",    RIGHT_EXHAUST_NEEDLE,     LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_EGTSUC",    LEFT_MANIFOLD_NEEDLE,     LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_EGTSUC",    RIGHT_MANIFOLD_NEEDLE,    LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_AmpsVolts", LEFT_LOAD_NEEDLE,         LR_NEEDLE_PIVOT,      LR_TIP,                      is_yellow},
    {"Tarvek_AmpsVolts", RIGHT_LOAD_NEEDLE,        LR_NEEDLE_PIVOT,      LR_TIP,                      is_white},
    {"Tarvek_AmpsVolts", VOLTAGE_NEEDLE,           VOLTAGE_NEEDLE_PIVOT, VOLTAGE_NEEDLE_TIP_DISTANCE, is_white},
};

// The needle's outer part lies along its pivot's row in its body colour out
// to the tip pixel, which is the bitmap's last column; nothing else of that
// column shows.
TEST(TwoScaleNeedles, ReachFromPivotToTipInTheirColour) {
    ASSERT_EQ(load_fonts(), "");
    for (const NeedleCase& c : NEEDLES) {
        SCOPED_TRACE(testing::Message() << c.module << " " << c.id);
        DecodedBitmap needle = picture_of(c.module, c.id);
        ASSERT_FALSE(needle.pixels.empty());
        auto at = [&](int32_t x, int32_t y) { return needle.pixels[y * needle.width + x]; };
        int32_t tip_x = c.pivot.x + c.tip_distance;
        EXPECT_EQ(tip_x, needle.width - 1);
        for (int32_t x = tip_x - 40; x <= tip_x; x += 4) EXPECT_TRUE(c.body(at(x, c.pivot.y))) << "x " << x;
        EXPECT_NE(at(c.pivot.x, c.pivot.y), TRANSPARENT);
        for (int32_t y = 0; y < needle.height; ++y) {
            if (std::abs(y - c.pivot.y) > 1) EXPECT_EQ(at(tip_x, y), TRANSPARENT) << "tip column, row " << y;
        }
    }
}

} // namespace
} // namespace art
