// The approaches a flight flew on the real instrument landing systems of the
// navigation database (sim/navdata.h), and the airfields' elevations with the
// day's pressure that go with them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/airfields.h"
#include "sim/localizer_fit.h"
#include "sim/navdata.h"
#include "sim/navigation.h"

namespace sim {

struct Flight;

// A receiver's aid from a database ILS: the localizer's antenna and width,
// the glide slope's antenna and angle, the DME and markers; elevations raised
// by `pressure_offset_ft` (the field's pressure altitude less its elevation).
NavAid nav_aid_of(const navdata::Ils& ils, double pressure_offset_ft = 0.0);
// A VOR, NDB or DME of the database as a VOR-like aid.
NavAid nav_aid_of(const navdata::Navaid& aid);

// A navigation aid by name: "EBBR/25L" (an airport's ILS), an ident ("IBL",
// "BUB") or a frequency in MHz ("110.35"), optionally both ("BUB/114.60").
// Where several match, the nearest to `near` within 300 km (a replay's
// place), else the name must be unique. Returns no value and says why in
// `error` (what matched, when it is ambiguous).
std::optional<NavAid> find_nav_aid(const navdata::Database& db, std::string_view name,
                                   std::optional<geo::LatLon> near, std::string& error);

// An approach is established on a localizer: airborne at approach speeds,
// tracking within 30 degrees of its course, inside its full-scale deflection,
// within 18 NM and 6000 ft of its field, for at least 30 s and coming within
// 3000 ft of the field (descending or level: calibration runs fly both). Each
// row goes to the ILS it lies most centrally on. The airfields of those ILS
// and of every touchdown at a database airport get apt.dat's elevation plus
// the day's pressure, found from the altimeter setting the aircraft reports,
// else the glide paths flown where they agree with the touchdowns there, else
// the touchdowns, else the glide paths, else the other airfields', else the
// standard pressure. `fields` gains or updates them.
RunwayFit fit_database_runways(const Flight& flight, const Path& path, const std::vector<Touch>& touches,
                               const navdata::Database& db, Airfields& fields);

// The database's airports where runways fitted to the flight lie (no ILS
// there, or none flown): apt.dat's elevation plus the pressure of the other
// airfields (else the standard), for those that `fields` knows only from
// approaches or not at all.
void add_database_airfields(Airfields& fields, const RunwayFit& fitted, const navdata::Database& db);

// Lines for the replay's summary: each database airfield's elevation and the
// day's pressure with how it was found, each ILS used, and whether other
// localizers are guessed.
std::string describe_navdata(const Flight& flight);

} // namespace sim
