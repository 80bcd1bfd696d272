/*
 * Puts what a replay derived from its recording into text for people and JSON for the web page,
 * reading the Replay's Flight through const references. describe builds the text; summary_json
 * gives much the same facts as fields and carries that text whole. Both share helpers with
 * replay_marks, so landings and localizers are named alike. A CSV recording gets one line of text,
 * its basic fields and no marks. replay_state_json joins the marks to the Simulation's clock.
 */
#include "sim/replay_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "sim/simulation.h"
#include "sim/navdata_fit.h"

namespace sim {

// A NaN counts as 0, and the value is held to 0 to 1e9 before lround, so it fits a long of 32 bits
// and the buffer. For 3725.6 the rounding gives 3726, which prints as 1:02:06.
std::string clock_text(double seconds) {
    long s = std::lround(std::isnan(seconds) ? 0.0 : std::fmin(std::fmax(seconds, 0.0), 1e9));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

namespace {

// Text beyond 255 characters is cut off, so it suits short pieces. A std::string must be passed as
// its c_str(), since C varargs take it no other way.
std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string place(geo::LatLon p) {
    // Brings any longitude to the range from -180 to 180, so the letter can follow its sign: 190
    // becomes 370, wraps to 10 and ends as -170, printed as 170.0000 W.
    double lon = geo::wrap360(p.longitude + 180.0) - 180.0;
    return format("%.4f %c %.4f %c", std::fabs(p.latitude), p.latitude < 0 ? 'S' : 'N', std::fabs(lon),
                  lon < 0 ? 'W' : 'E');
}

const char* source_name(ElevationSource source) { return name_of(source); }

const char* format_name(Replay::Format f) {
    switch (f) {
    case Replay::Format::adsb_rows: return "ADS-B rows";
    case Replay::Format::adsb_trace: return "ADS-B full trace";
    case Replay::Format::csv: return "a recorded session (CSV)";
    }
    return "?";
}

using Json = nlohmann::ordered_json;

// A number as the page is given it: six significant digits, a whole one
// without a fraction; null when it is no number.
Json json_number(double v) {
    if (!std::isfinite(v)) return nullptr;
    double rounded = std::strtod(format("%.6g", v).c_str(), nullptr);
    // The limit keeps the cast within int64_t. Rounding comes first, so a large value loses its
    // last digits: 1234567.8 becomes 1.23457e+06 and goes out as 1234570.
    if (std::fabs(rounded) < 1e15 && rounded == std::trunc(rounded)) return static_cast<int64_t>(rounded);
    return rounded;
}

// Compact, UTF-8 kept; a byte that is not UTF-8 (a name from a navigation
// file) becomes U+FFFD rather than stopping the answer.
std::string json_text(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string span_name(const PhaseSpan& s) {
    if (!s.phase) return "no data";
    // Asked before the phase's own name, so a span that belongs to an approach shows its number,
    // counted from 1 where the index counts from 0.
    if (s.approach) return format("approach %zu", *s.approach + 1);
    return name_of(*s.phase);
}

// The touchdowns: where the timeline's landings start.
std::vector<double> landings(const Flight& f) {
    std::vector<double> times;
    for (const PhaseSpan& s : f.timeline)
        if (s.phase == Phase::landing) times.push_back(s.from);
    return times;
}

// The course of an approach's localizer as a pilot says it: whole degrees, 1 to 360.
std::string localizer_name(const Flight& f, const Approach& a) {
    // Rounding can give 0 as well as 360, and both are said as 360: 0.3 rounds to 0, 359.7 to 360.
    long course = std::lround(geo::wrap360(f.runways.at(a.runway).localizer.course_deg));
    return format("the %03ld\u00b0 localizer", course == 0 ? 360 : course);
}

// Entries separated by commas, in lines of at most WIDTH characters, the
// first after `head`, the others indented.
constexpr std::size_t WIDTH = 80;
// line repeats what text holds since its last break, and exists to be measured. With 70 characters
// in it, an entry of 9 with its comma still fits (70 + 1 + 9 = 80) and one of 10 starts a new
// line. An entry longer than WIDTH is left uncut.
std::string wrapped(const std::string& head, const std::vector<std::string>& entries) {
    std::string text = head, line = head;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        std::string entry = entries[k] + (k + 1 < entries.size() ? "," : "");
        if (line.size() > 2 && line.size() + 1 + entry.size() > WIDTH) {
            text += "\n ";
            line = " ";
        }
        text += " " + entry;
        line += " " + entry;
    }
    return text + "\n";
}

// How an airfield's elevation was guessed from the approaches to it, one
// line for each kind of approach.
std::string guessed_elevation(const Airfield& a) {
    // Those that neither landed nor passed low: of 5 approaches with 2 landings and 1 low pass, 2
    // climbed away. The counts are unsigned, so evidence must be no smaller than the other two
    // together.
    std::size_t climbs = a.evidence - a.landed - a.passes;
    std::string text = format("  a guess from %zu approach%s, none seen on the ground there:\n", a.evidence,
                              a.evidence == 1 ? "" : "es");
    if (a.landed > 0) text += format("    %zu landing%s: its lowest report\n", a.landed, a.landed == 1 ? "" : "s");
    if (a.passes > 0)
        text += format("    %zu low pass%s along the runway: the lowest taken as %.0f ft above it\n", a.passes,
                       a.passes == 1 ? "" : "es", LOW_PASS_HEIGHT_FT);
    if (climbs > 0)
        text += format("    %zu climbed away: the lowest taken as %.0f ft above it (a decision height)\n", climbs,
                       DECISION_HEIGHT_FT);
    return text;
}

} // namespace

std::string describe(const Replay& replay) {
    std::string text = format("%s, %zu samples over %s", format_name(replay.format()), replay.sample_count(),
                              clock_text(replay.end_time() - replay.start_time()).c_str());
    if (replay.skipped_rows() > 0) text += format(" (%zu rows left out)", replay.skipped_rows());
    text += "\n";
    if (replay.format() == Replay::Format::csv) return text;
    const Flight& f = replay.flight();
    bool known = false;
    for (const Airfield& a : f.airfields.list) {
        if (!a.elevation_ft) continue;
        // Set before the database's airfields are passed over, so one of those is enough to keep
        // the line about missing elevations out.
        known = true;
        if (a.source == ElevationSource::database) continue; // said with the database's lines below
        text += format("airfield at %s, elevation %.0f ft (pressure altitude)\n", place(a.position).c_str(),
                       *a.elevation_ft);
        if (a.source == ElevationSource::approaches)
            text += guessed_elevation(a);
        else
            text += format("  from %zu %s%s\n", a.evidence, source_name(a.source),
                           a.stopped ? "; the aircraft taxied there" : "");
    }
    if (!known) text += "no airfield's elevation in the recording: heights count from sea level\n";
    text += describe_navdata(f);
    for (const Runway& r : f.runways)
        if (!r.from_database) // the database's are said above
            text += format("localizer on course %.1f, touchdown at %s, elevation %.0f ft\n", r.localizer.course_deg,
                           place(r.localizer.touchdown).c_str(), r.localizer.elevation_ft);
    if (f.runways.empty()) text += "no approaches line up on a runway: no localizer\n";
    if (!f.approaches.empty())
        text += format("%zu approach%s:\n", f.approaches.size(), f.approaches.size() == 1 ? "" : "es");
    for (std::size_t k = 0; k < f.approaches.size(); ++k) {
        const Approach& a = f.approaches[k];
        text += format("  approach %zu to %s at %s, ", k + 1, localizer_name(f, a).c_str(), clock_text(a.from).c_str());
        // The height above the field: the lowest report less the field's elevation at the
        // approach's end, so 1250 ft over a field at 1050 ft reads as 200 ft. Where no elevation
        // is known, 0 is taken and the height counts from sea level.
        text += a.landed ? std::string("landed\n")
                         : format("lowest %.0f ft\n", a.lowest_ft - f.elevation.at(a.to).value_or(0.0));
    }
    std::vector<std::string> touchdowns;
    for (double t : landings(f)) touchdowns.push_back(clock_text(t));
    text += touchdowns.empty() ? "no landing\n"
                               : wrapped(format("%zu landing%s at", touchdowns.size(), touchdowns.size() == 1 ? "" : "s"),
                                         touchdowns);
    // The tanks are read at time 0, where an ADS-B recording starts. The burn printed is the
    // plan's times its scale: 20000 lb at 0.9 reads as 18000 lb, followed by the 90 %.
    const FuelPlan& fuel = f.fuel;
    text += format("fuel at the start: %.0f lb (left %.0f %%, right %.0f %%, centre %.0f %%)\n  %zu leg%s burning %.0f lb",
                   fuel.loaded_lb, fuel.left.at(0).value_or(0), fuel.right.at(0).value_or(0),
                   fuel.centre.at(0).value_or(0), fuel.legs, fuel.legs == 1 ? "" : "s", fuel.burned_lb * fuel.burn_scale);
    if (fuel.burn_scale < 1.0) text += format(" (%.0f %% of the model's flow, to last the flight)", fuel.burn_scale * 100);
    text += "\n";
    std::vector<std::string> phases;
    for (const PhaseSpan& s : f.timeline) phases.push_back(clock_text(s.from) + " " + span_name(s));
    return text + wrapped("phases:", phases);
}

std::string summary_json(const Replay& replay) {
    Json json = Json::object();
    json["format"] = replay.format() == Replay::Format::csv ? "csv" : "ads-b";
    json["samples"] = replay.sample_count();
    json["duration_s"] = json_number(replay.end_time() - replay.start_time());
    if (replay.format() != Replay::Format::csv) {
        const Flight& f = replay.flight();
        // An ordered_json keeps its members in a vector, so adding a key can move the values
        // already there. Each reference taken here is therefore used up before the next key is
        // added; keep that order when adding fields.
        Json& airfields = json["airfields"] = Json::array();
        for (const Airfield& a : f.airfields.list)
            if (a.elevation_ft)
                airfields.push_back({{"latitude", json_number(a.position.latitude)},
                                     {"longitude", json_number(geo::wrap360(a.position.longitude + 180.0) - 180.0)},
                                     {"elevation_ft", json_number(*a.elevation_ft)},
                                     {"from", source_name(a.source)},
                                     {"evidence", a.evidence}});
        Json& localizers = json["localizers"] = Json::array();
        // Every runway is written in the order of the Flight's list, which an approach's
        // "localizer" index below relies on. The touchdown's inner braces hold two numbers, so
        // they become an array, latitude first.
        for (const Runway& r : f.runways)
            localizers.push_back({{"course", json_number(r.localizer.course_deg)},
                                  {"touchdown", {json_number(r.localizer.touchdown.latitude),
                                                 json_number(r.localizer.touchdown.longitude)}},
                                  {"elevation_ft", json_number(r.localizer.elevation_ft)},
                                  {"approaches", r.approaches},
                                  {"landings", r.landings}});
        Json& approaches = json["approaches"] = Json::array();
        for (std::size_t k = 0; k < f.approaches.size(); ++k) {
            const Approach& a = f.approaches[k];
            // "number" counts from 1 as the text does, while "localizer" counts from 0.
            // "lowest_ft" is the height over the field, worked out as in describe.
            approaches.push_back({{"number", k + 1},
                                  {"t", json_number(a.from)},
                                  {"to", json_number(a.to)},
                                  {"localizer", a.runway},
                                  {"lowest_ft", json_number(a.lowest_ft - f.elevation.at(a.to).value_or(0.0))},
                                  {"landed", a.landed}});
        }
        Json& touchdowns = json["landings"] = Json::array();
        for (double t : landings(f)) touchdowns.push_back(json_number(t));
        json["fuel_at_start_lb"] = json_number(f.fuel.loaded_lb);
        Json& phases = json["phases"] = Json::array();
        for (const PhaseSpan& s : f.timeline)
            phases.push_back({{"t", json_number(s.from)}, {"to", json_number(s.to)}, {"phase", span_name(s)}});
    }
    json["text"] = describe(replay);
    return json_text(json);
}

std::vector<ReplayMark> replay_marks(const Replay& replay) {
    std::vector<ReplayMark> marks;
    if (replay.format() == Replay::Format::csv) return marks;
    const Flight& f = replay.flight();
    for (std::size_t k = 0; k < f.approaches.size(); ++k)
        marks.push_back({f.approaches[k].from, ReplayMark::Kind::approach,
                         format("approach %zu to %s", k + 1, localizer_name(f, f.approaches[k]).c_str())});
    for (double t : landings(f)) marks.push_back({t, ReplayMark::Kind::landing, "landing"});
    // Approaches were added first, and a stable sort keeps an approach ahead of a landing at the
    // same moment.
    std::stable_sort(marks.begin(), marks.end(), [](const ReplayMark& a, const ReplayMark& b) { return a.t < b.t; });
    return marks;
}

std::string replay_state_json(const Simulation& simulation) {
    const std::optional<Simulation::ReplayClock> clock = simulation.replay_clock();
    if (!clock || !simulation.replay()) return "null";
    Json json = {{"time", json_number(clock->time)},     {"length", json_number(clock->length)},
                 {"playing", clock->playing},            {"speed", json_number(clock->speed)},
                 {"ended", clock->ended},                {"marks", Json::array()}};
    // The marks are in the recording's own time, but the clock's time counts from the recording's
    // start; taking the start off puts both on one scale.
    for (const ReplayMark& mark : replay_marks(*simulation.replay()))
        json["marks"].push_back({{"t", json_number(mark.t - simulation.replay()->start_time())},
                                 {"kind", mark.kind == ReplayMark::Kind::approach ? "approach" : "landing"},
                                 {"label", mark.label}});
    return json_text(json);
}

} // namespace sim
