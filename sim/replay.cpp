#include "sim/replay.h"

#include <algorithm>
#include <cmath>

#include "sim/geo.h"
#include "sim/localizer_fit.h"

namespace sim {

using namespace geo;

// ---------------------------------------------------------------- loading

Replay Replay::parse(std::string_view text, const std::string& name) {
    Replay r;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) throw LoadError(name + ": empty");
    if (text[first] != '[' && text[first] != '{') {
        r.format_ = Format::csv;
        r.csv_ = read_csv(text, name);
        r.start_ = r.csv_.start;
        r.end_ = r.csv_.end;
        r.samples_ = r.csv_.rows;
        return r;
    }
    AdsbRecording recording;
    try {
        recording = read_adsb(text);
    } catch (const LoadError& e) {
        throw LoadError(name + ": " + e.what());
    }
    r.format_ = recording.full_trace ? Format::adsb_trace : Format::adsb_rows;
    r.skipped_ = recording.skipped;
    if (recording.rows.empty()) throw LoadError(name + ": no rows with a time");
    r.flight_ = derive_flight(recording.rows, name);
    r.start_ = 0.0;
    r.end_ = r.flight_.end;
    r.epoch_ = r.flight_.epoch;
    r.samples_ = r.flight_.samples;
    r.localizer_ = fit_localizer(r.flight_);
    return r;
}

Replay Replay::load(const std::string& path) { return parse(read_recording(path), path); }

// ---------------------------------------------------------------- playing

Replay::Frame Replay::at(double t) const {
    Frame f;
    if (!std::isfinite(t)) t = start_;
    t = std::clamp(t, start_, end_);
    Pose& p = f.pose;
    if (format_ == Format::csv) {
        for (std::size_t c = 0; c < csv_.columns.size(); ++c) {
            auto v = csv_.series[c].at(t);
            if (!v) continue;
            if (csv_.columns[c] == LATITUDE_COLUMN) p.position.latitude = *v;
            else if (csv_.columns[c] == LONGITUDE_COLUMN) p.position.longitude = wrap360(*v + 180.0) - 180.0;
            else f.tokens.emplace_back(csv_.columns[c], *v);
        }
        return f;
    }
    p.position = {flight_.latitude.at(t).value_or(0.0), wrap360(flight_.longitude.at(t).value_or(0.0) + 180.0) - 180.0};
    p.on_ground = flight_.ground.at(t).value_or(0.0) != 0.0;
    p.altitude_ft = flight_.altitude.at(t).value_or(0.0);
    double elevation = flight_.elevation.at(t).value_or(0.0);
    p.height_ft = p.on_ground ? 0.0 : std::max(0.0, p.altitude_ft - elevation);
    p.track_deg = p.heading_deg = flight_.track.at(t).value_or(0.0);
    p.ground_speed_kt = flight_.ground_speed.at(t).value_or(0.0);
    p.vertical_speed_fpm = p.on_ground ? 0.0 : flight_.vertical_rate.at(t).value_or(0.0);

    auto ias = flight_.ias.at(t, REPORT_GAP_S, REPORT_HOLD_S);
    f.speed_reported = ias.has_value();
    p.indicated_kt = ias ? *ias : indicated_from_ground_speed(p.ground_speed_kt, p.altitude_ft);
    if (!p.on_ground) {
        auto roll = flight_.roll.at(t, REPORT_GAP_S, REPORT_HOLD_S);
        f.bank_reported = roll.has_value();
        double rate = radians(flight_.turn_rate.at(t).value_or(0.0));
        double coordinated = degrees(std::atan(p.ground_speed_kt * MPS_PER_KNOT * rate / GRAVITY));
        p.bank_deg = std::clamp(roll ? *roll : coordinated, -MAX_DERIVED_BANK, MAX_DERIVED_BANK);
        p.load_factor = 1.0 / std::cos(radians(p.bank_deg));
        double gamma = p.ground_speed_kt > 1.0
                           ? degrees(std::atan2(p.vertical_speed_fpm / 60.0 * METRES_PER_FOOT,
                                                p.ground_speed_kt * MPS_PER_KNOT))
                           : 0.0;
        p.pitch_deg = gamma + angle_of_attack(p.indicated_kt, p.load_factor);
    }
    f.selected_altitude_ft = flight_.selected_altitude.at(t);
    f.selected_heading_deg = flight_.selected_heading.at(t);
    if (auto qnh = flight_.qnh_hpa.at(t)) f.altimeter_inhg = *qnh * 100.0 / PASCAL_PER_INHG;
    f.wind_from_deg = flight_.wind_from.at(t);
    f.wind_kt = flight_.wind_kt.at(t);
    f.power = flight_.power.at(t).value_or(0.0);
    f.prop = flight_.prop.at(t).value_or(1.0);
    f.mixture = flight_.mixture.at(t).value_or(1.0);
    return f;
}

void Replay::apply(double t, State& state, Model& model) const {
    Frame f = at(t);
    if (format_ == Format::csv) {
        Pose p = model.pose();
        bool position = false;
        for (std::size_t c = 0; c < csv_.columns.size(); ++c)
            position = position || csv_.columns[c] == LATITUDE_COLUMN || csv_.columns[c] == LONGITUDE_COLUMN;
        if (position) p.position = f.pose.position;
        // The flight as recorded, for the navigation receivers and the engines.
        for (auto [id, v] : f.tokens) {
            switch (id) {
            case token::altitude: p.altitude_ft = v; break;
            case token::heading: p.heading_deg = p.track_deg = v; break;
            case token::indicated_airspeed: p.indicated_kt = v; break;
            case token::gps_ground_speed: p.ground_speed_kt = v / MPS_PER_KNOT; break;
            case token::vertical_speed: p.vertical_speed_fpm = v * 60.0; break;
            case token::height_above_ground: p.height_ft = v / METRES_PER_FOOT; break;
            case token::pitch: p.pitch_deg = v; break;
            case token::bank: p.bank_deg = -v; break;
            case token::g_load: p.load_factor = v / 624.0; break;
            default: break;
            }
        }
        p.on_ground = p.height_ft <= 0.0;
        model.follow(p);
        for (auto [id, v] : f.tokens) state.set_variable(id, v);
        return;
    }
    if (f.altimeter_inhg) state.set_variable(token::barometric_setting, *f.altimeter_inhg);
    if (f.selected_altitude_ft) state.set_variable(token::altitude_target, *f.selected_altitude_ft);
    if (f.selected_heading_deg) state.set_variable(token::heading_target, *f.selected_heading_deg);
    if (f.wind_from_deg) state.set_variable(token::wind_direction, *f.wind_from_deg);
    if (f.wind_kt) state.set_variable(token::wind_speed, *f.wind_kt);
    if (flight_.speed_limit_kt) state.set_variable(token::speed_limit, *flight_.speed_limit_kt * 128.0);
    state.set_variable(token::parking_brake, f.pose.on_ground && f.pose.ground_speed_kt < 1.0 ? 32767.0 : 0.0);
    for (uint32_t id : {token::power_lever_1, token::power_lever_2}) state.set_variable(id, f.power);
    for (uint32_t id : {token::prop_lever_1, token::prop_lever_2}) state.set_variable(id, f.prop);
    for (uint32_t id : {token::mixture_lever_1, token::mixture_lever_2}) state.set_variable(id, f.mixture);
    model.follow(f.pose);
}

} // namespace sim
