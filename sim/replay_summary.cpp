#include "sim/replay_summary.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "host/quoted.h"
#include "sim/navdata_fit.h"

namespace sim {

namespace {

std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Hours, minutes and seconds.
std::string clock(double seconds) {
    long s = std::lround(std::fmin(std::fmax(seconds, 0.0), 1e9));
    return format("%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
}

std::string place(geo::LatLon p) {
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

std::string json_number(double v) { return std::isfinite(v) ? format("%.6g", v) : "null"; }

} // namespace

std::string describe(const Replay& replay) {
    std::string text = format("%s, %zu samples over %s", format_name(replay.format()), replay.sample_count(),
                              clock(replay.end_time() - replay.start_time()).c_str());
    if (replay.skipped_rows() > 0) text += format(" (%zu rows left out)", replay.skipped_rows());
    text += "\n";
    if (replay.format() == Replay::Format::csv) return text;
    const Flight& f = replay.flight();
    bool known = false;
    for (const Airfield& a : f.airfields.list) {
        if (!a.elevation_ft) continue;
        known = true;
        text += format("airfield at %s: elevation %.0f ft (pressure altitude), from %zu %s%s\n", place(a.position).c_str(),
                       *a.elevation_ft, a.evidence, source_name(a.source), a.stopped ? "; the aircraft taxied there" : "");
    }
    if (!known) text += "no airfield's elevation in the recording: heights count from sea level\n";
    text += describe_navdata(f);
    for (const Runway& r : f.runways)
        text += format("localizer on course %.1f, touchdown at %s, elevation %.0f ft: %zu approach%s, %zu landing%s\n",
                       r.localizer.course_deg, place(r.localizer.touchdown).c_str(), r.localizer.elevation_ft,
                       r.approaches, r.approaches == 1 ? "" : "es", r.landings, r.landings == 1 ? "" : "s");
    if (f.runways.empty()) text += "no approaches line up on a runway: no localizer\n";
    const FuelPlan& fuel = f.fuel;
    text += format("fuel at the start: %.0f lb (left %.0f %%, right %.0f %%, centre %.0f %%), %zu leg%s burning %.0f lb",
                   fuel.loaded_lb, fuel.left.at(0).value_or(0), fuel.right.at(0).value_or(0),
                   fuel.centre.at(0).value_or(0), fuel.legs, fuel.legs == 1 ? "" : "s", fuel.burned_lb * fuel.burn_scale);
    if (fuel.burn_scale < 1.0) text += format(" (%.0f %% of the model's flow, to last the flight)", fuel.burn_scale * 100);
    text += "\nphases:";
    for (std::size_t k = 0; k < f.phases.size(); ++k)
        text += format("%s %s %s", k == 0 ? "" : ",", clock(f.phases[k].t).c_str(), name_of(f.phases[k].phase));
    return text + "\n";
}

std::string summary_json(const Replay& replay) {
    std::string json = "{\"format\": \"" + std::string(replay.format() == Replay::Format::csv ? "csv" : "ads-b") +
                       "\", \"samples\": " + std::to_string(replay.sample_count()) +
                       ", \"duration_s\": " + json_number(replay.end_time() - replay.start_time());
    if (replay.format() != Replay::Format::csv) {
        const Flight& f = replay.flight();
        json += ", \"airfields\": [";
        bool first = true;
        for (const Airfield& a : f.airfields.list) {
            if (!a.elevation_ft) continue;
            json += std::string(first ? "" : ", ") + "{\"latitude\": " + json_number(a.position.latitude) +
                    ", \"longitude\": " + json_number(geo::wrap360(a.position.longitude + 180.0) - 180.0) +
                    ", \"elevation_ft\": " + json_number(*a.elevation_ft) + ", \"from\": \"" + source_name(a.source) +
                    "\", \"evidence\": " + std::to_string(a.evidence) + "}";
            first = false;
        }
        json += "], \"localizers\": [";
        for (std::size_t k = 0; k < f.runways.size(); ++k) {
            const NavAid& loc = f.runways[k].localizer;
            json += std::string(k == 0 ? "" : ", ") + "{\"course\": " + json_number(loc.course_deg) +
                    ", \"touchdown\": [" + json_number(loc.touchdown.latitude) + ", " +
                    json_number(loc.touchdown.longitude) + "], \"elevation_ft\": " + json_number(loc.elevation_ft) +
                    ", \"approaches\": " + std::to_string(f.runways[k].approaches) +
                    ", \"landings\": " + std::to_string(f.runways[k].landings) + "}";
        }
        json += "], \"fuel_at_start_lb\": " + json_number(f.fuel.loaded_lb) + ", \"phases\": [";
        for (std::size_t k = 0; k < f.phases.size(); ++k)
            json += std::string(k == 0 ? "" : ", ") + "{\"t\": " + json_number(f.phases[k].t) + ", \"phase\": \"" +
                    name_of(f.phases[k].phase) + "\"}";
        json += "]";
    }
    return json + ", \"text\": " + quoted_text(describe(replay), QuoteStyle::json) + "}";
}

} // namespace sim
