// The replays against FlightGear's real navigation database (Debian's
// flightgear-data-base, or $FG_ROOT): both files read whole, and the shared
// recordings flown on the real ILS of their airports. A step of its own
// (scripts/test-flightgear), where FlightGear's data is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "sim/navdata.h"
#include "sim/replay.h"
#include "sim/replay_summary.h"

namespace {

using namespace sim;

const navdata::Database& real() {
    static const std::shared_ptr<const navdata::Database> db = [] {
        std::optional<std::string> dir = navdata::find_directory();
        if (!dir) throw std::runtime_error("no FlightGear data (Navaids/nav.dat.gz) at $FG_ROOT or /usr/share/games/flightgear");
        return std::make_shared<const navdata::Database>(navdata::Database::load(*dir));
    }();
    return *db;
}

struct UsingRealDatabase {
    UsingRealDatabase() { navdata::use(std::shared_ptr<const navdata::Database>(&real(), [](const navdata::Database*) {})); }
    ~UsingRealDatabase() { navdata::use(std::shared_ptr<const navdata::Database>()); }
};

TEST(RealNavData, ReadsBothFilesWhole) {
    const navdata::Database& db = real();
    EXPECT_GT(db.ils().size(), 3000u);
    EXPECT_GT(db.airports().size(), 20000u);
    const navdata::Ils* ils = db.ils_of("EBBR", "25L");
    ASSERT_TRUE(ils);
    EXPECT_EQ(ils->localizer->ident, "IBL");
    ASSERT_TRUE(ils->threshold);
    EXPECT_EQ(db.airport("KDEN")->elevation_ft, 5431.0);
}

// Each shared recording: every approach on a real ILS of its airports.
TEST(RealNavData, TheSharedFlightsFlyTheRealIls) {
    UsingRealDatabase using_real;
    struct Row {
        const char* file;
        std::vector<std::string> airports;
        std::size_t fewest_approaches;
    } rows[] = {
        {"calibration_brussels_ils.json.gz", {"EBBR"}, 8},
        {"readsb_trace_full_ac671b.json.gz", {"KMSP", "KDEN"}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        Replay replay = Replay::load(std::string(GAUGE_FLIGHTS_DIR) + "/" + row.file);
        SCOPED_TRACE(describe(replay));
        EXPECT_GE(replay.flight().approaches.size(), row.fewest_approaches);
        for (const Approach& a : replay.flight().approaches) {
            const Runway& runway = replay.runways().at(a.runway);
            EXPECT_TRUE(runway.from_database) << a.from;
            std::string airport = runway.localizer.name.substr(0, runway.localizer.name.find(' '));
            EXPECT_NE(std::find(row.airports.begin(), row.airports.end(), airport), row.airports.end()) << airport;
        }
        for (const std::string& icao : row.airports)
            EXPECT_NE(describe(replay).find(icao + ": elevation"), std::string::npos) << icao;
    }
}

} // namespace
