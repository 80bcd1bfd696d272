/*
 * Plays a loaded recording at any moment of its time span. Replay::read picks the format and keeps
 * either the CSV columns or the flight derived from ADS-B rows. For a time t, at() works out a
 * Frame, provision() turns it into a pose, tokens and navigation aids, and apply() writes those to
 * the state and model. seek() and play_on() repeat apply() between model steps, so that the model
 * lives through the moments before the one asked for.
 */
#include "sim/replay.h"

#include <algorithm>
#include <cmath>

#include "sim/geo.h"

namespace sim {

using namespace geo;

// ---------------------------------------------------------------- loading

Replay Replay::read(TextPieces& pieces, const std::string& name) {
    Replay r;
    TextStream text(pieces);
    std::size_t line = 1;
    // Counts newlines while skipping blanks, so that errors in a CSV file name its true line even
    // after blank lines at the top.
    for (int c = text.peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = text.peek())
        line += text.get() == '\n';
    if (text.peek() < 0) throw LoadError(name + ": empty");
    if (text.peek() != '[' && text.peek() != '{') {
        r.format_ = Format::csv;
        r.csv_ = read_csv(text, name, line);
        // front() and back() exist because read_csv refuses a recording without rows.
        r.start_ = r.csv_.times.front();
        r.end_ = r.csv_.times.back();
        r.samples_ = r.csv_.times.size();
        // One position column is enough. With none, provision() leaves the aircraft where the
        // model has it.
        for (const CsvRecording::Column& column : r.csv_.columns)
            r.csv_position_ = r.csv_position_ || column.id == LATITUDE_COLUMN || column.id == LONGITUDE_COLUMN;
        return r;
    }
    AdsbRecording recording = read_adsb(text, name);
    r.format_ = recording.full_trace ? Format::adsb_trace : Format::adsb_rows;
    r.skipped_ = recording.skipped;
    if (recording.rows.empty()) throw LoadError(name + ": no rows with a time");
    r.flight_ = derive_flight(recording.rows, recording.origin, name);
    r.start_ = 0.0;
    r.end_ = r.flight_.end;
    r.epoch_ = r.flight_.epoch;
    r.samples_ = r.flight_.samples;
    return r;
}

// The wrapper needs to live only for the duration of read().
Replay Replay::parse(std::string_view text, const std::string& name) {
    WholeText whole(text);
    return read(whole, name);
}

Replay Replay::load(const std::string& path) {
    RecordingFile file(path);
    return read(file, path);
}

// ---------------------------------------------------------------- playing

Replay::Frame Replay::at(double t) const {
    Frame f;
    // Must come before the clamp, which would let a NaN through.
    if (!std::isfinite(t)) t = start_;
    t = std::clamp(t, start_, end_);
    Pose& p = f.pose;
    if (format_ == Format::csv) {
        // The row once for every column: t between times[k - 1] and times[k].
        const std::vector<double>& times = csv_.times;
        std::size_t k = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        // With times 0, 10 and 20, t = 15 gives k = 2, rows 1 and 2 and a fraction of 0.5. At t =
        // 20, k = 3 and both rows are 2, so the fraction is 0 and nothing is divided by zero.
        std::size_t k0 = k == 0 ? 0 : k - 1, k1 = std::min(k, times.size() - 1);
        double fraction = k1 == k0 ? 0.0 : (t - times[k0]) / (times[k1] - times[k0]);
        f.tokens.reserve(csv_.columns.size());
        for (const CsvRecording::Column& column : csv_.columns) {
            std::optional<double> v = column.every_row.empty()
                                          ? column.sparse.at(t)
                                          : blend(column.blend, column.every_row[k0], column.every_row[k1], fraction);
            // A column with no value at this time adds no token to the frame.
            if (!v) continue;
            if (column.id == LATITUDE_COLUMN) p.position.latitude = *v;
            else if (column.id == LONGITUDE_COLUMN) p.position.longitude = wrap360(*v + 180.0) - 180.0;
            else f.tokens.emplace_back(column.id, *v);
        }
        // The rest of the pose keeps its defaults here; provision() takes just the position and
        // the tokens from a CSV frame.
        return f;
    }
    // Brings the longitude into -180 up to 180: 190 becomes -170.
    p.position = {flight_.latitude.at(t).value_or(0.0), wrap360(flight_.longitude.at(t).value_or(0.0) + 180.0) - 180.0};
    p.on_ground = flight_.ground.at(t).value_or(0.0) != 0.0;
    p.altitude_ft = flight_.altitude.at(t).value_or(0.0);
    double elevation = flight_.elevation.at(t).value_or(0.0);
    p.height_ft = p.on_ground ? 0.0 : std::max(0.0, p.altitude_ft - elevation);
    // The nose is taken to point along the track, with no drift for wind.
    p.track_deg = p.heading_deg = flight_.track.at(t).value_or(0.0);
    p.ground_speed_kt = flight_.ground_speed.at(t).value_or(0.0);
    p.vertical_speed_fpm = p.on_ground ? 0.0 : flight_.vertical_rate.at(t).value_or(0.0);

    auto ias = flight_.ias.at(t, REPORT_GAP_S, REPORT_HOLD_S);
    f.speed_reported = ias.has_value();
    // Without a usable report the airspeed is worked out from ground speed and altitude.
    p.indicated_kt = ias ? *ias : indicated_from_ground_speed(p.ground_speed_kt, p.altitude_ft);
    // On the ground bank and pitch stay 0 and the load factor 1, the defaults of Pose.
    if (!p.on_ground) {
        auto roll = flight_.roll.at(t, REPORT_GAP_S, REPORT_HOLD_S);
        f.bank_reported = roll.has_value();
        double rate = radians(flight_.turn_rate.at(t).value_or(0.0));
        // The bank of a level, coordinated turn: tan(bank) = speed * turn rate / g. At 120 kt and
        // 3 degrees a second that is about 18 degrees.
        double coordinated = degrees(std::atan(p.ground_speed_kt * MPS_PER_KNOT * rate / GRAVITY));
        p.bank_deg = std::clamp(roll ? *roll : coordinated, -MAX_DERIVED_BANK, MAX_DERIVED_BANK);
        // Follows the clamp because it grows without bound towards 90 degrees; a bank of 60 gives
        // 2 g.
        p.load_factor = 1.0 / std::cos(radians(p.bank_deg));
        // The angle of the flight path: 600 ft/min down at 120 kt is about -2.8 degrees. At a knot
        // or less the ratio means nothing, so 0 is used.
        double gamma = p.ground_speed_kt > 1.0
                           ? degrees(std::atan2(p.vertical_speed_fpm / 60.0 * METRES_PER_FOOT,
                                                p.ground_speed_kt * MPS_PER_KNOT))
                           : 0.0;
        // Pitch is the path's angle plus the angle of attack, so it needs the load factor worked
        // out first.
        p.pitch_deg = gamma + angle_of_attack(p.indicated_kt, p.load_factor);
    }
    // The autopilot's targets: the crew's selections, else what the aircraft does.
    // A selection or a setting is known from its first report on.
    auto reported = [t](const Series& s, double gap, double hold) {
        return !s.empty() && t >= s.first_time() ? s.at(t, gap, hold) : std::nullopt;
    };
    constexpr double ALWAYS = INFINITY;
    f.selected_altitude_ft = reported(flight_.selected_altitude, SELECTION_GAP_S, SELECTION_HOLD_S);
    f.selected_heading_deg = reported(flight_.selected_heading, SELECTION_GAP_S, SELECTION_HOLD_S);
    f.altitude_target_ft = f.selected_altitude_ft.value_or(flight_.level_off.at(t).value_or(p.altitude_ft));
    f.heading_target_deg = f.selected_heading_deg.value_or(std::round(p.heading_deg));
    // Rounding can reach a full circle: 359.6 becomes 360, then 0.
    if (f.heading_target_deg >= 360.0) f.heading_target_deg -= 360.0;
    // Below 300 ft/min the flight counts as level and the target is 0. Otherwise it goes to the
    // nearest hundred: 740 gives 700.
    f.vertical_speed_target_fpm = std::fabs(p.vertical_speed_fpm) >= 300.0 ? std::round(p.vertical_speed_fpm / 100.0) * 100.0 : 0.0;
    f.airspeed_target_kt = std::round(p.indicated_kt);
    // Infinite limits mean that a setting, once reported, holds until another replaces it.
    if (auto qnh = reported(flight_.qnh_hpa, ALWAYS, ALWAYS)) f.altimeter_inhg = *qnh / HPA_PER_INHG;
    f.wind_from_deg = flight_.wind_from.at(t);
    f.wind_kt = flight_.wind_kt.at(t);
    f.power = flight_.power.at(t).value_or(0.0);
    f.prop = flight_.prop.at(t).value_or(1.0);
    f.mixture = flight_.mixture.at(t).value_or(1.0);
    f.fuel_left = flight_.fuel.left.at(t).value_or(100.0);
    f.fuel_right = flight_.fuel.right.at(t).value_or(100.0);
    f.fuel_centre = flight_.fuel.centre.at(t).value_or(100.0);

    // NAV1 on the approach in progress, else the next; NAV2 on the next
    // other runway after it.
    const std::vector<Approach>& approaches = flight_.approaches;
    if (!approaches.empty()) {
        // Finds the first approach that begins after t, which needs the approaches sorted by their
        // start.
        auto after = std::upper_bound(approaches.begin(), approaches.end(), t,
                                      [](double time, const Approach& a) { return time < a.from; });
        // The approach begun last is tuned if it hasn't ended by t, else the one to come, else the
        // final one of the flight.
        auto tuned = after != approaches.begin() && std::prev(after)->to >= t ? std::prev(after)
                     : after != approaches.end()                               ? after
                                                                               : std::prev(after);
        f.nav1 = tuned->runway;
        // nav2 stays empty when every later approach is to the same runway.
        for (auto next = tuned; next != approaches.end(); ++next)
            if (next->runway != tuned->runway) {
                f.nav2 = next->runway;
                break;
            }
    }
    return f;
}

Provision Replay::provision(double t, const Model& model) const {
    Frame f = at(t);
    Provision given;
    if (format_ == Format::csv) {
        // Starts from the model's own pose, so fields the recording has no token for keep their
        // present values.
        Pose p = model.pose();
        if (csv_position_) p.position = f.pose.position;
        // The flight as recorded, for the navigation receivers and the engines,
        // back from the tokens that show it (sim/pose.h); without its own
        // track, the recording's aircraft flies where it points.
        bool track = false;
        for (auto [id, v] : f.tokens) {
            read_pose_token(p, id, v);
            track = track || id == token::gps_track;
        }
        // Has to wait for the loop, as the heading may itself come from a token.
        if (!track) p.track_deg = p.heading_deg;
        p.on_ground = p.height_ft <= 0.0;
        given.pose = p;
        // Moved out last, once the loop above has read the tokens.
        given.tokens = std::move(f.tokens);
        return given;
    }
    auto& tokens = given.tokens;
    // Setting, wind and speed limit are given only when known; otherwise no token for them is
    // sent.
    if (f.altimeter_inhg) tokens.emplace_back(token::barometric_setting, *f.altimeter_inhg);
    tokens.emplace_back(token::altitude_target, f.altitude_target_ft);
    tokens.emplace_back(token::heading_target, f.heading_target_deg);
    tokens.emplace_back(token::vertical_speed_target, f.vertical_speed_target_fpm);
    tokens.emplace_back(token::airspeed_target, f.airspeed_target_kt);
    tokens.emplace_back(token::fuel_left, f.fuel_left);
    tokens.emplace_back(token::fuel_right, f.fuel_right);
    tokens.emplace_back(token::fuel_centre, f.fuel_centre);
    if (f.wind_from_deg) tokens.emplace_back(token::wind_direction, *f.wind_from_deg);
    if (f.wind_kt) tokens.emplace_back(token::wind_speed, *f.wind_kt);
    if (flight_.speed_limit_kt) tokens.emplace_back(token::speed_limit, *flight_.speed_limit_kt * KNOT_UNITS);
    // Set when the aircraft stands on the ground at less than 1 kt, released otherwise.
    tokens.emplace_back(token::parking_brake, f.pose.on_ground && f.pose.ground_speed_kt < 1.0 ? SET_FULL : 0.0);
    for (uint32_t id : {token::power_lever_1, token::power_lever_2}) tokens.emplace_back(id, f.power);
    for (uint32_t id : {token::prop_lever_1, token::prop_lever_2}) tokens.emplace_back(id, f.prop);
    for (uint32_t id : {token::mixture_lever_1, token::mixture_lever_2}) tokens.emplace_back(id, f.mixture);
    given.pose = f.pose;
    const std::optional<std::size_t> tuned[2] = {f.nav1, f.nav2};
    // A receiver whose tunes_ flag is off gets no aid from the replay.
    for (std::size_t receiver = 0; receiver < 2; ++receiver)
        if (tunes_[receiver])
            given.aids[receiver] =
                tuned[receiver] ? std::optional(flight_.runways[*tuned[receiver]].localizer) : std::nullopt;
    return given;
}

void Replay::apply(double t, State& state, Model& model) const {
    // Worked out in full before anything is written, since a CSV recording's provision reads the
    // model's pose.
    const Provision given = provision(t, model);
    write_frame(state, model, std::span(&given, 1));
}

void Replay::seek(double t, State& state, Model& model) const {
    if (!std::isfinite(t)) t = start_;
    t = std::clamp(t, start_, end_);
    // Starts SEEK_PLAYS_S before t, or at the start if that is nearer, so that whatever the model
    // carries from step to step can build up. The model is settled at that earlier moment, after
    // its values are applied.
    double now = std::max(start_, t - SEEK_PLAYS_S);
    apply(now, state, model);
    model.settle();
    play_on(now, t, state, model);
}

void Replay::play_on(double from, double to, State& state, Model& model) const {
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    // Both ends are held to the recording. If `to` is not after `from`, nothing is stepped or
    // written.
    for (double now = std::clamp(from, start_, end_), t = std::clamp(to, start_, end_); now < t;) {
        // The last step is cut short to end at t. With a frame of 0.1 s, going 0.25 s would take
        // steps of 0.1, 0.1 and 0.05.
        double dt = std::min(SEEK_FRAME_S, t - now);
        model.step(dt);
        now += dt;
        // Follows the step, so that the recording's values for the new time replace what the model
        // worked out for itself.
        apply(now, state, model);
    }
}

} // namespace sim
