/*
 * Matches a flight's recorded path to the localizers and airports of the navigation database, and
 * looks single stations up by name. fit_database_runways assigns rows to localizers, joins the
 * rows into approaches, and estimates for each airfield an offset in feet: recorded pressure
 * altitude minus true elevation. That offset is then added to the database's elevations, so that
 * runways and airfields stand in the same altitudes as the flight. add_database_airfields takes
 * the finished fit and the airfields already filled in, so it has to run afterwards.
 * describe_navdata only reads the results stored in the flight.
 */
#include "sim/navdata_fit.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <map>

#include "sim/flight_derive.h"

namespace sim {

using namespace geo;

namespace {

// Two miles more than LOCALIZER_RANGE_M, which makes the real cut on the ellipsoidal distance. The
// same radius finds the localizers around a touchdown.
constexpr double SEARCH_RADIUS_M = 20.0 * METRES_PER_NM;  // localizers looked for around each row
constexpr double LOCALIZER_RANGE_M = 18.0 * METRES_PER_NM;
constexpr double TRACK_SPREAD_DEG = 30.0;
// Both limits compare a recorded pressure altitude with a true elevation before the day's pressure
// is known, so they must stay wide enough to absorb that error. The first is tested on each row,
// the second on the lowest point of a whole approach.
constexpr double HIGHEST_ABOVE_FIELD_FT = 6000.0, LOWEST_ABOVE_FIELD_FT = 3000.0;
// The gap may separate two rows of one approach; twice the gap is how long after the last row a
// landing still belongs to it.
constexpr double APPROACH_GAP_S = 90.0, SHORTEST_APPROACH_S = 30.0;
constexpr std::size_t FEWEST_ROWS = 3;
constexpr double BOTTOM_AFTER_S = 60.0;
// Serves three tests: a touch against the touchdown point of an approach, two places being one
// airfield, and the airport a touch belongs to.
constexpr double AT_AIRPORT_M = 5000.0;
// Rows that tell the day's pressure from a glide path: 1 to 8 NM before its
// antenna, descending as on a glide path.
constexpr double GLIDE_FROM_M = 1.0 * METRES_PER_NM, GLIDE_TO_M = 8.0 * METRES_PER_NM;
// Many rows on glide paths tell it finer than touchdowns (whose altitudes lag
// and come in steps of 25 ft) where the two agree; where they do not, the
// paths were flown off the glide path (calibration runs above and below it)
// and the touchdowns tell.
constexpr std::size_t FEWEST_GLIDE_ROWS = 6, MANY_GLIDE_ROWS = 12;
constexpr double GLIDES_AGREE_FT = 60.0;
constexpr double MAX_PRESSURE_OFFSET_FT = 2000.0; // about 70 hPa either way

// The touchdown point: abeam the glide slope's antenna, else 300 m past the
// threshold, else 3000 m before the localizer.
LatLon touchdown_of(const navdata::Ils& ils) {
    const navdata::Navaid& loc = *ils.localizer;
    double back = loc.course_deg + 180.0;
    if (ils.glide_slope) {
        Geodesic g = ellipsoid_inverse(loc.position, ils.glide_slope->position);
        // The antenna stands beside the runway, so its distance is projected onto the centreline:
        // 2800 m away and 3 degrees off the back course gives 2800 * cos 3 = 2796 m back from the
        // localizer.
        return ellipsoid_destination(loc.position, back, g.distance_m * std::cos(radians(g.azimuth_deg - back)));
    }
    if (ils.threshold) return ellipsoid_destination(ils.threshold->threshold, loc.course_deg, 300.0);
    return ellipsoid_destination(loc.position, back, LOCALIZER_PAST_TOUCHDOWN_M);
}

// The runway's elevation where the glide path meets it: its antenna's; else
// the airport's.
double runway_elevation(const navdata::Ils& ils) {
    if (ils.glide_slope) return ils.glide_slope->elevation_ft;
    return ils.airport ? ils.airport->elevation_ft : ils.localizer->elevation_ft;
}

// Stands for the whole field rather than one runway's touchdown zone, so it ignores the glide
// slope's antenna. The localizer's own elevation fills in when apt.dat does not know the airport.
double field_elevation(const navdata::Ils& ils) {
    return ils.airport ? ils.airport->elevation_ft : ils.localizer->elevation_ft;
}

// Where the ILS's airfield is: its airport's middle, else the touchdown.
LatLon field_position(const navdata::Ils& ils) { return ils.airport ? ils.airport->position : touchdown_of(ils); }

// What the flight tells about the pressure at one airfield. The vectors gather samples whose
// median gives offset_ft; a `from` still at standard after the first pass marks a field without
// enough evidence of its own.
struct FieldEvidence {
    LatLon position;
    std::string icao;
    double elevation_ft;
    // QNH in hPa, while the two offsets are feet of recorded altitude above the true elevation:
    // positive on a day of low pressure.
    std::vector<double> reported_qnh, touchdown_offsets, glide_offsets;
    // These two count visits to the field and are added up for Airfield::evidence; `evidence`
    // below counts the samples behind the chosen offset.
    std::size_t approaches = 0, touches = 0;
    double offset_ft = 0;
    PressureSource from = PressureSource::standard;
    std::size_t evidence = 0;
};

} // namespace

// `offset` lifts each elevation from true feet to the flight's pressure altitude: an antenna at
// 180 ft with an offset of 270 goes to 450. Leaving one out would put the aid and the flight on
// different scales. With 0 the elevations stay true.
NavAid nav_aid_of(const navdata::Ils& ils, double offset) {
    const navdata::Navaid& loc = *ils.localizer;
    NavAid aid;
    aid.kind = NavAid::Kind::localizer;
    aid.position = loc.position;
    aid.elevation_ft = runway_elevation(ils) + offset;
    aid.course_deg = loc.course_deg;
    aid.course_width_deg = ils.course_width_deg;
    aid.touchdown = touchdown_of(ils);
    if (ils.glide_slope) {
        aid.glide_path_deg = ils.glide_slope->glide_angle_deg;
        aid.glide_slope_at = ils.glide_slope->position;
        aid.glide_slope_elevation_ft = ils.glide_slope->elevation_ft + offset;
    }
    if (ils.dme) {
        aid.dme_at = ils.dme->position;
        aid.dme_elevation_ft = ils.dme->elevation_ft + offset;
        aid.dme_bias_nm = ils.dme->dme_bias_nm;
    }
    // The index carries the order outer, middle, inner over to the aid; a marker the ILS lacks
    // leaves its slot untouched.
    for (std::size_t m = 0; m < 3; ++m)
        if (ils.markers[m]) aid.markers[m] = ils.markers[m]->position;
    aid.name = ils.name();
    return aid;
}

// Takes a station that has no Ils: find_nav_aid sends NDBs and lone DMEs here as well as VORs, and
// they get the same kind. The elevation stays true, without a pressure offset.
NavAid nav_aid_of(const navdata::Navaid& station) {
    NavAid aid;
    aid.kind = NavAid::Kind::vor;
    aid.position = station.position;
    aid.elevation_ft = station.elevation_ft;
    char name[64];
    std::snprintf(name, sizeof name, "%s %.2f", station.ident.c_str(), station.frequency);
    aid.name = name;
    return aid;
}

// Accepts AIRPORT/RUNWAY, IDENT/FREQUENCY, a bare ident or a bare frequency. `error` is written
// only when nothing is returned, so a caller should look at the result and not at the text.
std::optional<NavAid> find_nav_aid(const navdata::Database& db, std::string_view name, std::optional<LatLon> near,
                                   std::string& error) {
    std::string_view first = name.substr(0, name.find('/'));
    // A name that ends in its slash gives an empty second part too, and is then read like one
    // without a slash.
    std::string_view second = name.find('/') == std::string_view::npos ? std::string_view() : name.substr(name.find('/') + 1);
    // A known airport before the slash settles the reading: a runway without an ILS is an error,
    // and is not tried again as a frequency.
    if (db.airport(first) && !second.empty()) {
        if (const navdata::Ils* ils = db.ils_of(first, second)) return nav_aid_of(*ils);
        error = "no ILS for runway " + std::string(second) + " of " + std::string(first) + " in the navigation database";
        return std::nullopt;
    }
    auto frequency_of = [](std::string_view text) -> std::optional<double> {
        double v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text must be a number, so "25L" or "110.35X" is no frequency. The range takes
        // in both the MHz of VORs and localizers and the kHz of NDBs; written as a negated test,
        // it refuses NaN as well.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(v >= 100.0 && v <= 1800.0))
            return std::nullopt;
        return v;
    };
    std::optional<double> frequency = frequency_of(second.empty() ? first : second);
    // A bare number is a frequency, and the empty ident then matches every station on it.
    std::string_view ident = second.empty() && frequency ? std::string_view() : first;
    if (!second.empty() && !frequency) {
        error = "'" + std::string(name) + "' is neither AIRPORT/RUNWAY nor IDENT/FREQUENCY";
        return std::nullopt;
    }
    // The stations that match: localizers (as their ILS), VORs, NDBs and
    // DMEs alone; a VOR's DME goes with the VOR.
    struct Match {
        const navdata::Navaid* aid;
        const navdata::Ils* ils;
    };
    std::vector<Match> matches;
    // Keyed by address: the lookup below works only because Ils::localizer points at the elements
    // of navaids() themselves, not at copies.
    std::map<const navdata::Navaid*, const navdata::Ils*> ils_of;
    for (const navdata::Ils& i : db.ils()) ils_of[i.localizer] = &i;
    for (const navdata::Navaid& a : db.navaids()) {
        using Type = navdata::Navaid::Type;
        if (a.type != Type::vor && a.type != Type::ndb && a.type != Type::dme && !a.is_localizer()) continue;
        if (!ident.empty() && a.ident != ident) continue;
        // Decimal frequencies are not exact in binary, so equality needs a margin; 0.001 still
        // tells 110.30 from 110.35.
        if (frequency && std::fabs(a.frequency - *frequency) > 0.001) continue;
        auto it = ils_of.find(&a);
        matches.push_back({&a, it == ils_of.end() ? nullptr : it->second});
    }
    // The place only breaks ties: a single match is taken however far away it is.
    if (near && matches.size() > 1) {
        auto distance = [&](const Match& m) { return distance_m(*near, m.aid->position); };
        auto best = std::min_element(matches.begin(), matches.end(),
                                     [&](const Match& a, const Match& b) { return distance(a) < distance(b); });
        // With even the nearest beyond 300 km all matches stay, and the name is reported as
        // ambiguous. The braces copy the chosen match before the vector is overwritten.
        if (distance(*best) <= 300000.0) matches = {*best};
    }
    if (matches.size() == 1) {
        const Match& m = matches.front();
        if (m.ils) return nav_aid_of(*m.ils, 0.0);
        return nav_aid_of(*m.aid);
    }
    if (matches.empty()) {
        error = "no navigation aid '" + std::string(name) + "' in the navigation database";
        return std::nullopt;
    }
    error = std::to_string(matches.size()) + " navigation aids match '" + std::string(name) + "':";
    // The count above is complete but the list stops at five: seven matches print five stations
    // with four semicolons between them.
    for (std::size_t k = 0; k < matches.size() && k < 5; ++k) {
        const navdata::Navaid& a = *matches[k].aid;
        char text[120];
        std::snprintf(text, sizeof text, " %s %.2f at %.2f %.2f%s", a.ident.c_str(), a.frequency, a.position.latitude,
                      a.position.longitude, k + 1 < std::min<std::size_t>(matches.size(), 5) ? ";" : "");
        error += text;
    }
    error += " (name it IDENT/FREQUENCY or AIRPORT/RUNWAY)";
    return std::nullopt;
}

// The entries of path.times, positions and tracks go together by index. In the result,
// Approach::runway indexes fit.runways, and the airfields used are written into `fields`.
RunwayFit fit_database_runways(const Flight& f, const Path& path, const std::vector<Touch>& touches,
                               const navdata::Database& db, Airfields& fields) {
    const auto& times = path.times;
    const auto& positions = path.positions;
    RunwayFit fit;

    // Each row on the localizer it lies most centrally on.
    std::vector<const navdata::Ils*> on(times.size(), nullptr);
    for (std::size_t j = 0; j < times.size(); ++j) {
        double t = times[j];
        // An unknown ground state counts as on the ground here, so that only rows known to be
        // airborne can start or extend an approach.
        if (f.ground.at(t).value_or(1.0) != 0.0) continue;
        std::optional<double> altitude = f.altitude.at(t);
        double gs = f.ground_speed.at(t).value_or(0.0), track = path.tracks[j];
        if (!altitude || gs < 50.0 || gs > 300.0) continue;
        // Folds the longitude into -180 to 180 for the database search: 190 becomes 370, wraps to
        // 10, and ends as -170.
        LatLon here{positions[j].latitude, wrap360(positions[j].longitude + 180.0) - 180.0};
        // Measured in full-scale deflections, so starting at 1 refuses rows outside the
        // localizer's width, and each better candidate tightens the limit.
        double best = 1.0;
        for (const navdata::Ils* ils : db.ils_near(here, SEARCH_RADIUS_M)) {
            const navdata::Navaid& loc = *ils->localizer;
            if (std::fabs(angle_difference(track, loc.course_deg)) > TRACK_SPREAD_DEG) continue;
            if (*altitude - field_elevation(*ils) > HIGHEST_ABOVE_FIELD_FT) continue;
            Geodesic g = ellipsoid_inverse(loc.position, here);
            if (g.distance_m > LOCALIZER_RANGE_M) continue;
            // The bearing from the localizer is compared with its back course: for course 250
            // (back course 70), a bearing of 71 and a width of 2 degrees give 0.5, half of full
            // scale.
            double off = std::fabs(angle_difference(g.azimuth_deg, loc.course_deg + 180.0)) / ils->course_width_deg;
            if (off <= best) best = off, on[j] = ils;
        }
    }

    // The approaches down each localizer: its rows, apart where the recording is.
    std::map<const navdata::Ils*, std::size_t> runway_of;
    std::vector<const navdata::Ils*> runway_ils;
    for (std::size_t j = 0; j < times.size();) {
        const navdata::Ils* ils = on[j];
        if (!ils) {
            ++j;
            continue;
        }
        std::size_t first = j, last = j, rows = 1;
        // The gap runs from the last row on this localizer, so rows on none are bridged: rows at
        // 20 s and 110 s join, at 111 s they do not. A row on another localizer ends the approach
        // at once.
        for (std::size_t k = j + 1; k < times.size() && times[k] - times[last] <= APPROACH_GAP_S; ++k)
            if (on[k] == ils) last = k, ++rows;
            else if (on[k]) break;
        // Resumes right after the last row taken, not where the scan stopped, so rows of another
        // localizer get their own approach. It comes before the tests below, so a rejected run is
        // not scanned again.
        j = last + 1;
        if (rows < FEWEST_ROWS || times[last] - times[first] < SHORTEST_APPROACH_S) continue;
        Approach approach{times[first], times[last], 0, INFINITY, positions[last], false};
        // Looks for the lowest point past the last localizer row too, since the descent may go on
        // after the localizer is lost. Unlike above, an unknown ground state counts as airborne
        // here; only a known ground row stops the search.
        for (std::size_t k = first; k < times.size() && times[k] <= approach.to + BOTTOM_AFTER_S; ++k) {
            if (f.ground.at(times[k]).value_or(0.0) != 0.0) break;
            double altitude = f.altitude.at(times[k]).value_or(INFINITY);
            if (altitude < approach.lowest_ft) approach.lowest_ft = altitude, approach.lowest_at = positions[k];
        }
        // Drops flights along the localizer that never came down towards the runway.
        if (approach.lowest_ft - runway_elevation(*ils) > LOWEST_ABOVE_FIELD_FT) continue;
        for (const Touch& touch : touches)
            if (touch.landing && touch.t >= approach.from && touch.t <= approach.to + 2 * APPROACH_GAP_S &&
                distance_m(touch.position, touchdown_of(*ils)) <= AT_AIRPORT_M)
                approach.landed = true;
        // Numbers the runways in order of first use. fit.runways is later filled in the order of
        // runway_ils, which keeps these indices valid.
        auto [it, added] = runway_of.emplace(ils, runway_ils.size());
        if (added) runway_ils.push_back(ils);
        approach.runway = it->second;
        fit.approaches.push_back(approach);
    }

    // The day's pressure at each airfield used, from its evidence.
    std::vector<FieldEvidence> evidence;
    // Finds the field's evidence or adds it. The reference points into a growing vector, so it
    // must not be kept across another call.
    auto field_at = [&](LatLon place, const navdata::Airport* airport, const navdata::Ils* ils) -> FieldEvidence& {
        std::string icao = airport ? airport->icao : ils ? ils->localizer->airport : "";
        for (FieldEvidence& e : evidence)
            if ((!icao.empty() && e.icao == icao) || distance_m(e.position, place) <= AT_AIRPORT_M) return e;
        double elevation = airport ? airport->elevation_ft : ils ? field_elevation(*ils) : 0.0;
        evidence.push_back({airport ? airport->position : place, icao, elevation, {}, {}, {}});
        return evidence.back();
    };
    auto reported_qnh = [&](double t) {
        // Before the first report there is no QNH: a later setting is not carried back to earlier
        // events.
        return !f.qnh_hpa.empty() && t >= f.qnh_hpa.first_time() ? f.qnh_hpa.at(t, SELECTION_GAP_S, SELECTION_HOLD_S)
                                                                 : std::nullopt;
    };
    for (const Approach& a : fit.approaches) {
        const navdata::Ils& ils = *runway_ils[a.runway];
        FieldEvidence& e = field_at(field_position(ils), ils.airport, &ils);
        ++e.approaches;
        if (auto qnh = reported_qnh(a.to)) e.reported_qnh.push_back(*qnh);
        if (!ils.glide_slope) continue;
        const navdata::Navaid& gs = *ils.glide_slope;
        for (std::size_t j = 0; j < times.size(); ++j) {
            if (times[j] < a.from || times[j] > a.to || on[j] != &ils) continue;
            double vs = f.vertical_rate.at(times[j]).value_or(0.0);
            // Keeps rows descending 300 to 1500 ft/min; 3 degrees at 140 knots is about 740. Level
            // flight below or above the path would spoil the median.
            if (vs > -300.0 || vs < -1500.0) continue;
            Geodesic g = ellipsoid_inverse(gs.position, positions[j]);
            if (g.distance_m < GLIDE_FROM_M || g.distance_m > GLIDE_TO_M) continue;
            // Height of the glide path in feet, with the earth's curvature added because the path
            // is straight: at 9260 m and 3 degrees, 485 m plus 6.7 m is about 1614 ft above the
            // antenna. For an antenna at 180 ft, a recorded 2064 ft then gives an offset of 270.
            double path_ft = gs.elevation_ft + (g.distance_m * std::tan(radians(gs.glide_angle_deg)) +
                                                g.distance_m * g.distance_m / (2 * EARTH_RADIUS_M)) / METRES_PER_FOOT;
            e.glide_offsets.push_back(f.altitude.at(times[j]).value_or(path_ft) - path_ft);
        }
    }
    for (const Touch& touch : touches) {
        if (!touch.altitude_known) continue;
        const navdata::Airport* nearest = nullptr;
        for (const navdata::Airport* airport : db.airports_near(touch.position, AT_AIRPORT_M))
            if (!nearest || distance_m(airport->position, touch.position) < distance_m(nearest->position, touch.position))
                nearest = airport;
        if (!nearest) continue;
        FieldEvidence& e = field_at(nearest->position, nearest, nullptr);
        ++e.touches;
        // The touchdown zone's elevation: the glide slope's antenna of the
        // runway it touched on, else the airport's.
        double zone = nearest->elevation_ft;
        for (const navdata::Ils* ils : db.ils_near(touch.position, SEARCH_RADIUS_M)) {
            if (ils->localizer->airport != nearest->icao || !ils->glide_slope) continue;
            Geodesic g = ellipsoid_inverse(ils->localizer->position, touch.position);
            // The distance sideways from the centreline tells parallel runways apart: 3000 m from
            // the localizer, 1 degree off is 52 m and counts, 1.5 degrees is 79 m and does not.
            if (std::fabs(g.distance_m * std::sin(radians(g.azimuth_deg - ils->localizer->course_deg))) <= 60.0)
                zone = ils->glide_slope->elevation_ft;
        }
        e.touchdown_offsets.push_back(touch.altitude_ft - zone);
        if (auto qnh = reported_qnh(touch.t)) e.reported_qnh.push_back(*qnh);
    }
    std::vector<double> known;
    for (FieldEvidence& e : evidence) {
        // Sources in order of preference: reported QNH, many glide rows, touchdowns, few glide
        // rows. With 40 glide rows at a median of 270, touchdowns at 300 agree and 270 is used;
        // touchdowns at 380 differ by 110 and win.
        if (!e.reported_qnh.empty()) {
            e.offset_ft = pressure_altitude_ft(lower_median(e.reported_qnh));
            e.from = PressureSource::reported, e.evidence = e.reported_qnh.size();
        } else if (e.glide_offsets.size() >= MANY_GLIDE_ROWS &&
                   (e.touchdown_offsets.empty() ||
                    std::fabs(lower_median(e.glide_offsets) - lower_median(e.touchdown_offsets)) <= GLIDES_AGREE_FT)) {
            e.offset_ft = lower_median(e.glide_offsets);
            e.from = PressureSource::glide_paths, e.evidence = e.glide_offsets.size();
        } else if (!e.touchdown_offsets.empty()) {
            e.offset_ft = lower_median(e.touchdown_offsets);
            e.from = PressureSource::touchdowns, e.evidence = e.touchdown_offsets.size();
        } else if (e.glide_offsets.size() >= FEWEST_GLIDE_ROWS) {
            // Reached only without touchdowns and with 6 to 11 glide rows; 12 or more were taken
            // above.
            e.offset_ft = lower_median(e.glide_offsets);
            e.from = PressureSource::glide_paths, e.evidence = e.glide_offsets.size();
        } else {
            // Leaves `from` at standard, which the pass below looks for, and keeps this field out
            // of `known`.
            continue;
        }
        // Bounds the offset before it is lent to other fields through `known`.
        e.offset_ft = std::clamp(e.offset_ft, -MAX_PRESSURE_OFFSET_FT, MAX_PRESSURE_OFFSET_FT);
        known.push_back(e.offset_ft);
    }
    // A field without evidence borrows the median of the others. `known` does not grow here, so
    // borrowed offsets never count as evidence; if it is empty, the offset stays 0 and the source
    // standard.
    for (FieldEvidence& e : evidence)
        if (e.from == PressureSource::standard && !known.empty())
            e.offset_ft = lower_median(known), e.from = PressureSource::other_airfields, e.evidence = known.size();

    for (const FieldEvidence& e : evidence) {
        Airfield* field = fields.at(e.position);
        if (!field) continue;
        // Pressure altitude, to compare with the flight's; true_elevation_ft keeps the database's
        // figure, and their difference is the offset add_database_airfields recovers.
        field->elevation_ft = e.elevation_ft + e.offset_ft;
        field->source = ElevationSource::database;
        field->evidence = e.approaches + e.touches;
        field->icao = e.icao;
        field->true_elevation_ft = e.elevation_ft;
        field->qnh_hpa = pressure_hpa(e.offset_ft);
        field->pressure_from = e.from;
        field->pressure_evidence = e.evidence;
    }
    for (const navdata::Ils* ils : runway_ils) {
        // Runs after the offsets are settled. The same arguments already made or found this entry
        // for the approaches, so nothing new is added here.
        double offset = field_at(field_position(*ils), ils->airport, ils).offset_ft;
        Runway runway;
        runway.localizer = nav_aid_of(*ils, offset);
        runway.from_database = true;
        fit.runways.push_back(runway);
    }
    for (const Approach& a : fit.approaches) {
        fit.runways[a.runway].approaches += 1;
        fit.runways[a.runway].landings += a.landed;
    }
    return fit;
}

} // namespace sim

namespace sim {

// Gives the database's elevation to airports within 8 km of an approach's lowest point whose field
// has none yet, or only one guessed from approaches.
void add_database_airfields(Airfields& fields, const RunwayFit& fitted, const navdata::Database& db) {
    // Gathered once before the loop, so the fields filled in below do not weigh in the median.
    std::vector<double> known; // the others' pressure, as an offset
    for (const Airfield& a : fields.list)
        if (a.source == ElevationSource::database && a.elevation_ft && a.pressure_from != PressureSource::standard)
            known.push_back(*a.elevation_ft - a.true_elevation_ft);
    for (const Approach& approach : fitted.approaches) {
        const navdata::Airport* nearest = nullptr;
        for (const navdata::Airport* airport : db.airports_near(approach.lowest_at, 8000.0))
            if (!nearest || distance_m(airport->position, approach.lowest_at) < distance_m(nearest->position, approach.lowest_at))
                nearest = airport;
        if (!nearest) continue;
        Airfield* field = fields.near(nearest->position);
        // Elevations from better sources are kept. A field set below has the source database, so a
        // second approach to it changes nothing.
        if (field && field->elevation_ft && field->source != ElevationSource::approaches) continue;
        if (!field && !(field = fields.at(nearest->position))) continue;
        // With no other field to borrow from, the offset is 0: standard pressure, marked as such
        // below.
        double offset = known.empty() ? 0.0 : lower_median(known);
        field->elevation_ft = nearest->elevation_ft + offset;
        field->source = ElevationSource::database;
        field->evidence = 1;
        field->icao = nearest->icao;
        field->true_elevation_ft = nearest->elevation_ft;
        field->qnh_hpa = pressure_hpa(offset);
        field->pressure_from = known.empty() ? PressureSource::standard : PressureSource::other_airfields;
        field->pressure_evidence = known.size();
    }
}

// Text for the reader of a replay, one block per database airfield and ILS; empty when there is
// neither an airfield nor a runway to tell of.
std::string describe_navdata(const Flight& f) {
    std::string text;
    char line[240];
    for (const Airfield& a : f.airfields.list) {
        if (a.source != ElevationSource::database || !a.elevation_ft) continue;
        std::snprintf(line, sizeof line, "%s: elevation %.0f ft (the navigation database)\n", a.icao.c_str(),
                      a.true_elevation_ft);
        text += line;
        if (a.pressure_from == PressureSource::standard) {
            text += "  the pressure unknown: 1013 hPa assumed\n";
            continue;
        }
        std::snprintf(line, sizeof line, "  at QNH %.0f hPa, %.0f ft pressure altitude\n  the pressure from %s (%zu)\n",
                      a.qnh_hpa, *a.elevation_ft, name_of(a.pressure_from), a.pressure_evidence);
        text += line;
    }
    bool derived = false;
    for (const Runway& r : f.runways) {
        if (!r.from_database) {
            derived = true;
            continue;
        }
        std::snprintf(line, sizeof line, "ILS %s (the navigation database)\n  course %.1f, width %.2f, glide path %.1f\n",
                      r.localizer.name.c_str(), r.localizer.course_deg, r.localizer.course_width_deg,
                      r.localizer.glide_path_deg);
        text += line;
    }
    // Said once, however many runways were guessed. The wording depends on whether a shared
    // database is set now: either it had no ILS there, or there was none to ask.
    if (derived)
        text += navdata::shared() ? "other localizers guessed from the flight (no ILS there in the database)\n"
                                  : "localizers guessed from the flight (no navigation database: --navdata DIR)\n";
    return text;
}

} // namespace sim
