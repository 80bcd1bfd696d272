// Replays on the real ILS of the navigation database (the excerpt of
// FlightGear's data in tests/fixtures/navdata): synthetic flights down the
// localizers and glide paths of Brussels and Liège, on a day whose pressure
// puts every pressure altitude 270 ft above the true one, each showing a fault
// of deriving the runways from the flight alone (a ramp of interpolated rows
// to the ground, an altitude held while taxiing, an airport far from the
// first, a low approach breaking off at 300 ft, a level run on a localizer, a
// runway flown once off its centre line, two runways). On every final the
// panel's needles read what the fixture's ILS gives there, the DME its slant
// range less its bias, and the field is apt.dat's elevation plus the pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "sim/navdata.h"
#include "sim/navdata_fit.h"
#include "sim/replay.h"
#include "sim/replay_summary.h"
#include "sim/tokens.h"
#include "tests/support/synthetic_flights.h"

namespace {

using namespace sim;
using geo::LatLon;
using synthetic::Script;

constexpr double OFFSET_FT = 270.0; // pressure altitude less true altitude: QNH about 1003 hPa

const navdata::Database& database() {
    static const auto db = std::make_shared<const navdata::Database>(navdata::Database::load(GAUGE_NAVDATA_DIR));
    return *db;
}

// The fixture's database shared while a test runs.
struct UsingDatabase {
    UsingDatabase() { navdata::use(std::shared_ptr<const navdata::Database>(&database(), [](const navdata::Database*) {})); }
    ~UsingDatabase() { navdata::use(std::shared_ptr<const navdata::Database>()); }
};

// Where an ILS's rows put the approach: `metres` before the point abeam its
// glide slope's antenna on the localizer's line, `right_m` to the right of it.
struct IlsTruth {
    const navdata::Ils* ils;

    const navdata::Navaid& loc() const { return *ils->localizer; }
    const navdata::Navaid& gs() const { return *ils->glide_slope; }
    LatLon at(double metres, double right_m = 0.0) const {
        geo::Geodesic g = geo::ellipsoid_inverse(loc().position, gs().position);
        double abeam = g.distance_m * std::cos(geo::radians(g.azimuth_deg - loc().course_deg - 180.0));
        LatLon on_line = geo::ellipsoid_destination(loc().position, loc().course_deg + 180.0, abeam + metres);
        return right_m == 0.0 ? on_line : geo::ellipsoid_destination(on_line, loc().course_deg + 90.0, right_m);
    }
    // The glide path's pressure altitude over a place: its angle over the
    // antenna's horizon, the earth curving away below it.
    double path_ft(LatLon p) const {
        double d = geo::ellipsoid_inverse(gs().position, p).distance_m;
        return gs().elevation_ft + OFFSET_FT +
               (d * std::tan(geo::radians(gs().glide_angle_deg)) + d * d / (2 * geo::EARTH_RADIUS_M)) / geo::METRES_PER_FOOT;
    }
    // What a receiver reads there, from the rows themselves: the localizer
    // 350 ft either side at the threshold, the glide path 0.7 degree, the DME
    // its slant range less its bias.
    double localizer(LatLon p) const {
        double width = geo::degrees(std::atan2(350 * geo::METRES_PER_FOOT,
                                               geo::ellipsoid_inverse(loc().position, ils->threshold->threshold).distance_m));
        double off = geo::angle_difference(geo::ellipsoid_inverse(loc().position, p).azimuth_deg, loc().course_deg + 180.0);
        return std::clamp(off / width * 127.0, -127.0, 127.0); // negative right of the approach: the course lies left
    }
    double glide_path(LatLon p, double altitude_ft) const {
        double d = geo::ellipsoid_inverse(gs().position, p).distance_m;
        double up = (altitude_ft - OFFSET_FT - gs().elevation_ft) * geo::METRES_PER_FOOT - d * d / (2 * geo::EARTH_RADIUS_M);
        return std::clamp((geo::degrees(std::atan2(up, d)) - gs().glide_angle_deg) / 0.7 * 127.0, -127.0, 127.0);
    }
    double dme_nm(LatLon p, double altitude_ft) const {
        const navdata::Navaid& dme = *ils->dme;
        double ground = geo::ellipsoid_inverse(dme.position, p).distance_m;
        double up = (altitude_ft - OFFSET_FT - dme.elevation_ft) * geo::METRES_PER_FOOT;
        return std::max(0.0, std::hypot(ground, up) / geo::METRES_PER_NM - dme.dme_bias_nm);
    }
};

IlsTruth ils(const char* airport, const char* runway) {
    const navdata::Ils* found = database().ils_of(airport, runway);
    EXPECT_TRUE(found) << airport << " " << runway;
    return {found};
}

// A final as flown: its span, the ILS, and whether the needles are centred.
struct Final {
    double from, to;
    IlsTruth truth;
    double right_m;
};

constexpr double FINAL_FROM_M = 15000.0, STEP_M = 500.0, PATTERN_HEIGHT_FT = 2000.0;

// Down the glide path from 15 km out to `bottom_ft` above the glide slope's
// antenna; then climbing away over the runway (a low approach), rolling to
// taxi speed (a landing, `bottom_ft` 0), or nothing more (the reports stop).
enum class Then { climb_away, land, reports_stop };
void ils_final(Script& s, std::vector<Final>& finals, const IlsTruth& truth, double kt, double bottom_ft, Then then,
               double right_m = 0.0) {
    double intercept_ft = truth.path_ft(truth.at(FINAL_FROM_M));
    s.fly_to(truth.at(FINAL_FROM_M + 4000, right_m), kt, intercept_ft).fly_to(truth.at(FINAL_FROM_M, right_m), kt, intercept_ft);
    double from = s.time();
    double bottom_m = bottom_ft * geo::METRES_PER_FOOT / std::tan(geo::radians(truth.gs().glide_angle_deg));
    for (double m = FINAL_FROM_M; m > bottom_m + 1; m -= STEP_M) {
        double next = std::max(m - STEP_M, bottom_m);
        s.fly_to(truth.at(next, right_m), kt, truth.path_ft(truth.at(next)));
    }
    finals.push_back({from, s.time(), truth, right_m});
    double field = truth.gs().elevation_ft + OFFSET_FT;
    if (then == Then::land) s.roll(40, kt - 10, 20).roll(60, 15, 15);
    if (then == Then::climb_away)
        s.fly_to(truth.at(-2000, right_m), kt, s.altitude() + 300).fly_to(truth.at(-9000), kt, field + PATTERN_HEIGHT_FT);
}

// Along a localizer at one height, 12 km to 3 km before the runway, then away.
void level_run(Script& s, std::vector<Final>& finals, const IlsTruth& truth, double kt, double height_ft) {
    double level = truth.gs().elevation_ft + OFFSET_FT + height_ft;
    s.fly_to(truth.at(16000), kt, level);
    double from = s.time();
    s.fly_to(truth.at(3000), kt, level);
    finals.push_back({from, s.time(), truth, 0.0});
    s.fly_to(truth.at(-6000), kt, level + 500);
}

struct Flown {
    Script script;
    std::vector<Final> finals;
};

const double EBBR_FIELD_FT = 184.0 + OFFSET_FT, EBLG_FIELD_FT = 645.0 + OFFSET_FT;

// Take off from Brussels 07R, low approaches on 25L (to 200 ft) and 02 (to
// 300 ft), land on 25L; the feed fills its last gap with a ramp to 0.
Flown two_runways_and_a_ramp() {
    Flown f{Script(ils("EBBR", "25L").at(-3200), 70.0, EBBR_FIELD_FT), {}};
    Script& s = f.script;
    s.roll(120, 15, 15).roll(30, 20, 90).fly(60, 110, EBBR_FIELD_FT + 800);
    ils_final(s, f.finals, ils("EBBR", "25L"), 120, 200, Then::climb_away);
    ils_final(s, f.finals, ils("EBBR", "02"), 120, 300, Then::climb_away);
    ils_final(s, f.finals, ils("EBBR", "25L"), 110, 700, Then::reports_stop);
    s.ramp_to_ground(6, ils("EBBR", "25L").at(-300)).roll(40, 80, 20).roll(120, 15, 15);
    return f;
}

// From the air: a level run on 25R, a low approach on 20 flown 120 m right of
// its centre line, then on to Liège (80 km) to land on 23L, where the
// altitude is held while taxiing.
Flown level_run_off_centre_and_far() {
    Flown f{Script(ils("EBBR", "25R").at(30000), 250.0, EBBR_FIELD_FT + 2500), {}};
    Script& s = f.script;
    level_run(s, f.finals, ils("EBBR", "25R"), 140, 1500);
    ils_final(s, f.finals, ils("EBBR", "20"), 120, 300, Then::climb_away, 120.0);
    s.fly_to(ils("EBLG", "23L").at(30000), 160, EBLG_FIELD_FT + 3000);
    ils_final(s, f.finals, ils("EBLG", "23L"), 110, 0, Then::land);
    s.tail(5, 15).roll(60, 15, 15);
    return f;
}

struct Recording {
    const char* name;
    std::function<Flown()> flown;
    bool trace_format;
};

const Recording RECORDINGS[] = {
    {"two runways, a ramp to the ground", two_runways_and_a_ramp,       false},
    {"the same, trace format",            two_runways_and_a_ramp,       true},
    {"level run, off centre, far field",  level_run_off_centre_and_far, false},
};

void for_each_recording(const std::function<void(const Flown&, const Replay&)>& check) {
    UsingDatabase db;
    for (const Recording& recording : RECORDINGS) {
        SCOPED_TRACE(recording.name);
        Flown flown = recording.flown();
        Replay replay = Replay::parse(recording.trace_format ? flown.script.trace_json() : flown.script.rows_json(),
                                      recording.name);
        SCOPED_TRACE(describe(replay));
        check(flown, replay);
    }
}

// Every final, level runs too: NAV1 on the ILS flown, its needles and DME
// reading what the fixture's ILS gives at the aircraft's place.
TEST(ReplayNavData, EveryFinalReadsTheRealIls) {
    for_each_recording([](const Flown& flown, const Replay& replay) {
        State state;
        Model model(state);
        for (const Final& final : flown.finals) {
            SCOPED_TRACE(final.truth.ils->name());
            for (double t = final.from + 10; t < final.to - 5; t += 15) {
                SCOPED_TRACE(t);
                replay.apply(t, state, model);
                ASSERT_TRUE(model.nav_aid(1));
                EXPECT_EQ(model.nav_aid(1)->name, final.truth.ils->name());
                Pose pose = model.pose();
                EXPECT_EQ(state.variable(token::nav1_usable), 1.0);
                EXPECT_NEAR(state.variable(token::nav1_deviation), final.truth.localizer(pose.position), 3.0);
                if (final.right_m == 0) EXPECT_NEAR(state.variable(token::nav1_deviation), 0.0, 3.0);
                else EXPECT_LT(state.variable(token::nav1_deviation), -10.0) << "right of the centre line: the course lies left";
                if (state.variable(token::glideslope_usable) == 1.0)
                    EXPECT_NEAR(state.variable(token::glideslope_deviation),
                                final.truth.glide_path(pose.position, pose.altitude_ft), 3.0);
                if (final.truth.ils->dme)
                    EXPECT_NEAR(state.variable(token::nav1_distance), final.truth.dme_nm(pose.position, pose.altitude_ft), 0.1);
            }
        }
    });
}

// The fields: apt.dat's elevation plus the day's pressure, each at its own
// airport; the approaches each on its ILS, the level run and the off-centre
// one among them, and no runway guessed beside them.
TEST(ReplayNavData, FieldsAndRunwaysComeFromTheDatabase) {
    for_each_recording([](const Flown& flown, const Replay& replay) {
        std::size_t checked = 0;
        for (const Airfield& a : replay.flight().airfields.list) {
            if (!a.elevation_ft) continue;
            SCOPED_TRACE(a.icao);
            EXPECT_EQ(a.source, ElevationSource::database);
            double truth = a.icao == "EBLG" ? EBLG_FIELD_FT : EBBR_FIELD_FT;
            EXPECT_NEAR(*a.elevation_ft, truth, 20.0);
            EXPECT_NEAR(a.qnh_hpa, pressure_hpa(OFFSET_FT), 0.8);
            ++checked;
        }
        EXPECT_GE(checked, 1u);
        EXPECT_EQ(replay.flight().approaches.size(), flown.finals.size());
        for (const Runway& r : replay.runways()) EXPECT_TRUE(r.from_database) << r.localizer.describe();
        std::string text = describe(replay);
        EXPECT_NE(text.find("EBBR: elevation 184 ft (the navigation database)"), std::string::npos);
        EXPECT_NE(text.find("QNH 1003 hPa"), std::string::npos);
    });
}

// The field under the aircraft as the replay shows it: on the ground after
// each landing, at rest where it taxis (the ramp and the held altitude
// left out), and its height over each final counts from its own runway.
TEST(ReplayNavData, TheGroundIsTheFieldsWhereverItLands) {
    for_each_recording([](const Flown& flown, const Replay& replay) {
        const synthetic::Row& last = flown.script.rows().back();
        Replay::Frame end = replay.at(last.t);
        EXPECT_TRUE(end.pose.on_ground);
        double field = geo::distance_m(last.position, ils("EBLG", "23L").loc().position) < 10000 ? EBLG_FIELD_FT
                                                                                                  : EBBR_FIELD_FT;
        EXPECT_NEAR(end.pose.altitude_ft, field, 20.0 + 150.0) << "the airport's elevation, give or take its slope";
        for (const Final& final : flown.finals) {
            Replay::Frame f = replay.at(final.to - 10);
            double runway = final.truth.gs().elevation_ft + OFFSET_FT;
            EXPECT_NEAR(f.pose.height_ft, f.pose.altitude_ft - runway, 20.0) << final.truth.ils->name();
        }
    });
}

// Approaches to a runway the database has no ILS for (Brussels 07R): its
// localizer fitted to the flight, its field apt.dat's airport, not the
// lowest point flown less a guess; the day's pressure unknown, and said so.
TEST(ReplayNavData, ARunwayWithoutAnIlsStandsAtItsAirport) {
    UsingDatabase db;
    const navdata::Airport& ebbr = *database().airport("EBBR");
    LatLon t07r = ebbr.runway_end("07R")->threshold, t25l = ebbr.runway_end("25L")->threshold;
    synthetic::Runway r07r{t07r, geo::ellipsoid_inverse(t07r, t25l).azimuth_deg, 184.0};
    Script s(r07r.before(25000), r07r.course_deg, 184.0 + PATTERN_HEIGHT_FT);
    s.low_approach(r07r, 120, 184.0 + PATTERN_HEIGHT_FT).low_approach(r07r, 120, 184.0 + PATTERN_HEIGHT_FT);
    Replay replay = Replay::parse(s.rows_json(), "07R twice");
    std::string text = describe(replay);
    SCOPED_TRACE(text);
    // (The way back to the start of each final runs level down 25L's
    // localizer: an approach on it.)
    const Runway* fitted = nullptr;
    for (const Runway& r : replay.runways())
        if (std::fabs(geo::angle_difference(r.localizer.course_deg, r07r.course_deg)) < 1.0) fitted = &r;
    ASSERT_TRUE(fitted);
    EXPECT_FALSE(fitted->from_database);
    EXPECT_GE(fitted->approaches, 2u);
    const Airfield* field = replay.flight().airfields.nearest_known(t07r);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->icao, "EBBR");
    EXPECT_EQ(*field->elevation_ft, 184.0);
    EXPECT_NE(text.find("the pressure unknown: 1013 hPa assumed"), std::string::npos);
    EXPECT_NE(text.find("other localizers guessed from the flight"), std::string::npos);
}

// The shared Brussels calibration flight: every approach, level runs too, on
// Brussels' real ILS, NAV1 on it along each; its field apt.dat's.
TEST(ReplayNavData, TheBrusselsFlightFliesTheRealIls) {
    UsingDatabase db;
    Replay replay = Replay::load(std::string(GAUGE_FLIGHTS_DIR) + "/calibration_brussels_ils.json.gz");
    SCOPED_TRACE(describe(replay));
    EXPECT_GE(replay.flight().approaches.size(), 10u);
    State state;
    Model model(state);
    for (const Approach& a : replay.flight().approaches) {
        const Runway& runway = replay.runways().at(a.runway);
        EXPECT_TRUE(runway.from_database) << a.from;
        EXPECT_EQ(runway.localizer.name.substr(0, 5), "EBBR ") << a.from;
        replay.apply((a.from + a.to) / 2, state, model);
        ASSERT_TRUE(model.nav_aid(1));
        EXPECT_EQ(model.nav_aid(1)->name, runway.localizer.name);
    }
    const Airfield* field = replay.flight().airfields.nearest_known({50.90, 4.48});
    ASSERT_TRUE(field);
    EXPECT_EQ(field->icao, "EBBR");
    EXPECT_EQ(field->true_elevation_ft, 184.0);
}

// --nav1 and --nav2 by name, resolved in the fixture.
TEST(ReplayNavData, FindsANavigationAidByName) {
    struct Row {
        const char* name;
        std::optional<LatLon> near;
        const char* found;   // NavAid::name, or none
        const char* error;   // when none is found
    } rows[] = {
        {"EBBR/25L",   std::nullopt,         "EBBR 25L IBL 110.35", ""},
        {"IBX",        std::nullopt,         "EBBR 02 IBX 109.90",  ""},
        {"110.35",     std::nullopt,         "EBBR 25L IBL 110.35", ""},
        {"BUB",        std::nullopt,         "BUB 114.60",          ""},
        {"109.35",     LatLon{50.66, 5.48},  "EBLG 05R IHH 109.35", ""},
        {"109.35",     std::nullopt,         nullptr,               "3 navigation aids match '109.35'"},
        {"ILG/109.35", std::nullopt,         "EBLG 23L ILG 109.35", ""},
        {"EBBR/07L",   std::nullopt,         nullptr,               "no ILS for runway 07L of EBBR"},
        {"XXX",        std::nullopt,         nullptr,               "no navigation aid 'XXX'"},
        {"BUB/abc",    std::nullopt,         nullptr,               "neither AIRPORT/RUNWAY nor IDENT/FREQUENCY"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        std::optional<NavAid> aid = find_nav_aid(database(), row.name, row.near, error);
        ASSERT_EQ(aid.has_value(), row.found != nullptr) << error;
        if (aid) EXPECT_EQ(aid->name, row.found);
        else EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

} // namespace
