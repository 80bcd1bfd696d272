// The composed panel, read back by pixels: every gauge drawn in its box in
// its window (the test gauge's four coloured quarters land where its box puts
// them, the engine gauge's dial stays inside its own), scaled smoothly rather
// than in blocks, darker by night, and drawn again only when it changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "drawing/bmp.h"
#include "host/tokens.h"
#include "panel/panel_render.h"
#include "sim/simulation.h"
#include "standin/element_bounds.h"
#include "tests/fixtures/fixture_art.h"
#include "tests/support/pixels.h"
#include "tests/support/sound_library.h"
#include "tests/support/test_paths.h"

namespace {

using namespace fixture_art;
using panel::Panel;
using panel::PanelPictures;
using panel::PanelView;
using standin::Surface;

// A picture's pixels, as words.
std::vector<uint32_t> words_of(const Surface& picture) {
    cairo_surface_t* surface = picture.get();
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    std::vector<uint32_t> words(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&words[size_t(y) * size_t(width)],
                    cairo_image_surface_get_data(surface) + size_t(y) * size_t(cairo_image_surface_get_stride(surface)),
                    size_t(width) * 4);
    return words;
}

// The test panel (tests/fixtures/panels/test_panel.cfg): the engines' window
// (171 x 169, bottom left) and the test gauge's window (300 x 300, bottom
// right, the gauge at (40, 30) twice its size): the test gauge's window
// begins at x 171, the engines' 131 pixels down.
class PanelDrawing : public WithSoundLibrary {
protected:
    PanelDrawing()
        : panel(panel::read_panel_config(test_panel_path()), simulation,
                {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"}),
          pictures(panel) {
        simulation.set_variable(token::electrical_power, 1.0);
        panel.run_frame();
    }

    Surface draw(bool night = false) { return pictures.render(panel.view(), night); }

    sim::State simulation;
    Panel panel;
    PanelPictures pictures;
};

TEST_F(PanelDrawing, EveryGaugeLiesInItsBoxInItsWindow) {
    EXPECT_TRUE(pictures.messages().empty());
    Surface picture = draw();
    ASSERT_EQ(cairo_image_surface_get_width(picture.get()), 471);
    ASSERT_EQ(cairo_image_surface_get_height(picture.get()), 300);
    auto at = [&](int x, int y) { return pixels::at(picture.get(), x, y); };
    const Rgb window = at(171 + 5, 5);

    // The test gauge's quarters, a few pixels in from their corners, and
    // nothing of it beyond its box.
    struct Sample {
        int x, y;
        Rgb colour;
    } samples[] = {
        {171 + 40 + 3, 30 + 3, TOP_LEFT},        {171 + 40 + 96, 30 + 126, TOP_LEFT},
        {171 + 40 + 104, 30 + 3, TOP_RIGHT},     {171 + 40 + 196, 30 + 126, TOP_RIGHT},
        {171 + 40 + 3, 30 + 134, BOTTOM_LEFT},   {171 + 40 + 96, 30 + 256, BOTTOM_LEFT},
        {171 + 40 + 104, 30 + 134, BOTTOM_RIGHT}, {171 + 40 + 196, 30 + 256, BOTTOM_RIGHT},
        {171 + 39, 30 + 50, window},             {171 + 240, 30 + 50, window},
        {171 + 100, 29, window},                 {171 + 100, 30 + 260, window},
    };
    for (const Sample& s : samples) {
        Rgb c = at(s.x, s.y);
        EXPECT_TRUE(pixels::close(c, s.colour, 12))
            << "(" << s.x << ", " << s.y << "): " << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
    }
    EXPECT_FALSE(pixels::close(window, pixels::at(picture.get(), 5, 5), 6)) << "the screen above the engines' window";

    // The engine gauge's drawn pixels fill its box, half the dial's size, and
    // stay inside it.
    int left = 471, right = -1, top = 300, bottom = -1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 171; ++x)
            if (y >= 131 && !pixels::close(at(x, y), window, 6)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_TRUE(left >= 0 && right <= 170 && top >= 131 && bottom <= 299);
    EXPECT_GE(right - left, 160) << "the bezel spans the box";
    EXPECT_GE(bottom - top, 160);
    EXPECT_TRUE(pixels::is_dark(at(88 - 20, 131 + 84))) << "the dial's face left of its pivot";
}

// Across the edge between two quarters, scaled up three times, the pixels
// pass through colours between the two (a smoothing filter), not in one step.
TEST(PanelScaling, IsSmoothNotBlocky) {
    InstalledSoundLibrary sound;
    for (const char* box : {"0, 0, 300, 390", "0, 0, 43, 56"}) {
        SCOPED_TRACE(box);
        sim::State simulation;
        Panel panel(panel::parse_panel_config(std::string("[Window Titles]\nWindow00=W\n[Window00]\n"
                                                            "gauge00=Fixture_AllKinds, ") + box + "\n"),
                    simulation, {{GAUGE_FIXTURE_DIR}, ".so"});
        PanelPictures pictures(panel);
        panel.run_frame();
        Surface picture = pictures.render(panel.view(), false);
        const Box& b = panel.windows()[0].gauges[0].box;
        const int edge = b.width / 2, row = b.height / 4;
        int between = 0;
        for (int x = edge - 3; x <= edge + 3; ++x) {
            Rgb c = pixels::at(picture.get(), x, row);
            between += !pixels::close(c, TOP_LEFT, 30) && !pixels::close(c, TOP_RIGHT, 30);
        }
        EXPECT_GE(between, 1);
        EXPECT_TRUE(pixels::close(pixels::at(picture.get(), edge - 4, row), TOP_LEFT, 30));
        EXPECT_TRUE(pixels::close(pixels::at(picture.get(), edge + 4, row), TOP_RIGHT, 30));
    }
}

// At night the panel's own surfaces and the gauges' faces go dark, a white
// marking stays readable and a lit colour stays as it is, in the composed
// and scaled picture as in each gauge's own.
TEST_F(PanelDrawing, NightDarkensWhatIsNotLitAndKeepsWhatGivesLight) {
    enum Shows { dark, readable, as_by_day };
    const struct {
        const char* what;
        Point at;
        Shows shows;
    } rows[] = {
        {"the screen",                      {5, 5},           dark},
        {"the test window's surface",       {171 + 5, 5},     dark},
        {"the engine gauge's face",         {85, 200},        dark},
        {"the test gauge's white quarter",  {171 + 209, 250}, readable},
        {"the test gauge's red quarter",    {171 + 60, 60},   as_by_day},
    };
    Surface day = draw(), night = draw(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Rgb d = pixels::at(day.get(), row.at.x, row.at.y), n = pixels::at(night.get(), row.at.x, row.at.y);
        const int by_day = d.r + d.g + d.b, at_night = n.r + n.g + n.b;
        switch (row.shows) {
        case dark: EXPECT_LT(at_night, by_day / 2); break;
        case readable:
            EXPECT_GE(at_night, by_day * 3 / 4);
            EXPECT_LT(at_night, by_day);
            break;
        case as_by_day: EXPECT_EQ(n, d); break;
        }
    }
}

// A gauge whose elements rest is not drawn again; one whose needle moved is.
TEST_F(PanelDrawing, DrawsAGaugeAgainOnlyWhenItChanged) {
    draw();
    const uint64_t first = pictures.gauges_drawn();
    EXPECT_EQ(first, 2u);
    panel.run_frame();
    draw();
    EXPECT_EQ(pictures.gauges_drawn(), first) << "nothing changed";
    simulation.set_variable(token::engine_rpm_1, 2500.0);
    panel.run_frame();
    draw();
    EXPECT_EQ(pictures.gauges_drawn(), first + 1) << "the engine gauge's needle moved";
    draw(true);
    EXPECT_EQ(pictures.gauges_drawn(), first + 3) << "night pictures are their own";
    for (int i = 0; i < 50; ++i) {
        simulation.set_variable(token::engine_rpm_1, 1000.0 + i);
        panel.run_frame();
        draw(i % 2 == 0);
    }
    // The test gauge, at twice its size, is drawn straight into its box
    // (enlarged, its lines drawn at the size they are seen): only the engine
    // gauge keeps pictures in its own pixels.
    EXPECT_EQ(pictures.cached_pictures(), 2u) << "one picture per gauge and lighting";
}

// An element hidden before and after shows nothing of its values: the test
// gauge's readout, hidden without power, is not drawn again when its text
// changes, and is when it shows again.
TEST_F(PanelDrawing, AHiddenElementThatChangesIsNotDrawnAgain) {
    simulation.set_variable(token::electrical_power, 0.0);
    for (int i = 0; i < 20; ++i) {
        panel.run_frame();
        draw();
    }
    const uint64_t resting = pictures.gauges_drawn();
    simulation.set_variable(1003, 4321.0);
    panel.run_frame();
    draw();
    EXPECT_EQ(pictures.gauges_drawn(), resting);
    EXPECT_TRUE(pictures.repainted().empty());
    simulation.set_variable(token::electrical_power, 1.0);
    panel.run_frame();
    draw();
    EXPECT_GT(pictures.gauges_drawn(), resting);
    EXPECT_FALSE(pictures.repainted().empty());
}

// A gauge that keeps changing is drawn straight into its box, quickly; once
// it rests it is drawn again with the finer filter, and the two pictures
// show the same: the needle where it was, nothing of the gauge moved. Only
// the changed gauge's box is painted again.
TEST_F(PanelDrawing, AChangingGaugeShowsWhatItShowsAtRest) {
    draw();
    simulation.set_variable(token::engine_rpm_1, 2500.0);
    panel.run_frame();
    auto engines = [](cairo_surface_t* picture) {
        std::vector<Rgb> area;
        for (int y = 131; y < 300; ++y)
            for (int x = 0; x < 171; ++x) area.push_back(pixels::at(picture, x, y));
        return area;
    };
    const std::vector<Rgb> quick = engines(draw().get());
    ASSERT_EQ(pictures.repainted().size(), 1u);
    EXPECT_EQ(pictures.repainted()[0].x, 0);
    EXPECT_EQ(pictures.repainted()[0].y, 131);
    draw();
    EXPECT_TRUE(pictures.repainted().empty()) << "nothing changed, nothing repainted";

    std::vector<Rgb> fine;
    for (int i = 0; i < 20; ++i) fine = engines(draw().get());
    size_t differ = 0;
    for (size_t i = 0; i < quick.size(); ++i) differ += !pixels::close(quick[i], fine[i], 60);
    EXPECT_LT(differ, quick.size() / 100) << differ << " of " << quick.size() << " pixels differ";
    EXPECT_NE(quick, fine) << "resting, the gauge is drawn again with the finer filter";
}

// The flight display's tapes and sphere, at the size the panel shows them, while they keep moving
// are drawn straight into their boxes, quickly; once they rest they are
// drawn finely, and the two pictures show the same where they stopped: in
// the rows of their windows (the readouts above and below, drawn at the
// size they are seen, differ more).
TEST(PanelDrawingQuickly, TapesAndTheSphereShowWhatTheyShowAtRest) {
    InstalledSoundLibrary sound;
    struct Case {
        const char* what;
        uint32_t token;
        double from, step;
    } cases[] = {
        {"the altitude tape", token::altitude, 1500.0, 37.0},
        {"the airspeed tape", token::indicated_airspeed, 120.0, 1.3},
        {"the sphere turns", token::bank, -10.0, 2.5},
        {"the sphere climbs", token::pitch, 0.0, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::State simulation;
        Panel panel(panel::parse_panel_config("[Window Titles]\nWindow00=D\n[Window00]\nsize_mm=345,345\n"
                                                "gauge00=Tarvek_GG_Airspeed, 0, 0, 65, 345\n"
                                                "gauge01=Tarvek_GG_Attitude, 65, 0, 177, 345\n"
                                                "gauge02=Tarvek_GG_Altimeter, 242, 0, 103, 345\n"),
                    simulation, {{GAUGE_MODULE_DIR}, ".so"});
        PanelPictures pictures(panel);
        simulation.set_variable(token::electrical_power, 1.0);
        std::vector<uint32_t> quick, fine;
        for (int i = 0; i < 8; ++i) {
            simulation.set_variable(c.token, c.from + c.step * i);
            panel.run_frame();
            quick = words_of(pictures.render(panel.view(), false));
        }
        for (int i = 0; i < 20; ++i) {
            panel.run_frame();
            fine = words_of(pictures.render(panel.view(), false));
        }
        constexpr size_t WIDTH = 345, WINDOW_FROM = 70, WINDOW_TO = 275; // the windows' rows, scaled
        ASSERT_EQ(quick.size(), WIDTH * WIDTH);
        size_t differ = 0;
        for (size_t i = WINDOW_FROM * WIDTH; i < WINDOW_TO * WIDTH; ++i)
            differ += !pixels::close(Rgb{uint8_t(quick[i] >> 16), uint8_t(quick[i] >> 8), uint8_t(quick[i])},
                                     Rgb{uint8_t(fine[i] >> 16), uint8_t(fine[i] >> 8), uint8_t(fine[i])}, 60);
        const size_t compared = (WINDOW_TO - WINDOW_FROM) * WIDTH;
        EXPECT_LT(differ, compared / 100) << differ << " of " << compared << " pixels differ";
        EXPECT_NE(quick, fine) << "resting, the display is drawn again with the finer filter";
    }
}

// A needle that creeps less than a sixty-fourth of a pixel is not drawn
// again (a slowly warming engine would redraw its gauge at every frame for
// nothing); once it has gone further it is, and the first change after a
// rest is drawn with the finer filter, as at rest.
TEST_F(PanelDrawing, ANeedleThatCreepsIsDrawnWhenItHasMovedAPixelsFraction) {
    simulation.set_variable(token::engine_rpm_1, 2500.0);
    for (int i = 0; i < 20; ++i) {
        panel.run_frame();
        draw();
    }
    const uint64_t resting = pictures.gauges_drawn();
    simulation.set_variable(token::engine_rpm_1, 2500.001);
    panel.run_frame();
    draw();
    EXPECT_EQ(pictures.gauges_drawn(), resting) << "a thousandth of a turn a minute moves no pixel";
    EXPECT_TRUE(pictures.repainted().empty());

    simulation.set_variable(token::engine_rpm_1, 2600.0);
    panel.run_frame();
    const Surface moved = draw();
    EXPECT_EQ(pictures.gauges_drawn(), resting + 1);
    std::vector<Rgb> first_change, at_rest;
    for (int y = 131; y < 300; ++y)
        for (int x = 0; x < 171; ++x) first_change.push_back(pixels::at(moved.get(), x, y));
    for (int i = 0; i < 20; ++i) draw();
    const Surface rested = draw();
    for (int y = 131; y < 300; ++y)
        for (int x = 0; x < 171; ++x) at_rest.push_back(pixels::at(rested.get(), x, y));
    EXPECT_EQ(first_change, at_rest) << "drawn as finely as at rest";
}

// The picture composed piece by piece, as gauges change and rest, is the
// picture composed afresh, pixel for pixel: what an opaque gauge covers is
// left unpainted, what lies over a changed gauge is painted again.
TEST(PanelComposing, PieceByPieceIsAsAfresh) {
    InstalledSoundLibrary sound;
    sim::State simulation;
    Panel panel(panel::parse_panel_config("[Window Titles]\nWindow00=W\nWindow01=V\n"
                                            "[Window00]\nsize_mm=300,300\n"
                                            "gauge00=Fixture_AllKinds, 0, 0, 150, 150\n"
                                            "gauge01=Fixture_AllKinds, 100, 100, 150, 150\n"
                                            "gauge02=Tarvek_EngRPM, 50, 50, 100, 100\n"
                                            "[Window01]\nsize_mm=120,120\nposition=8\n"
                                            "gauge00=Tarvek_EngRPM, 0, 0, 120, 120\n"),
                simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    simulation.set_variable(token::electrical_power, 1.0);
    PanelPictures pictures(panel);
    auto pixels_of = [](const Surface& picture) {
        std::vector<Rgb> all;
        for (int y = 0; y < cairo_image_surface_get_height(picture.get()); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(picture.get()); ++x) all.push_back(pixels::at(picture.get(), x, y));
        return all;
    };
    for (int i = 0; i < 60; ++i) {
        if (i < 30) simulation.set_variable(1002, 3.0 * i);                     // the test gauges' sprites turn
        if (i < 20) simulation.set_variable(token::engine_rpm_1, 1000.0 + 90.0 * i); // the engines' needles move
        panel.run_frame();
        pictures.render(panel.view(), false);
    }
    PanelPictures afresh(panel);
    EXPECT_EQ(pixels_of(pictures.render(panel.view(), false)), pixels_of(afresh.render(panel.view(), false)));
}

// ---- painting again only where elements changed -------------------------------

// Where two pictures of one size differ by more than Cairo's rounding (a
// turned or scaled picture drawn within a clip may come out a unit or two
// apart in a channel): nothing, or how many pixels, in which box, by how much
// at most.
constexpr int ROUNDING = 2;
std::string differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    if (a.size() != b.size()) return "pictures of different sizes";
    size_t count = 0;
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1, most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int apart = 0;
        for (int shift = 0; shift < 32; shift += 8)
            apart = std::max(apart, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
        if (apart <= ROUNDING) continue;
        ++count;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        most = std::max(most, apart);
    }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ in (" + std::to_string(left) + ", " + std::to_string(top) +
           ") to (" + std::to_string(right) + ", " + std::to_string(bottom) + "), by up to " + std::to_string(most);
}

// The pixels of one picture, `first`, that differ from `then` and lie
// outside every area: what painting the areas again would have missed.
size_t differ_outside(const std::vector<uint32_t>& first, const std::vector<uint32_t>& then, int width,
                      const std::vector<Box>& areas) {
    size_t outside = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == then[i]) continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        outside += std::none_of(areas.begin(), areas.end(), [&](const Box& a) {
            return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
        });
    }
    return outside;
}

// The shipped panel flying the Brussels recording from `start` seconds in,
// and the test gauge alone, on the same state.
struct FlyingShippedPanel {
    explicit FlyingShippedPanel(double start)
        : flight(state, {.replay = std::string(GAUGE_SOURCE_DIR) + "/sim/flights/calibration_brussels_ils.json.gz",
                         .replay_start = start}) {
        panel.set_frame_hook([this](double seconds) { flight.advance(seconds); });
    }
    InstalledSoundLibrary sound;
    sim::State state{64};
    sim::Simulation flight;
    Panel panel{panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"}};
    Panel fixture{panel::parse_panel_config("[Window Titles]\nWindow00=W\n[Window00]\n"
                                              "gauge00=Fixture_AllKinds, 0, 0, 100, 130\n"),
                  state, {{GAUGE_FIXTURE_DIR}, ".so"}};
};

// Every pixel an element draws lies in its drawn box, drawn finely or
// quickly: each element of the shipped panel's eighteen gauges at moments of
// the Brussels recording, and of the test gauge through values past its
// ranges, NaN and hidden.
TEST(ElementBounds, HoldEveryPixelTheElementDraws) {
    FlyingShippedPanel flying(60.0);
    sim::State& state = flying.state;
    Panel &panel = flying.panel, &fixture = flying.fixture;
    auto check = [&](const Panel& p, const std::string& moment) {
        for (const Panel::Loaded& loaded : p.modules()) {
            standin::Bitmaps bitmaps;
            ASSERT_TRUE(bitmaps.load_directory(standin::artwork_directory(loaded.path, loaded.module->name())));
            constexpr int PAD = 40; // pixels around the gauge, where nothing may be drawn either
            const std::vector<standin::ElementView>& elements = loaded.module->elements();
            for (size_t i = 0; i < elements.size(); ++i)
                for (bool quick : {false, true}) {
                    Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, loaded.native.width + 2 * PAD,
                                                              loaded.native.height + 2 * PAD),
                                   cairo_surface_destroy);
                    cairo_t* cr = cairo_create(canvas.get());
                    cairo_translate(cr, PAD, PAD);
                    standin::draw_element(cr, elements[i], bitmaps, {1.0, false, quick});
                    cairo_destroy(cr);
                    const Box bounds = standin::drawn_bounds(elements[i], bitmaps);
                    const std::vector<uint32_t> words = words_of(canvas);
                    const int width = loaded.native.width + 2 * PAD;
                    size_t outside = 0;
                    for (size_t k = 0; k < words.size(); ++k) {
                        const int x = int(k % size_t(width)) - PAD, y = int(k / size_t(width)) - PAD;
                        outside += words[k] >> 24 != 0 && (x < bounds.x || x >= bounds.x + bounds.width ||
                                                           y < bounds.y || y >= bounds.y + bounds.height);
                    }
                    EXPECT_EQ(outside, 0u) << moment << ": " << loaded.name << " element " << i << " (kind "
                                           << elements[i].kind() << (quick ? ", quick" : ", fine") << ") drawn in ("
                                           << bounds.x << ", " << bounds.y << ") " << bounds.width << " x "
                                           << bounds.height;
                }
        }
    };
    for (int moment = 0; moment < 4; ++moment) {
        state.set_variable(token::electrical_power, 1.0);
        panel.run_frame(moment == 0 ? panel::Panel::FRAME_SECONDS : 1700.0);
        check(panel, "flying, " + std::to_string(moment));
    }
    struct Values {
        double power, a, b, text, own;
    } values[] = {{1, 0, 0, 0, 0},       {1, 12.5, -3, 123, 7},     {0, 12.5, 200, 99999, -40},
                  {1, 1e9, -1e9, -1, 1e9}, {1, NAN, NAN, NAN, NAN}, {0, -25, 45, 5, 3}};
    for (const Values& v : values) {
        state.set_variable(token::electrical_power, v.power);
        state.set_variable(1001, v.a);
        state.set_variable(1002, v.b);
        state.set_variable(1003, v.text);
        state.set_variable(1004, v.own);
        fixture.run_frame();
        check(fixture, "test gauge at " + std::to_string(v.a) + ", " + std::to_string(v.b));
    }
}

// A gauge drawn quickly again and again paints what lies still in it (faces,
// overlays, the windows of tapes and of the sphere) from pictures of its
// box's pixels drawn once: the same picture as drawing each element through
// the box's transform, by day and by night, each element of the shipped
// panel's gauges at moments of the Brussels recording (a turning sphere's
// plain cells painted in their colour), and of the test gauge through values
// past its ranges. Drawn again, it draws no new
// pictures; with no pixels left to keep them, it keeps none.
TEST(StillPictures, PaintTheSamePixelsAsDrawingThroughTheBox) {
    FlyingShippedPanel flying(60.0);
    sim::State& state = flying.state;
    Panel &panel = flying.panel, &fixture = flying.fixture;
    state.set_variable(token::electrical_power, 1.0);
    // The gauge at three quarters of its size, a fraction of a pixel in.
    auto drawn = [](const Panel::Loaded& loaded, const standin::Bitmaps& pictures, bool night,
                    standin::StillPictures* still) {
        Surface canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, loaded.native.width * 3 / 4 + 2,
                                                  loaded.native.height * 3 / 4 + 2),
                       cairo_surface_destroy);
        cairo_t* cr = cairo_create(canvas.get());
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);
        cairo_paint(cr);
        cairo_translate(cr, 0.4, 0.7);
        cairo_scale(cr, 0.75, 0.75);
        for (const standin::ElementView& element : loaded.module->elements())
            standin::draw_element(cr, element, pictures, {1.0, night, true, still});
        cairo_destroy(cr);
        return words_of(canvas);
    };
    auto check = [&](const Panel& p, const std::string& moment) {
        for (const Panel::Loaded& loaded : p.modules()) {
            standin::Bitmaps bitmaps;
            ASSERT_TRUE(bitmaps.load_directory(standin::artwork_directory(loaded.path, loaded.module->name())));
            for (bool night : {false, true}) {
                SCOPED_TRACE(loaded.name + (night ? ", night, " : ", day, ") + moment);
                int64_t left = int64_t{1} << 26, none = 0;
                standin::StillPictures still(&left), spent(&none);
                const std::vector<uint32_t> through_the_box = drawn(loaded, bitmaps, night, nullptr);
                const int width = loaded.native.width * 3 / 4 + 2;
                EXPECT_EQ(differences(drawn(loaded, bitmaps, night, &still), through_the_box, width), "");
                const int64_t kept = still.pixels();
                EXPECT_EQ(left, (int64_t{1} << 26) - kept);
                EXPECT_EQ(differences(drawn(loaded, bitmaps, night, &still), through_the_box, width), "");
                EXPECT_EQ(still.pixels(), kept) << "drawn again from the pictures it kept";
                EXPECT_EQ(differences(drawn(loaded, bitmaps, night, &spent), through_the_box, width), "");
                EXPECT_EQ(spent.pixels(), 0);
            }
        }
    };
    for (int moment = 0; moment < 3; ++moment) {
        panel.run_frame(moment == 0 ? panel::Panel::FRAME_SECONDS : 900.0);
        check(panel, "flying, " + std::to_string(moment));
    }
    // The test gauge through values past its ranges, NaN and hidden.
    struct Values {
        double power, a, b, own;
    } values[] = {{1, 12.5, -3, 7}, {1, 1e9, -1e9, 1e9}, {1, NAN, NAN, NAN}, {0, -25, 45, 3}};
    for (const Values& v : values) {
        state.set_variable(token::electrical_power, v.power);
        state.set_variable(1001, v.a);
        state.set_variable(1002, v.b);
        state.set_variable(1004, v.own);
        fixture.run_frame();
        check(fixture, "test gauge at " + std::to_string(v.a) + ", " + std::to_string(v.b));
    }
}

// Panels composed piece by piece, by each step's changes, painted again only
// where elements changed and in whole gauges: the same picture at every
// frame, every pixel that changed lies in an area said to be painted again,
// and each gauge's picture is right beyond those areas too (composed afresh
// from them after each step); by day and by night. Two test gauges overlap
// one another and an engine gauge, so that an area painted again must take in
// what lies over it; the flight display's gauges, scaled down, turn their
// sphere, move their tapes and change readouts far apart.
class PieceByPiece : public testing::TestWithParam<bool> {};

TEST_P(PieceByPiece, PaintsAgainEveryPixelThatChanged) {
    const bool night = GetParam();
    InstalledSoundLibrary sound;
    sim::State simulation;
    Panel panel(panel::parse_panel_config("[Window Titles]\nWindow00=W\nWindow01=V\nWindow02=D\n"
                                            "[Window00]\nsize_mm=300,300\n"
                                            "gauge00=Fixture_AllKinds, 0, 0, 150, 150\n"
                                            "gauge01=Fixture_AllKinds, 100, 100, 150, 195\n"
                                            "gauge02=Tarvek_EngRPM, 50, 50, 100, 100\n"
                                            "[Window01]\nsize_mm=120,120\nposition=8\n"
                                            "gauge00=Tarvek_EngRPM, 0, 0, 60, 60\n"
                                            "[Window02]\nsize_mm=400,250\nposition=2\n"
                                            "gauge00=Tarvek_GG_Airspeed, 0, 0, 46, 244\n"
                                            "gauge01=Tarvek_GG_Attitude, 46, 0, 125, 244\n"
                                            "gauge02=Tarvek_GG_Altimeter, 171, 0, 73, 244\n"
                                            "gauge03=Tarvek_GG_HSI, 244, 0, 156, 156\n"),
                simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    simulation.set_variable(token::electrical_power, 1.0);
    simulation.set_variable(token::altitude, 1500.0);
    simulation.set_variable(token::indicated_airspeed, 120.0);
    PanelPictures pieces(panel), whole(panel, PanelPictures::Repaint::whole_gauges);
    struct Step {
        const char* what;
        int frames;
        std::function<void(sim::State&, int)> change;
    } steps[] = {
        {"the needles move", 12, [](sim::State& s, int i) { s.set_variable(token::engine_rpm_1, 800.0 + 170.0 * i); }},
        {"both needles, the other way", 8, [](sim::State& s, int i) {
             s.set_variable(token::engine_rpm_1, 2600.0 - 150.0 * i);
             s.set_variable(token::engine_rpm_2, 500.0 + 200.0 * i);
         }},
        {"the tapes move", 12, [](sim::State& s, int i) {
             s.set_variable(token::altitude, 1500.0 + 37.0 * i);
             s.set_variable(token::indicated_airspeed, 120.0 + 1.3 * i);
         }},
        {"the sphere turns and climbs", 12, [](sim::State& s, int i) {
             s.set_variable(token::bank, 2.5 * i - 10.0);
             s.set_variable(token::pitch, 0.7 * i);
         }},
        {"the test gauge's readout changes", 8, [](sim::State& s, int i) { s.set_variable(1003, 1.0 + 1111.0 * i); }},
        {"the HSI's readouts far apart change, its card rests", 8, [](sim::State& s, int i) {
             s.set_variable(token::nav1_distance, 12.0 - 0.4 * i);
             s.set_variable(token::heading_target, 100.0 + 7.0 * i);
         }},
        {"elements hidden and shown", 8, [](sim::State& s, int i) { s.set_variable(token::electrical_power, i % 2); }},
        {"everything at once", 10, [](sim::State& s, int i) {
             s.set_variable(token::electrical_power, i % 3 != 0);
             s.set_variable(token::engine_rpm_1, 1000.0 + 90.0 * i);
             s.set_variable(1003, 77.0 * i);
             s.set_variable(token::altitude, 2000.0 - 55.0 * i);
             s.set_variable(token::bank, -3.0 * i);
             s.set_variable(token::heading, 10.0 * i);
         }},
        {"a needle creeps, then moves on", 24, [](sim::State& s, int i) {
             s.set_variable(token::engine_rpm_1, i < 20 ? 1500.0 + 0.001 * i : 1600.0 + 40.0 * i);
         }},
        {"at rest", 20, [](sim::State&, int) {}},
    };
    std::vector<uint32_t> before;
    for (const Step& step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            SCOPED_TRACE(std::string(step.what) + ", frame " + std::to_string(i));
            step.change(simulation, i);
            panel.run_frame();
            const Surface piece = pieces.render(panel.view(), night);
            const std::vector<uint32_t> now = words_of(piece);
            const int width = cairo_image_surface_get_width(piece.get());
            ASSERT_EQ(differences(now, words_of(whole.render(panel.view(), night)), width), "");
            if (!before.empty())
                EXPECT_EQ(differ_outside(now, before, width, pieces.repainted()), 0u);
            before = now;
        }
        // Each window alone, composed afresh from the gauges' pictures as
        // they are: a gauge's picture is right beyond the areas painted
        // again too.
        for (int window = 0; window < 3; ++window) {
            SCOPED_TRACE(std::string(step.what) + ", window " + std::to_string(window) + " alone");
            const Surface alone = pieces.render(panel.view(window), night);
            ASSERT_EQ(differences(words_of(alone), words_of(whole.render(panel.view(window), night)),
                                  cairo_image_surface_get_width(alone.get())),
                      "");
        }
        before.clear();
    }
    PanelPictures afresh(panel);
    const Surface last = pieces.render(panel.view(), night);
    EXPECT_EQ(differences(words_of(last), words_of(afresh.render(panel.view(), night)),
                          cairo_image_surface_get_width(last.get())),
              "");
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, PieceByPiece, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "night" : "day"; });

// The shipped panel flying the Brussels recording's approach: painted again
// only where its elements changed, it is at every frame what painting whole
// gauges gives, and nothing changed outside the areas painted again.
TEST(PieceByPieceFlying, TheShippedPanelOnApproach) {
    FlyingShippedPanel flying(9035.0);
    Panel& panel = flying.panel;
    PanelPictures pieces(panel), whole(panel, PanelPictures::Repaint::whole_gauges);
    std::vector<uint32_t> before;
    int64_t repainted = 0, whole_gauges = 0;
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        panel.run_frame();
        const Surface piece = pieces.render(panel.view(), false);
        const std::vector<uint32_t> now = words_of(piece);
        const int width = cairo_image_surface_get_width(piece.get());
        ASSERT_EQ(differences(now, words_of(whole.render(panel.view(), false)), width), "");
        if (!before.empty()) {
            EXPECT_EQ(differ_outside(now, before, width, pieces.repainted()), 0u);
            for (const Box& area : pieces.repainted()) repainted += int64_t{area.width} * area.height;
            for (const Box& area : whole.repainted()) whole_gauges += int64_t{area.width} * area.height;
        }
        before = now;
    }
    EXPECT_LT(repainted, whole_gauges * 8 / 10) << "the tapes' windows, the needles' boxes, the readouts";
}

// A gauge without pictures, or with one too large to draw, is named with
// the folder and left out; the rest of the panel draws.
TEST(PanelPicturesMissing, AGaugeWithoutPicturesIsNamedAndLeftOut) {
    namespace fs = std::filesystem;
    InstalledSoundLibrary sound;
    struct Row {
        const char* case_name;
        bool too_large_picture;
        std::string message;
    } rows[] = {
        {"no pictures", false, "Fixture_AllKinds: no pictures in "},
        {"a picture of 32768 pixels", true,
         "/artwork/Fixture_AllKinds/256.bmp: picture 256 is 32768 x 1 pixels; the drawing takes 1 to 32767 a side; "
         "the gauge is not drawn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.case_name);
        // A folder of this process's own: the temporary folder is shared, and
        // a picture left there by another run would be found.
        const std::string root = testing::TempDir() + "/panel-no-artwork-" + std::to_string(getpid());
        fs::remove_all(root);
        const std::string modules = root + "/modules";
        fs::create_directories(modules);
        fs::copy_file(fixture_path(), modules + "/Fixture_AllKinds.so", fs::copy_options::overwrite_existing);
        if (row.too_large_picture) {
            fs::create_directories(root + "/artwork/Fixture_AllKinds");
            const std::vector<uint8_t> bytes = encode_bmp(RgbImage{32768, 1, std::vector<Rgb>(32768, Rgb{200, 0, 0})});
            std::ofstream(root + "/artwork/Fixture_AllKinds/256.bmp", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        sim::State simulation;
        Panel panel(panel::parse_panel_config("[Window Titles]\nWindow00=W\n[Window00]\n"
                                                "gauge00=Fixture_AllKinds, 0, 0, 50, 50\n"),
                    simulation, {{modules}, ".so"});
        PanelPictures pictures(panel);
        ASSERT_EQ(pictures.messages().size(), 1u);
        EXPECT_TRUE(pictures.messages()[0].starts_with("Fixture_AllKinds: ")) << pictures.messages()[0];
        EXPECT_NE(pictures.messages()[0].find(row.message), std::string::npos) << pictures.messages()[0];
        panel.run_frame();
        Surface picture = pictures.render(panel.view(), false);
        EXPECT_EQ(cairo_image_surface_get_width(picture.get()), 50);
        fs::remove_all(root);
    }
}

// A window shows only part of a gauge that reaches past it: the part where
// the box puts it, and the pictures held no larger than that part, however
// large the box (four boxes of 16384 x 16384 in a window of 400 x 400).
TEST(PanelClipping, DrawsAndHoldsOnlyWhatTheWindowShows) {
    install_sound_library();
    sim::State simulation;
    Panel panel(panel::parse_panel_config("[Window Titles]\nWindow00=W\n[Window00]\nsize_mm=400,400\n"
                                            "gauge00=Fixture_AllKinds, 300, -8000, 16384, 16384\n"
                                            "gauge01=Fixture_AllKinds, -16000, -16000, 16384, 16384\n"
                                            "gauge02=Fixture_AllKinds, 65536, 65536, 16384, 16384\n"
                                            "gauge03=Fixture_AllKinds, -8000, 390, 16384, 16384\n"
                                            "gauge04=Fixture_AllKinds, -100, 0, 200, 260\n"),
                simulation, {{GAUGE_FIXTURE_DIR}, ".so"});
    PanelPictures pictures(panel);
    panel.run_frame();
    Surface picture = pictures.render(panel.view(), false);
    struct Sample {
        int x, y;
        Rgb colour;
    } samples[] = {{5, 5, TOP_RIGHT}, {95, 125, TOP_RIGHT}, {5, 135, BOTTOM_RIGHT}, {95, 255, BOTTOM_RIGHT}};
    for (const Sample& s : samples) {
        Rgb c = pixels::at(picture.get(), s.x, s.y);
        EXPECT_TRUE(pixels::close(c, s.colour, 12))
            << "(" << s.x << ", " << s.y << "): " << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
    }
    // The composed picture, the strips of the two gauges that reach in from
    // the right and below, the corner one's 384 x 384, the last gauge's half
    // (drawn over the others); each of them twice, enlarged as they all are:
    // drawn straight into their boxes over their static pictures, kept apart.
    EXPECT_EQ(pictures.held_pixels(), 400 * 400 + 2 * (100 * 260 + 100 * 400 + 400 * 10 + 384 * 384));
    remove_sound_library();
}

// A panel whose pictures would take more than the limit is refused with a
// message before anything is drawn.
TEST(PanelClipping, RefusesAPanelBeyondThePixelLimit) {
    install_sound_library();
    std::string config = "[Window Titles]\nWindow00=W\n[Window00]\nsize_mm=4096,4096\n";
    for (int i = 0; i < 4; ++i) config += "gauge0" + std::to_string(i) + "=Fixture_AllKinds, 0, 0, 16384, 16384\n";
    sim::State simulation;
    Panel panel(panel::parse_panel_config(config), simulation, {{GAUGE_FIXTURE_DIR}, ".so"});
    PanelPictures pictures(panel);
    panel.run_frame();
    EXPECT_THROW(pictures.render(panel.view(), false), std::runtime_error);
    EXPECT_EQ(pictures.held_pixels(), 0);
    remove_sound_library();
}

} // namespace
