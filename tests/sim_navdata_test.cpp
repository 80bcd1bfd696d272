// The navigation database: FlightGear's nav.dat and apt.dat read from small
// excerpts of the real files (tests/fixtures/navdata), the aids of each ILS
// put together, found by place, and damaged files refused with their line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/navdata.h"
#include "sim/text_stream.h"
#include "tests/support/gzip.h"

namespace {

using namespace sim;
using namespace sim::navdata;

const std::string FIXTURE = GAUGE_NAVDATA_DIR;

// Binary mode keeps the bytes as they are on disk, so the line numbers and cuts tested below fall
// where the file has them. A file that can't be opened gives an empty string, not an error.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Database fixture() { return Database::load(FIXTURE); }

// The excerpt's four ILS at Brussels, as nav.dat and apt.dat give them.
TEST(NavData, PutsEachIlsTogetherFromItsRows) {
    Database db = fixture();
    // Four at Brussels and three at Liège, the same split that the search by place counts below.
    EXPECT_EQ(db.ils().size(), 7u);
    ASSERT_TRUE(db.airport("EBBR"));
    EXPECT_EQ(db.airport("EBBR")->elevation_ft, 184.0);
    EXPECT_EQ(db.airport("EBBR")->runways.size(), 3u);
    struct Row {
        const char* runway;
        const char* ident;
        double frequency, course, glide_angle;
        bool dme;
        int markers;            // how many of outer, middle, inner
        // 350 ft is 106.7 m, which spans 1.6 degrees seen from about 3.8 km and 1.9 degrees from
        // about 3.2 km. The longer the way from localizer to threshold, the narrower the course,
        // so each runway has its own bounds.
        double width_lo, width_hi; // full scale, degrees: 350 ft at the threshold
    } rows[] = {
        {"02",  "IBX", 109.90, 14.413,  3.0, true,  2, 1.5, 2.3},
        {"20",  "IBM", 111.15, 194.476, 3.0, true,  0, 1.5, 2.3},
        {"25L", "IBL", 110.35, 249.887, 3.0, false, 2, 1.6, 1.9},
        {"25R", "IBR", 108.90, 245.336, 3.0, true,  1, 1.4, 1.8},
    };
    // An ASSERT that fails leaves the whole test, so the rows after it go unchecked; the trace
    // names the runway it stopped at.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.runway);
        const Ils* ils = db.ils_of("EBBR", row.runway);
        ASSERT_TRUE(ils);
        EXPECT_EQ(ils->localizer->ident, row.ident);
        EXPECT_NEAR(ils->localizer->frequency, row.frequency, 1e-9);
        EXPECT_NEAR(ils->localizer->course_deg, row.course, 1e-9);
        ASSERT_TRUE(ils->glide_slope);
        EXPECT_NEAR(ils->glide_slope->glide_angle_deg, row.glide_angle, 1e-9);
        // An ILS without a DME has a null pointer here, as 25L does, so the bias is read only
        // behind the check.
        EXPECT_EQ(ils->dme != nullptr, row.dme);
        if (ils->dme) EXPECT_NEAR(ils->dme->dme_bias_nm, 0.2, 1e-9);
        int markers = 0;
        // A marker the ILS lacks is a null entry in the list, so the entries that are set are
        // counted, not the list's size.
        for (const Navaid* m : ils->markers) markers += m != nullptr;
        EXPECT_EQ(markers, row.markers);
        ASSERT_TRUE(ils->threshold);
        EXPECT_EQ(ils->threshold->number, row.runway);
        EXPECT_GT(ils->course_width_deg, row.width_lo);
        EXPECT_LT(ils->course_width_deg, row.width_hi);
    }
    // 25L's threshold is displaced 152.1 m from the runway's end.
    const RunwayEnd* t25l = db.airport("EBBR")->runway_end("25L");
    ASSERT_TRUE(t25l);
    // The fixed point is the runway's end, so this shows that threshold holds the displaced place
    // and not the end of the pavement.
    EXPECT_NEAR(geo::ellipsoid_inverse(t25l->threshold, {50.89911322, 4.52406473}).distance_m, 152.1, 0.5);
    // 07L is the far end of 25R's runway. A runway end without an ILS of its own gives null, not
    // the ILS of the opposite end.
    EXPECT_EQ(db.ils_of("EBBR", "07L"), nullptr);
}

// Found by place: Brussels' ILS near Brussels, Liège's 80 km away near Liège.
TEST(NavData, FindsAidsAndAirportsNearAPlace) {
    Database db = fixture();
    geo::LatLon brussels{50.9, 4.48}, liege{50.64, 5.44};
    EXPECT_EQ(db.ils_near(brussels, 20000).size(), 4u);
    EXPECT_EQ(db.ils_near(liege, 20000).size(), 3u);
    // The radius is in metres: 200 km around Brussels takes in Liège too, 4 + 3 = 7. A place with
    // nothing near it gives an empty list.
    EXPECT_EQ(db.ils_near(brussels, 200000).size(), 7u);
    EXPECT_TRUE(db.ils_near({-33.9, 151.2}, 50000).empty());
    auto near = db.airports_near(liege, 10000);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->icao, "EBLG");
    EXPECT_EQ(near[0]->elevation_ft, 645.0);
    EXPECT_LT(geo::distance_m(near[0]->position, liege), 3000.0);
}

// The same files gzipped, as FlightGear ships them, read as a stream.
TEST(NavData, ReadsTheGzippedFilesOfADataFolder) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("navdata_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Navaids");
    std::filesystem::create_directories(dir / "Airports");
    // Each stream is a temporary that closes at the end of its statement, so the files are fully
    // written before load reads them.
    for (const char* file : {"Navaids/nav.dat", "Airports/apt.dat"})
        std::ofstream(dir / (std::string(file) + ".gz"), std::ios::binary) << gzip(read_text(FIXTURE + "/" + file));
    Database db = Database::load(dir.string());
    EXPECT_EQ(db.ils().size(), 7u);
    EXPECT_EQ(db.airports().size(), 2u);
    EXPECT_EQ(find_directory(dir.string()), dir.string());
    ::setenv("FG_ROOT", dir.c_str(), 1);
    // Without an argument the folder comes from FG_ROOT, so the variable must be set before this
    // call. It is cleared afterwards so that later tests in the process don't see it.
    EXPECT_EQ(find_directory(), dir.string());
    ::unsetenv("FG_ROOT");
    // Cut short in the middle of the gzip stream.
    std::string packed = gzip(read_text(FIXTURE + "/Airports/apt.dat"));
    // Only apt.dat.gz is overwritten; nav.dat.gz stays whole, so the error can come only from the
    // cut file.
    std::ofstream(dir / "Airports/apt.dat.gz", std::ios::binary) << packed.substr(0, packed.size() / 2);
    try {
        Database::load(dir.string());
        ADD_FAILURE() << "a truncated apt.dat.gz loaded";
    } catch (const NavDataError& e) {
        EXPECT_NE(std::string(e.what()).find("gzip data ends early"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
    // A folder that is gone gives the same exception type as a damaged file.
    EXPECT_THROW(Database::load(dir.string()), NavDataError);
}

// Damaged files end in an error that names the file, the line and the fault.
TEST(NavData, RefusesDamagedFilesClearly) {
    const std::string nav = read_text(FIXTURE + "/Navaids/nav.dat"), apt = read_text(FIXTURE + "/Airports/apt.dat");
    const std::string nav_head = "I\n810 Version\n", apt_head = "I\n1000 Version\n";
    struct Row {
        const char* what;
        // Each row damages one of the two texts and leaves the other whole, so the error has a
        // single cause.
        std::string nav, apt;
        // Looked for as a part of the message, so a row may give the file and line or just the
        // fault.
        const char* error;
    } rows[] = {
        {"empty nav.dat",          "",                                    apt, "nav.dat:1: empty"},
        {"not nav.dat",            "<html>\n",                            apt, "nav.dat:1: not nav.dat"},
        {"another version",        "I\n1150 Version\n99\n",               apt, "nav.dat:2: not a version this reader knows (810)"},
        {"cut short",              nav.substr(0, nav.find("\n12 ") + 1),        apt, "ends without its closing '99' line"},
        {"latitude",               nav_head + "3 91.0 4.0 0 11460 100 0.0 BUB X\n99\n", apt, "nav.dat:3: bad latitude '91.0'"},
        {"too few fields",         nav_head + "4 50.0 4.0 184 11035\n99\n", apt, "nav.dat:3: a row of type 4 needs at least 9 fields"},
        {"no runway",              nav_head + "6 50.0 4.0 184 11035 10 300249.913 IBL\n99\n", apt, "needs at least 9 fields"},
        {"glide angle",            nav_head + "6 50.0 4.0 184 11035 10 9100249.9 IBL EBBR 25L GS\n99\n", apt, "bad glide slope angle"},
        {"NaN",                    nav_head + "3 nan 4.0 0 11460 100 0.0 BUB X\n99\n", apt, "bad latitude 'nan'"},
        {"a line without end",     nav_head + std::string(5000, '3') + "\n99\n", apt, "nav.dat:3: a line longer than 4096 bytes"},
        {"ident",                  nav_head + "3 50 4 0 11460 100 0.0 B\x01U X\n99\n", apt, "bad ident"},
        {"apt.dat cut short",      nav, apt.substr(0, apt.size() - 5), "apt.dat:10: ends without its closing '99' line"},
        {"runway before airport",  nav, apt_head + "100 45 1 1 0 1 2 0 07L 50.9 4.4 0 0 3 0 1 1 25R 50.9 4.5 0 0 3 2 1 1\n99\n", "apt.dat:3: a runway before any airport"},
        {"runway with one end",    nav, apt_head + "1 184 1 0 EBBR B\n100 45 1 1 0 1 2 0 07L 50.9 4.4 0 0 3 0 1 1\n99\n", "apt.dat:4: a runway row (100) needs both its ends"},
        {"airport elevation",      nav, apt_head + "1 1e9 1 0 EBBR B\n99\n", "apt.dat:3: bad airport elevation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The texts are read from memory; the names handed to read are the ones the errors begin
        // with.
        WholeText nav_text(row.nav), apt_text(row.apt);
        try {
            Database::read(nav_text, "nav.dat", apt_text, "apt.dat");
            ADD_FAILURE() << "read";
        } catch (const NavDataError& e) {
            EXPECT_NE(std::string(e.what()).find(row.error), std::string::npos) << e.what();
        }
    }
}

// apt.dat's older version: a runway by its middle, heading and length, its
// displaced thresholds "end1.end2" in feet; taxiways left out.
TEST(NavData, ReadsVersion810Runways) {
    std::string nav = "I\n810 Version\n99\n";
    // In 0500.0000 the part before the point is 07R's displacement, 500 ft, and the part after it
    // is 25L's, none. The xxx row is a taxiway, which is why one runway is expected.
    std::string apt = "I\n810 Version\n1 184 1 0 XTST Test\n"
                      "10 50.0 4.0 07R 70.00 10000 0500.0000 0000.0000 150 111111 01 0 3 0.25 1\n"
                      "10 50.0 4.01 xxx 70.00 1000 0.0 0.0 50 111111 01 0 3 0.25 1\n99\n";
    WholeText nav_text(nav), apt_text(apt);
    Database db = Database::read(nav_text, "nav", apt_text, "apt");
    const Airport* a = db.airport("XTST");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->runways.size(), 1u);
    // The row names only 07R. The other end is worked out: 7 + 18 = 25, with right turned to left.
    const RunwayEnd *r07 = a->runway_end("07R"), *r25 = a->runway_end("25L");
    ASSERT_TRUE(r07 && r25);
    double length = geo::ellipsoid_inverse(r07->threshold, r25->threshold).distance_m;
    // 10000 ft less the 500 ft displaced at 07R leaves 9500 ft, about 2895.6 m, between the
    // thresholds.
    EXPECT_NEAR(length, 9500 * geo::METRES_PER_FOOT, 1.0);
    // The azimuth is taken at 07R's threshold, some 1.4 km from the middle, where the meridians'
    // convergence at 50 degrees north shifts it by about 0.014 degrees.
    EXPECT_NEAR(geo::ellipsoid_inverse(r07->threshold, r25->threshold).azimuth_deg, 70.0, 0.03); // 70 at the middle
    EXPECT_NEAR(r07->displaced_m, 500 * geo::METRES_PER_FOOT, 1e-6);
}

} // namespace
