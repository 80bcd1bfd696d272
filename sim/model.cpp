/*
 * Advances two engines, the electrics and the flight path in small fixed steps, and exchanges its
 * values with the rest of the program through the tokens in State. step reads the inputs once,
 * runs advance as often as the elapsed time allows, books the fuel and writes the outputs. The
 * pose is either flown by advance_flight or handed in through follow, in which case only the
 * engines and electrics keep running until fly is called. mutex_ guards all of it: step, handle,
 * place, follow and settle take it themselves, while read_inputs, advance, act, settle_locked and
 * the write methods leave it to their caller.
 */
#include "sim/model.h"

#include <algorithm>
#include <cmath>

#include "host/conversion.h"
#include "sim/tokens.h"

namespace sim {

using namespace geo;

namespace {

// The aircraft: a light twin of 5500 lb with two geared, turbocharged,
// liquid-cooled 350 HP engines.
constexpr double MASS_KG = 2500.0, WING_AREA_M2 = 16.5, ASPECT_RATIO = 7.5, OSWALD = 0.78, CD0 = 0.030;
constexpr double LIFT_SLOPE = 5.0;                  // per radian
constexpr double ZERO_LIFT_ALPHA_DEG = -2.0;
// From LIFT_SLOPE and ZERO_LIFT_ALPHA_DEG: 15.2 + 2.0 degrees is 0.30 radians, times 5.0. Change
// one of the three and the stall lift changes with it.
constexpr double STALL_ALPHA_DEG = 15.2;            // lift coefficient 1.5
constexpr double ROTATE_KT = 75.0;
constexpr double PROP_EFFICIENCY = 0.8, STATIC_THRUST_N_PER_W = 0.022;
// A drag area: times the dynamic pressure it gives newtons.
constexpr double WINDMILL_DRAG_M2 = 0.4;             // an unfeathered, stopped propeller
constexpr double ROLL_RATE = 10.0, PITCH_RATE = 3.0; // degrees per second
constexpr double MAX_BANK = 45.0;

constexpr double RATED_HP = 350.0, RATED_RPM = 3400.0;
constexpr double IDLE_RPM = 900.0, STATIC_FULL_RPM = 3600.0, WINDMILL_RPM_PER_KT = 5.6;
// Speeds of the propeller, not of the engine; governed_rpm multiplies them by the gear ratio.
constexpr double GOVERNOR_LOW_PROP_RPM = 1300.0, GOVERNOR_HIGH_PROP_RPM = 1950.0;
constexpr double CRANKING_RPM = 250.0, STARTER_GIVES_UP_S = 10.0;
// Manifold pressure above the surrounding air that shows as a boost of 1.
constexpr double MAX_MANIFOLD_INHG = 40.0, IDLE_MANIFOLD_INHG = 11.0, FULL_BOOST_INHG = 15.0;

// The gap between the two keeps a generator from switching on and off while the speed hovers
// around one value.
constexpr double GENERATOR_ON_RPM = 1100.0, GENERATOR_OFF_RPM = 1000.0;
constexpr double BATTERY_AH = 40.0, BUS_BASE_AMPS = 18.0, AVIONICS_AMPS = 8.0, STARTER_AMPS = 150.0;
constexpr double ALTERNATOR_MAX_AMPS = 70.0;

// Toward `target` with time constant `tau` seconds, over `dt` seconds.
double lag(double value, double target, double tau, double dt) {
    // The exact solution for a constant target, so it cannot overshoot however long the step:
    // after one time constant 63 percent of the gap is closed. settle_locked relies on this to
    // take steps far longer than some of the time constants.
    return value + (target - value) * (1.0 - std::exp(-dt / tau));
}

// Moves at a fixed rate and lands exactly on the target: at 10 per second over 0.1 s it moves by 1
// at most.
double toward(double value, double target, double rate, double dt) {
    return value + std::clamp(target - value, -rate * dt, rate * dt);
}

// Power (and mixture-limited combustion) as a fraction of the best, for a
// mixture lever position: best power at 0.75, full rich a little below,
// nothing leaner than 0.15.
double mixture_power(double m) {
    // The curve below reaches 0 at just this point, so there is no jump: 0.15 gives 0, 0.45 gives
    // 0.75, 0.75 gives 1 and full rich 0.93.
    if (m < 0.15) return 0.0;
    if (m <= 0.75) return 1.0 - std::pow((0.75 - m) / 0.6, 2.0);
    return 1.0 - 0.28 * (m - 0.75);
}

double ambient_inhg(double altitude_ft) { return standard_air(altitude_ft).pressure_pa / PASCAL_PER_INHG; }
double ambient_c(double altitude_ft) { return standard_air(altitude_ft).temperature_k - 273.15; }

// In engine rpm. Lever positions below 0, on the way to feather, count as 0.
double governed_rpm(double prop_lever) {
    return Model::GEAR_RATIO * (GOVERNOR_LOW_PROP_RPM +
                         (GOVERNOR_HIGH_PROP_RPM - GOVERNOR_LOW_PROP_RPM) * std::clamp(prop_lever, 0.0, 1.0));
}

// The small margin below 0 keeps a lever resting near its low stop from feathering the propeller.
bool feathered(double prop_lever) { return prop_lever < -0.05; }

// A pose from outside held to what an aircraft can be: a value that is no
// number keeps the one before, one beyond its range is held to it, so that
// nothing the model derives from it (the windmilling engines, the air data)
// goes NaN or runs away.
Pose sane_pose(const Pose& given, const Pose& before) {
    auto held = [](double v, double was, double lo, double hi) {
        // The test for a number has to come before the clamp, which would let NaN through. An
        // infinite value also falls back to the one before rather than to the limit, and to 0 if
        // that was no number either.
        return std::clamp(std::isfinite(v) ? v : std::isfinite(was) ? was : 0.0, lo, hi);
    };
    // The copy carries over what is not held below, such as on_ground.
    Pose p = given;
    p.position.latitude = held(given.position.latitude, before.position.latitude, -90.0, 90.0);
    p.position.longitude = held(given.position.longitude, before.position.longitude, -180.0, 180.0);
    p.altitude_ft = held(given.altitude_ft, before.altitude_ft, -2000.0, 100000.0);
    p.height_ft = held(given.height_ft, before.height_ft, 0.0, 100000.0);
    // Only kept finite here; place and follow wrap the angles to a full circle afterwards.
    p.heading_deg = held(given.heading_deg, before.heading_deg, -1e6, 1e6);
    p.track_deg = held(given.track_deg, before.track_deg, -1e6, 1e6);
    p.indicated_kt = held(given.indicated_kt, before.indicated_kt, 0.0, 1000.0);
    p.ground_speed_kt = held(given.ground_speed_kt, before.ground_speed_kt, 0.0, 2000.0);
    p.vertical_speed_fpm = held(given.vertical_speed_fpm, before.vertical_speed_fpm, -60000.0, 60000.0);
    p.pitch_deg = held(given.pitch_deg, before.pitch_deg, -90.0, 90.0);
    p.bank_deg = held(given.bank_deg, before.bank_deg, -180.0, 180.0);
    p.load_factor = held(given.load_factor, before.load_factor, -20.0, 20.0);
    return p;
}

} // namespace

// A snapshot taken once per call, so that all the small steps of one call see the same levers and
// switches. Index 0 is engine 1, the left one.
struct Model::Inputs {
    double power[2], prop[2], mixture[2];
    bool failed[2], starter[2];
    double fuel_left, fuel_right, fuel_centre;
    bool parking_brake;
    double extra_amps; // lights and heaters
    bool autopilot, director, airspeed_hold, heading_hold, nav_hold, approach, back_course, altitude_hold,
        wing_leveler;
    double airspeed_target, heading_target, altitude_target, vertical_speed_target;
    double course;
    double wind_from, wind_kt;
    double baro_inhg;
    double speed_limit_kt;
};

// The order matters: initial tokens first, then what this start changes, then place, which derives
// the speed and angles, and last settle_locked, so that the first outputs already show warm,
// steady engines.
Model::Model(State& state, Start start) : state_(state) {
    for (const TokenInfo& t : tokens()) write_token(state_, t.id, t.initial);
    Pose p;
    p.position = {50.8914, 4.4910}; // a runway's threshold, on a course of 194 degrees
    ground_elevation_ft_ = 184.0;
    p.heading_deg = p.track_deg = 194.0;
    write_token(state_, token::heading_target, 194.0);
    write_token(state_, token::course, 194.0);
    if (start == Start::ground_idle) {
        p.altitude_ft = ground_elevation_ft_;
        p.on_ground = true;
    } else {
        p.altitude_ft = 6000.0;
        // place takes the ground elevation as altitude less height, so the two must agree: 6000 -
        // 5816 gives back 184.
        p.height_ft = 6000.0 - ground_elevation_ft_;
        p.indicated_kt = p.ground_speed_kt = 160.0;
        write_token(state_, token::parking_brake, 0.0);
        write_token(state_, token::brakes, 0.0);
        for (uint32_t id : {token::power_lever_1, token::power_lever_2}) write_token(state_, id, 0.65);
        for (uint32_t id : {token::prop_lever_1, token::prop_lever_2}) write_token(state_, id, 0.75);
        for (uint32_t id : {token::mixture_lever_1, token::mixture_lever_2}) write_token(state_, id, 0.8);
        write_token(state_, token::altitude_target, 6000.0);
        write_token(state_, token::airspeed_target, 160.0);
    }
    // Called before the lock below is taken, since place locks mutex_ itself.
    place(p);
    // After place, which sets the held pitch to that of the pose. On the ground it has no effect
    // until ROTATE_KT.
    if (start == Start::ground_idle) manual_pitch_ = 8.0; // held for the take-off, from the rotation speed on
    // Set by hand, because with the starter off and the engine at rest advance_engine would not
    // fire it.
    for (Engine& e : engines_) e.running = true;
    {
        std::lock_guard lock(mutex_);
        Inputs in = read_inputs();
        settle_locked(in);
        write_outputs(in);
    }
}

Model::Inputs Model::read_inputs() const {
    // Each input as the token table holds it (sim/tokens.h's read_token).
    auto in = [this](uint32_t id) { return read_token(state_, id); };
    // A value that is no number counts as off.
    auto on = [this](uint32_t id) { return state_.variable(id) != 0.0 && !std::isnan(state_.variable(id)); };
    // Starts from zeros, so a field without a line here reads as 0 or off rather than as garbage.
    Inputs r{};
    r.power[0] = in(token::power_lever_1);
    r.power[1] = in(token::power_lever_2);
    r.prop[0] = in(token::prop_lever_1);
    r.prop[1] = in(token::prop_lever_2);
    r.mixture[0] = in(token::mixture_lever_1);
    r.mixture[1] = in(token::mixture_lever_2);
    r.failed[0] = on(token::engine_failed_1);
    r.failed[1] = on(token::engine_failed_2);
    r.starter[0] = on(token::starter_1);
    r.starter[1] = on(token::starter_2);
    r.fuel_left = in(token::fuel_left);
    r.fuel_right = in(token::fuel_right);
    r.fuel_centre = in(token::fuel_centre);
    r.parking_brake = in(token::parking_brake) > 30000.0;
    // Amperes of each consumer; all seven together add 45.
    r.extra_amps = (on(token::beacon_light) ? 2 : 0) + (on(token::strobe_lights) ? 3 : 0) +
                   (on(token::navigation_lights) ? 2 : 0) + (on(token::taxi_light) ? 5 : 0) +
                   (on(token::landing_light) ? 9 : 0) + (on(token::pitot_heat) ? 10 : 0) +
                   (on(token::prop_deice) ? 14 : 0);
    r.autopilot = on(token::autopilot);
    r.director = on(token::flight_director);
    r.airspeed_hold = on(token::airspeed_hold);
    r.heading_hold = on(token::heading_hold);
    r.nav_hold = on(token::nav_hold);
    r.approach = on(token::approach_hold);
    r.back_course = on(token::back_course_hold);
    r.altitude_hold = on(token::altitude_hold);
    r.wing_leveler = on(token::wing_leveler);
    r.airspeed_target = in(token::airspeed_target);
    r.heading_target = in(token::heading_target);
    r.altitude_target = in(token::altitude_target);
    r.vertical_speed_target = in(token::vertical_speed_target);
    r.course = in(token::course);
    r.wind_from = in(token::wind_direction);
    r.wind_kt = in(token::wind_speed);
    r.baro_inhg = in(token::barometric_setting);
    // Brought to knots here, as write_flight compares it with the indicated airspeed.
    r.speed_limit_kt = in(token::speed_limit) / KNOT_UNITS;
    return r;
}

// Time is cut into steps of STEP_SECONDS and the rest is carried to the next call, so the motion
// does not depend on how often the caller steps. A call too short for a step still writes the
// outputs.
void Model::step(double seconds) {
    std::lock_guard lock(mutex_);
    // Written this way round, the first test also turns away NaN.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    Inputs in = read_inputs();
    // At most an hour is added per call, which bounds the loop below.
    carried_ += std::fmin(seconds, 3600.0);
    // Cleared on each call, because the sum is taken off the tank levels read just above.
    fuel_used_lb_ = {};
    while (carried_ >= STEP_SECONDS) {
        advance(in, STEP_SECONDS);
        carried_ -= STEP_SECONDS;
    }
    // Each engine draws from its own main tank.
    constexpr double PERCENT_PER_LB = 100.0 / MAIN_TANK_LB;
    // The level in `in` stays the same during the small steps, so an engine whose tank runs dry
    // stops at the next call, not in the middle of this one.
    write_token(state_, token::fuel_left, in.fuel_left - fuel_used_lb_[0] * PERCENT_PER_LB);
    write_token(state_, token::fuel_right, in.fuel_right - fuel_used_lb_[1] * PERCENT_PER_LB);
    write_outputs(in);
}

// Engines come first: the electrics need their speed and the flight their power from the same
// step. While following, the pose comes from outside and must not be moved here.
void Model::advance(const Inputs& in, double dt) {
    advance_engine(0, in, dt);
    advance_engine(1, in, dt);
    advance_electrics(in, dt);
    if (!following_) advance_flight(in, dt);
}

// ---------------------------------------------------------------- engines

void Model::advance_engine(int i, const Inputs& in, double dt) {
    Engine& e = engines_[i];
    double fuel = i == 0 ? in.fuel_left : in.fuel_right;
    double altitude = pose_.altitude_ft;
    double ambient_p = ambient_inhg(altitude), ambient_t = ambient_c(altitude);
    double m = in.mixture[i];
    bool feather = feathered(in.prop[i]);

    // A running engine keeps going down to a mixture of 0.08 but needs 0.2 to fire, so it does not
    // flicker between the two. It fires at 200 rpm on the starter, or at 600 rpm without it, which
    // windmilling reaches at about 107 kt.
    bool can_run = !in.failed[i] && m >= 0.08 && fuel > 0.0 && !feather;
    if (!can_run) {
        e.running = false;
    } else if (!e.running && m >= 0.2 && ((in.starter[i] && e.rpm >= 0.8 * CRANKING_RPM) || e.rpm >= 600.0)) {
        e.running = true; // fires on the starter, or windmilling in flight
    }
    // Counts one attempt only: releasing the starter or firing sets it back. write_outputs lets
    // the starter go when it reaches STARTER_GIVES_UP_S.
    if (in.starter[i] && !e.running) {
        e.cranking_s += dt;
    } else {
        e.cranking_s = 0;
    }

    // The airflow turns an unfeathered propeller, running or not: 160 kt is worth 896 rpm.
    double windmill = feather ? 0.0 : WINDMILL_RPM_PER_KT * pose_.indicated_kt;
    double target_rpm;
    if (e.running) {
        // Speed without the governor: 900 at idle and 3600 at full power with the best mixture.
        // Airspeed adds to it, and the governor caps the sum.
        double unloaded = IDLE_RPM + (STATIC_FULL_RPM - IDLE_RPM) * std::pow(in.power[i], 1.2) * mixture_power(m);
        target_rpm = std::min(governed_rpm(in.prop[i]), unloaded + windmill);
    } else {
        target_rpm = std::min(governed_rpm(in.prop[i]), windmill);
        // The starter sets a floor and does not slow a propeller that already windmills faster.
        if (in.starter[i]) target_rpm = std::max(target_rpm, CRANKING_RPM);
    }
    e.rpm = lag(e.rpm, target_rpm, target_rpm > e.rpm ? 1.5 : 2.0, dt);
    // lag only creeps toward 0, so the last turn is cut off to bring the engine to a true stop.
    if (e.rpm < 1.0 && target_rpm == 0.0) e.rpm = 0.0;

    // With the engine stopped the gauge shows the outside pressure.
    double target_map = ambient_p;
    if (e.running) {
        target_map = IDLE_MANIFOLD_INHG + (MAX_MANIFOLD_INHG - IDLE_MANIFOLD_INHG) * in.power[i];
        // The turbocharger gives at most 1.6 times the outside pressure: with 20 inHg outside no
        // more than 32, whatever the lever asks.
        double ceiling = std::min(MAX_MANIFOLD_INHG, ambient_p * 1.6);
        target_map = std::min(target_map, ceiling);
        // Only the part above the outside pressure depends on engine speed: 30 outside and 40
        // asked at 1400 rpm gives 35, the full 40 from 2800 rpm on.
        if (target_map > ambient_p) target_map = ambient_p + (target_map - ambient_p) * std::min(1.0, e.rpm / 2800.0);
    }
    e.manifold_inhg = lag(e.manifold_inhg, target_map, 0.8, dt);

    // The factors are 1 at 40 inHg, 3400 rpm and a mixture of 0.75, which gives the rated 350 HP.
    // Below 4 inHg there is no power, not a negative one.
    e.power_hp = e.running ? RATED_HP * std::max(0.0, (e.manifold_inhg - 4.0) / 36.0) * (e.rpm / RATED_RPM) *
                                 mixture_power(m)
                           : 0.0;
    // Flow follows the lever position directly, not mixture_power, so a rich mixture burns more
    // for less power: at rated speed and pressure it is 192.5 lb per hour at full rich.
    e.fuel_flow_pph = e.running ? 0.55 * RATED_HP * (e.manifold_inhg / MAX_MANIFOLD_INHG) * (e.rpm / RATED_RPM) * m
                                : 0.0;
    // Summed over the small steps; step takes it off the tanks.
    fuel_used_lb_[i] += e.fuel_flow_pph * dt / 3600.0;
    double load = e.power_hp / RATED_HP;
    // From 1 at standstill down to 0.75 at 200 kt and above.
    double airflow_cooling = 1.0 - 0.25 * std::min(pose_.indicated_kt, 200.0) / 200.0;

    // Hottest at a mixture of 0.55; full rich runs about 49 degrees cooler. A stopped engine heads
    // for the outside temperature.
    double egt = e.running ? ambient_t + 280.0 + 300.0 * std::sqrt(load) - 240.0 * std::pow(m - 0.55, 2.0) : ambient_t;
    double cht = e.running ? ambient_t + 70.0 + 140.0 * load * airflow_cooling - 20.0 * (m - 0.6) : ambient_t;
    double coolant = e.running ? 85.0 + 8.0 * load : ambient_t;
    double oil = e.running ? 65.0 + 25.0 * load : ambient_t;
    e.egt_c = lag(e.egt_c, egt, e.running ? 6.0 : 60.0, dt);
    e.cht_c = lag(e.cht_c, cht, 60.0, dt);
    // A stopped engine loses its heat five times more slowly than a running one gains it.
    e.coolant_c = lag(e.coolant_c, coolant, e.running ? 120.0 : 600.0, dt);
    e.oil_c = lag(e.oil_c, oil, 200.0, dt);
    // Full pressure from 2500 rpm on, less 0.4 percent for each degree of oil above 80: at 90
    // degrees it is 57.6 psi.
    double oil_psi = 60.0 * std::pow(std::min(1.0, e.rpm / 2500.0), 0.7) * (1.0 - 0.004 * (e.oil_c - 80.0));
    e.oil_psi = lag(e.oil_psi, std::clamp(oil_psi, 0.0, 80.0), 0.5, dt);
}

// ---------------------------------------------------------------- electrics

void Model::advance_electrics(const Inputs& in, double dt) {
    // Counted before anything else, as both the voltage and each alternator's share depend on how
    // many generators are on.
    int online = 0;
    for (int i = 0; i < 2; ++i) {
        if (engines_[i].rpm >= GENERATOR_ON_RPM) generator_on_[i] = true;
        if (engines_[i].rpm < GENERATOR_OFF_RPM) generator_on_[i] = false;
        online += generator_on_[i];
    }
    // The bus counts as fed from any source, even while its smoothed voltage is still rising.
    bool powered = bus_volts_ >= 18.0 || online > 0 || battery_charge_ > 0.0;
    double load = powered ? BUS_BASE_AMPS + AVIONICS_AMPS + in.extra_amps : 0.0;
    for (int i = 0; i < 2; ++i)
        if (in.starter[i] && !engines_[i].running) load += STARTER_AMPS;

    double volts, battery;
    if (online > 0) {
        // The charge current falls as the battery fills: 30 A at most when nearly empty, 4.5 A at
        // nine tenths, half an ampere when full.
        battery = std::min(30.0, 40.0 * (1.0 - battery_charge_) + 0.5);
        volts = 28.2;
    } else {
        battery = -load;
        // The voltage sags by 0.01 V per ampere: a full battery gives 24.3 V at 26 A, and a
        // starter takes off another 1.5 V.
        volts = battery_charge_ > 0.0 ? std::max(0.0, 22.0 + 2.6 * battery_charge_ - 0.01 * load) : 0.0;
    }
    // A fraction of the capacity, so amperes times seconds are divided by 40 Ah in ampere-seconds.
    // The clamp stops it at full and at empty.
    battery_charge_ = std::clamp(battery_charge_ + battery * dt / (3600.0 * BATTERY_AH), 0.0, 1.0);
    battery_amps_ = battery;
    bus_volts_ = lag(bus_volts_, volts, 0.2, dt);
    for (int i = 0; i < 2; ++i) {
        // No division by zero: a generator that is on has been counted in `online`. The load and
        // the charge current are split evenly, each up to its maximum.
        double share = generator_on_[i] ? std::min(ALTERNATOR_MAX_AMPS, (load + battery) / online) : 0.0;
        alternator_amps_[i] = lag(alternator_amps_[i], share, 1.0, dt);
    }
    // The faster engine decides, so one engine at 800 rpm gives full pressure.
    double pumps = std::min(1.0, std::max(engines_[0].rpm, engines_[1].rpm) / 800.0);
    hydraulics_ = lag(hydraulics_, pumps, 1.0, dt);
}

// ---------------------------------------------------------------- flight

void Model::steer(const Inputs& in, double& pitch_cmd, double& bank_cmd) {
    // bank_cmd is always set here, while pitch_cmd keeps the caller's value when no vertical mode
    // gives a vertical speed. The caller must therefore fill in the pitch to hold beforehand.
    Pose& p = pose_;
    // Held to 20 m/s or more, as the climb angle below divides by it.
    double tas = std::max(true_airspeed_mps_, 20.0);

    bank_cmd = 0.0; // the wing leveler, and the autopilot without a lateral mode
    auto steer_track = [&](double desired) {
        // One and a half degrees of bank for each degree off, so the limit of 25 is reached at
        // about 17 degrees.
        bank_cmd = std::clamp(1.5 * angle_difference(desired, p.track_deg), -25.0, 25.0);
    };
    // Heading hold wins over the navigation modes. It steers the nose, not the track, so the wind
    // still carries the aircraft sideways.
    if (in.heading_hold) {
        bank_cmd = std::clamp(1.5 * angle_difference(in.heading_target, p.heading_deg), -25.0, 25.0);
    } else if ((in.nav_hold || in.approach || in.back_course) && nav_aids_[0]) {
        Receiver rx{p.position, p.altitude_ft, p.height_ft, p.ground_speed_kt, p.track_deg};
        Reception r = receive(*nav_aids_[0], in.course, rx);
        // Without a usable signal the wings stay level.
        if (r.usable) {
            // Along the course line, turning toward it by up to 45 degrees: one
            // degree for each 25 m off. The back course is flown the other way.
            double course = nav_aids_[0]->kind == NavAid::Kind::vor ? in.course : nav_aids_[0]->course_deg;
            double off = r.cross_track_m;
            if (nav_aids_[0]->kind == NavAid::Kind::localizer && in.back_course) {
                course += 180.0;
                off = -off;
            }
            // 500 m off the line gives a cut of 20 degrees, and from 1125 m on it stays at 45.
            steer_track(course - std::clamp(off / 25.0, -45.0, 45.0));
        }
    }

    // Vertical: a vertical speed to fly, or none (pitch held).
    std::optional<double> vs_cmd;
    double ias = p.indicated_kt;
    // The glide path comes before altitude hold, which is used only while no vertical speed has
    // been set; so the altitude is held until the glide path can be received.
    if (in.approach && nav_aids_[0] && nav_aids_[0]->glide_path_deg > 0) {
        Receiver rx{p.position, p.altitude_ft, p.height_ft, p.ground_speed_kt, p.track_deg};
        Reception r = receive(*nav_aids_[0], in.course, rx);
        if (r.glide_path_usable) {
            double distance = distance_m(p.position, nav_aids_[0]->touchdown);
            double path_ft = nav_aids_[0]->elevation_ft +
                             distance * std::tan(radians(nav_aids_[0]->glide_path_deg)) / METRES_PER_FOOT;
            // 101.27 turns knots into feet per minute: at 120 kt a path of 3 degrees needs about
            // 637 fpm down.
            double descent = p.ground_speed_kt * 101.27 * std::tan(radians(nav_aids_[0]->glide_path_deg));
            // Each foot off the path changes the rate by 3 fpm: 100 ft low at 120 kt eases the
            // descent from 637 to 337.
            vs_cmd = std::clamp(-descent + 3.0 * (path_ft - p.altitude_ft), -2500.0, 1500.0);
        }
    }
    if (!vs_cmd && in.altitude_hold) {
        // Compared with what the altimeter shows, so a change of the barometric setting moves the
        // altitude flown.
        double error = in.altitude_target - indicated_altitude(p.altitude_ft, in.baro_inhg);
        // Only the size of the selected vertical speed matters, the error gives the direction;
        // below 300 it would close in too slowly.
        double rate = std::max(std::fabs(in.vertical_speed_target), 300.0);
        double cmd = std::clamp(3.0 * error, -rate, rate);
        if (in.airspeed_hold && std::fabs(error) > 200.0) {
            // climb or descend on the airspeed, toward the target
            double by_speed = std::clamp(400.0 * (ias - in.airspeed_target), -3000.0, 3000.0);
            // Never away from the target: when too slow in a climb it levels off instead of
            // descending to gain speed.
            cmd = error > 0 ? std::max(by_speed, 0.0) : std::min(by_speed, 0.0);
        }
        vs_cmd = cmd;
    } else if (!vs_cmd && in.airspeed_hold) {
        vs_cmd = std::clamp(400.0 * (ias - in.airspeed_target), -2000.0, 2000.0); // faster: climb
    }
    if (vs_cmd) {
        // The half limits the path to 30 degrees up or down, and keeps the arcsine within its
        // domain.
        double gamma = degrees(std::asin(std::clamp(*vs_cmd * METRES_PER_FOOT / 60.0 / tas, -0.5, 0.5)));
        // The nose has to sit above the path by the angle of attack, which is that of the step
        // before.
        pitch_cmd = gamma + alpha_deg_;
    }
}

// One step: thrust, then the commands, then the motion on the ground or in the air, and last the
// position over the ground and the values derived from it. The speed is held in `v` and stored
// back once the motion is done.
void Model::advance_flight(const Inputs& in, double dt) {
    Pose& p = pose_;
    Air air = standard_air(p.altitude_ft);
    double v = true_airspeed_mps_;
    double q = 0.5 * air.density * v * v;
    double weight = MASS_KG * GRAVITY;

    double thrust = 0, windmill_drag = 0;
    for (int i = 0; i < 2; ++i) {
        double watts = engines_[i].power_hp * 745.7;
        // Power over speed would grow without limit toward standstill; below about 36 m/s the
        // static figure takes over.
        double t = std::min(PROP_EFFICIENCY * watts / std::max(v, 1.0), STATIC_THRUST_N_PER_W * watts);
        thrust += t;
        if (!engines_[i].running && !feathered(in.prop[i])) windmill_drag += q * WINDMILL_DRAG_M2;
    }

    // Commands: the autopilot's, else the pilot's hands.
    double pitch_cmd = manual_pitch_, bank_cmd = manual_bank_;
    // On switching on, the present pitch becomes the one to hold until a vertical mode takes over.
    if (in.autopilot && !autopilot_was_on_) manual_pitch_ = pitch_cmd = p.pitch_deg;
    // On switching off, the hands take over the attitude as it is, so the aircraft does not jump
    // back to older commands.
    if (!in.autopilot && autopilot_was_on_) {
        manual_pitch_ = p.pitch_deg;
        manual_bank_ = p.bank_deg;
        pitch_cmd = manual_pitch_;
        bank_cmd = manual_bank_;
    }
    // After both tests above, which compare it with the present state to see the switch move.
    autopilot_was_on_ = in.autopilot;
    if (in.autopilot && !p.on_ground) {
        // The pitch that steer leaves in place when no vertical mode is on.
        pitch_cmd = manual_pitch_;
        steer(in, pitch_cmd, bank_cmd);
    } else if (in.director) {
        // The flight director alone: its commands shown, not flown.
        double director_pitch = pitch_cmd, director_bank = bank_cmd;
        steer(in, director_pitch, director_bank);
        pitch_command_ = director_pitch;
        bank_command_ = director_bank;
    }
    pitch_cmd = std::clamp(pitch_cmd, -15.0, 20.0);
    bank_cmd = std::clamp(bank_cmd, -MAX_BANK, MAX_BANK);
    // With the autopilot on the bars show what is really flown, after the limits.
    if (in.autopilot) {
        pitch_command_ = pitch_cmd;
        bank_command_ = bank_cmd;
    }

    // Kept from before the path changes; the load factor further down is built from the
    // difference.
    double gamma_before = gamma_deg_;
    if (p.on_ground) {
        // The nose stays down until ROTATE_KT, whatever pitch is asked for.
        double pitch = p.indicated_kt >= ROTATE_KT ? std::clamp(pitch_cmd, 0.0, 10.0) : 0.0;
        p.pitch_deg = toward(p.pitch_deg, pitch, PITCH_RATE, dt);
        p.bank_deg = toward(p.bank_deg, 0.0, ROLL_RATE, dt);
        // The path is level on the ground, so pitch and angle of attack are the same.
        alpha_deg_ = alpha_needed_deg_ = p.pitch_deg;
        double lift = q * WING_AREA_M2 * LIFT_SLOPE * radians(alpha_deg_ - ZERO_LIFT_ALPHA_DEG);
        if (in.parking_brake) {
            v = 0.0;
        } else {
            double cl = LIFT_SLOPE * radians(alpha_deg_ - ZERO_LIFT_ALPHA_DEG);
            double drag = q * WING_AREA_M2 * (CD0 + cl * cl / (std::numbers::pi * OSWALD * ASPECT_RATIO)) + windmill_drag;
            // The wheels carry only what the wing does not, so friction fades as lift builds.
            double friction = 0.025 * std::max(0.0, weight - lift);
            v = std::max(0.0, v + (thrust - drag - friction) / MASS_KG * dt);
        }
        gamma_deg_ = 0.0;
        p.altitude_ft = ground_elevation_ft_;
        // The altitude is still that of the ground; the next step must climb at once, or the test
        // for touching down puts the aircraft back.
        if (lift > weight) p.on_ground = false;
    } else {
        p.bank_deg = toward(p.bank_deg, bank_cmd, ROLL_RATE, dt);
        p.pitch_deg = toward(p.pitch_deg, pitch_cmd, PITCH_RATE, dt);
        // The lift a level turn needs, in weights: 1.41 at 45 degrees of bank.
        double n = 1.0 / std::cos(radians(p.bank_deg));
        // With hardly any airflow no angle gives enough lift; a coefficient of 10 stands for far
        // beyond the stall and avoids dividing by nearly nothing.
        double cl_needed = q > 1.0 ? n * weight / (q * WING_AREA_M2) : 10.0;
        alpha_needed_deg_ = degrees(cl_needed / LIFT_SLOPE) + ZERO_LIFT_ALPHA_DEG;
        alpha_deg_ = std::min(alpha_needed_deg_, STALL_ALPHA_DEG);
        double cl = LIFT_SLOPE * radians(alpha_deg_ - ZERO_LIFT_ALPHA_DEG);
        // Short of lift, the path bends down by what is missing.
        double gamma = p.pitch_deg - alpha_deg_ - std::max(0.0, alpha_needed_deg_ - STALL_ALPHA_DEG);
        gamma_deg_ = std::clamp(gamma, -60.0, 45.0);
        double drag = q * WING_AREA_M2 * (CD0 + cl * cl / (std::numbers::pi * OSWALD * ASPECT_RATIO)) + windmill_drag;
        // The floor of 15 m/s keeps the division by speed in the turn below from blowing up.
        v = std::max(15.0, v + ((thrust - drag) / MASS_KG - GRAVITY * std::sin(radians(gamma_deg_))) * dt);
        p.altitude_ft += v * std::sin(radians(gamma_deg_)) * dt / METRES_PER_FOOT;
        // Rate of a balanced turn: 25 degrees of bank at 82 m/s turns about 3.2 degrees per
        // second.
        p.heading_deg = wrap360(p.heading_deg + degrees(GRAVITY * std::tan(radians(p.bank_deg)) / v) * dt);
        if (p.altitude_ft <= ground_elevation_ft_) {
            p.altitude_ft = ground_elevation_ft_;
            p.on_ground = true;
            gamma_deg_ = 0.0;
        }
    }
    true_airspeed_mps_ = v;

    // Over the ground: the air's motion plus the wind's (which blows from its direction).
    double air_east = v * std::cos(radians(gamma_deg_)) * std::sin(radians(p.heading_deg));
    double air_north = v * std::cos(radians(gamma_deg_)) * std::cos(radians(p.heading_deg));
    // On the ground the wheels hold the aircraft, so the wind does not push it.
    if (!p.on_ground) {
        // The wind blows from its direction, hence the minus: from 270 degrees the sine is -1 and
        // the drift goes east.
        air_east -= in.wind_kt * MPS_PER_KNOT * std::sin(radians(in.wind_from));
        air_north -= in.wind_kt * MPS_PER_KNOT * std::cos(radians(in.wind_from));
    }
    double ground = std::hypot(air_east, air_north);
    // At standstill there is no direction to compute, so the last track is kept.
    if (ground > 0.01) p.track_deg = wrap360(degrees(std::atan2(air_east, air_north)));
    if (ground > 0.0) p.position = destination(p.position, p.track_deg, ground * dt);
    p.ground_speed_kt = ground / MPS_PER_KNOT;
    // Uses the new altitude's air density: the thinner the air, the less the instrument shows for
    // the same true speed.
    p.indicated_kt = v * std::sqrt(standard_air(p.altitude_ft).density / SEA_LEVEL_DENSITY) / MPS_PER_KNOT;
    p.vertical_speed_fpm = v * std::sin(radians(gamma_deg_)) / METRES_PER_FOOT * 60.0;
    p.height_ft = std::max(0.0, p.altitude_ft - ground_elevation_ft_);
    // Bending the path upward adds load: the turn rate of the path times the speed, in units of
    // gravity.
    double pull = v * radians(gamma_deg_ - gamma_before) / dt / GRAVITY;
    load_factor_ = lag(load_factor_,
                       std::cos(radians(gamma_deg_)) / std::cos(radians(p.bank_deg)) + (p.on_ground ? 0.0 : pull),
                       0.3, dt);
    if (p.on_ground) load_factor_ = lag(load_factor_, 1.0, 0.3, dt);
    p.load_factor = load_factor_;
}

// ---------------------------------------------------------------- outputs

// Every output through the token table, which holds each to its range.
void Model::write_outputs(const Inputs& in) {
    auto put = [this](uint32_t id, double v) { write_token(state_, id, v); };
    using namespace token;
    // Tokens paired by engine, so that the loop below can treat both alike.
    constexpr uint32_t rpm[2] = {engine_rpm_1, engine_rpm_2}, prop[2] = {prop_rpm_1, prop_rpm_2},
                       torque[2] = {torque_1, torque_2}, manifold[2] = {manifold_1, manifold_2},
                       boost[2] = {boost_1, boost_2}, egt[2] = {egt_1, egt_2}, cht[2] = {cht_1, cht_2},
                       coolant[2] = {coolant_1, coolant_2}, oil_t[2] = {oil_temperature_1, oil_temperature_2},
                       oil_p[2] = {oil_pressure_1, oil_pressure_2}, running[2] = {engine_running_1, engine_running_2},
                       starter[2] = {starter_1, starter_2}, generator[2] = {generator_1, generator_2},
                       alternator[2] = {alternator_load_1, alternator_load_2};
    double ambient_p = ambient_inhg(pose_.altitude_ft);
    for (int i = 0; i < 2; ++i) {
        const Engine& e = engines_[i];
        double prop_rpm = e.rpm / GEAR_RATIO;
        put(rpm[i], e.rpm);
        put(prop[i], i == 0 ? -prop_rpm : prop_rpm); // the left propeller turns the other way
        // Foot-pounds from horsepower and propeller speed: 350 HP at 1950 rpm is about 943. The
        // floor of 50 rpm avoids dividing by zero on a stopped propeller.
        put(torque[i], e.power_hp * 5252.0 / std::max(prop_rpm, 50.0));
        put(manifold[i], e.manifold_inhg * PSF_PER_INHG);
        put(boost[i], (e.manifold_inhg - ambient_p) / FULL_BOOST_INHG);
        put(egt[i], rankine(e.egt_c));
        put(cht[i], rankine(e.cht_c));
        put(coolant[i], rankine(e.coolant_c));
        put(oil_t[i], rankine(e.oil_c));
        put(oil_p[i], e.oil_psi * PSF_PER_PSI);
        put(running[i], e.running ? 1.0 : 0.0);
        // The starter lets go once the engine runs, or after trying for a while.
        if (in.starter[i] && (e.running || e.cranking_s >= STARTER_GIVES_UP_S)) put(starter[i], 0.0);
        put(generator[i], generator_on_[i] ? 1.0 : 0.0);
        put(alternator[i], alternator_amps_[i]);
    }
    // Judged by the smoothed voltage, so power comes and goes a moment after its source does.
    bool powered = bus_volts_ >= 18.0;
    put(bus_volts, bus_volts_);
    put(bus_volts_warning, bus_volts_);
    put(battery_load, battery_amps_);
    put(bus_on_battery, generator_on_[0] || generator_on_[1] ? 0.0 : 1.0);
    put(electrical_power, powered ? 1.0 : 0.0);
    put(navigation_power, powered ? 1.0 : 0.0);
    put(hydraulics, hydraulics_);
    put(vacuum_low, std::max(engines_[0].rpm, engines_[1].rpm) < 700.0 ? 1.0 : 0.0);
    put(brakes, in.parking_brake ? 100.0 : 0.0);
    write_flight(in);
    write_navigation(in);
}

// Also called by follow on its own, which refreshes the flight instruments without touching the
// engine outputs.
void Model::write_flight(const Inputs& in) {
    auto put = [this](uint32_t id, double v) { write_token(state_, id, v); };
    using namespace token;
    const Pose& p = pose_;
    write_pose(state_, p, in.baro_inhg);
    // 1 where the wing gives no lift, 0 at the stall: halfway, at 6.6 degrees, it is 0.5.
    double reserve = 1.0 - (alpha_deg_ - ZERO_LIFT_ALPHA_DEG) / (STALL_ALPHA_DEG - ZERO_LIFT_ALPHA_DEG);
    put(lift_reserve, reserve * SET_FULL);
    // Comes on 2 degrees before the stall. It goes by the angle needed, which keeps growing past
    // the stall while the one flown stops there.
    put(stall_warning, !p.on_ground && alpha_needed_deg_ >= STALL_ALPHA_DEG - 2.0 ? 1.0 : 0.0);
    put(overspeed_warning, p.indicated_kt > in.speed_limit_kt ? 1.0 : 0.0);
    put(director_pitch, in.director ? pitch_command_ : 0.0);
    put(director_bank, in.director ? -bank_command_ : 0.0);
    // Holds horsepower, not newtons. Full power on the right engine alone moves the ball by 40; on
    // the ground it stays centred.
    double thrust[2];
    for (int i = 0; i < 2; ++i) thrust[i] = engines_[i].power_hp;
    // Uneven power yaws the aircraft; the ball swings toward the stronger engine.
    put(ball, (thrust[1] - thrust[0]) / RATED_HP * 40.0 * (p.on_ground ? 0.0 : 1.0));
}

void Model::write_navigation(const Inputs& in) {
    auto put = [this](uint32_t id, double v) { write_token(state_, id, v); };
    using namespace token;
    const Pose& p = pose_;
    Receiver rx{p.position, p.altitude_ft, p.height_ft, p.ground_speed_kt, p.track_deg};
    Reception one, two;
    // Both receivers use the one selected course.
    if (nav_aids_[0]) one = receive(*nav_aids_[0], in.course, rx);
    if (nav_aids_[1]) two = receive(*nav_aids_[1], in.course, rx);
    put(nav1_distance, one.distance_nm);
    put(nav1_speed, one.closure_kt);
    put(nav1_usable, one.usable ? 1.0 : 0.0);
    // The needles are centred when there is no usable signal, rather than left where they were.
    put(nav1_deviation, one.usable ? one.deviation : 0.0);
    put(glideslope_usable, one.glide_path_usable ? 1.0 : 0.0);
    put(glideslope_deviation, one.glide_path_usable ? one.glide_path : 0.0);
    put(marker, one.marker);
    put(nav2_distance, two.distance_nm);
    put(nav2_speed, two.closure_kt);
    put(nav2_usable, two.usable ? 1.0 : 0.0);
    put(nav2_relative_bearing, two.usable ? two.bearing_to_deg - p.heading_deg : 0.0);
    put(adf_usable, 0.0);
    put(adf_relative_bearing, 0.0);
    // The GPS's waypoint is the first aid, its desired track the selected course.
    if (nav_aids_[0]) {
        put(gps_distance, one.distance_nm * METRES_PER_NM);
        // Right on top of the aid there is no meaningful direction from it, so within a metre the
        // offset is taken as 0.
        double off = distance_m(nav_aids_[0]->position, p.position) < 1.0
                         ? 0.0
                         : cross_track_m(nav_aids_[0]->position, in.course, p.position);
        put(gps_cross_track, -off);
    } else {
        put(gps_distance, 0.0);
        put(gps_cross_track, 0.0);
    }
}

// ---------------------------------------------------------------- key events

void Model::act(const KeyEventInfo& row, uint32_t value) {
    // Called with the lock held. The value is read raw, so it may be no number, and each case has
    // to deal with that.
    double v = state_.variable(row.token);
    switch (row.action) {
    case Action::toggle:
    case Action::toggle_lateral: {
        // Whatever is not 0 switches off, NaN included. Of the lateral modes only one can be on:
        // switching one on clears the others, while switching it off leaves none.
        bool on = v == 0.0;
        write_token(state_, row.token, on ? 1.0 : 0.0);
        if (on && row.action == Action::toggle_lateral)
            for (const KeyEventInfo& other : key_events())
                if (other.action == Action::toggle_lateral && other.token != row.token)
                    write_token(state_, other.token, 0.0);
        return;
    }
    // Unlike toggle, only an exact 1 goes to 0; anything else becomes 1.
    case Action::alternate: return write_token(state_, row.token, v == 1.0 ? 0.0 : 1.0);
    case Action::step:
        // Adding a step to NaN would leave it NaN for good, so stepping starts again from the
        // table's initial value.
        if (!std::isfinite(v)) v = find_token(row.token)->initial;
        return write_token(state_, row.token, v + row.step);
    case Action::lever:
        return write_token(state_, row.token, lever_setting(row, value));
    }
}

// Runs the key event's row of the key-event table (sim/tokens.cpp).
void Model::handle(const KeyEvent& event) {
    std::unique_lock lock(mutex_);
    if (const KeyEventInfo* row = find_key_event(event.id)) return act(*row, event.value);
    // An unknown event is reported the first time only, as long as there is room to remember it;
    // once the list is full, new ones are reported each time they come.
    if (std::find(unknown_.begin(), unknown_.end(), event.id) != unknown_.end()) return;
    if (unknown_.size() < UNKNOWN_KEY_EVENTS_KEPT) unknown_.push_back(event.id);
    // Copied under the lock, because on_unknown_key_event may replace it as soon as the lock is
    // gone.
    auto report = report_unknown_;
    lock.unlock(); // the report may call back into the model
    if (report) report(event.id);
}

std::vector<uint32_t> Model::unknown_key_events() const {
    std::lock_guard lock(mutex_);
    return unknown_;
}

void Model::on_unknown_key_event(std::function<void(uint32_t)> report) {
    std::lock_guard lock(mutex_);
    report_unknown_ = std::move(report);
}

// ---------------------------------------------------------------- placing

void Model::set_nav_aid(int receiver, std::optional<NavAid> aid) {
    std::lock_guard lock(mutex_);
    if (receiver < 1 || receiver > 2) return;
    // An empty aid switches the receiver off.
    nav_aids_[receiver - 1] = aid;
    if (receiver == 1 && aid && aid->kind == NavAid::Kind::localizer)
        write_token(state_, token::course, aid->course_deg);
    // After the course has been written, so that the inputs read here, and the needles from them,
    // already use the localizer's course.
    write_navigation(read_inputs());
}

std::optional<NavAid> Model::nav_aid(int receiver) const {
    std::lock_guard lock(mutex_);
    if (receiver < 1 || receiver > 2) return std::nullopt;
    return nav_aids_[receiver - 1];
}

// A value that is no number leaves that axis alone, so one axis can be set by itself. With the
// autopilot on and no vertical mode, the pitch set here is also the one it holds.
void Model::set_controls(double pitch_deg, double bank_deg) {
    std::lock_guard lock(mutex_);
    if (std::isfinite(pitch_deg)) manual_pitch_ = std::clamp(pitch_deg, -15.0, 20.0);
    if (std::isfinite(bank_deg)) manual_bank_ = std::clamp(bank_deg, -MAX_BANK, MAX_BANK);
}

void Model::set_ground_elevation(double feet) {
    std::lock_guard lock(mutex_);
    // Lasts until the next place or follow, both of which derive the elevation from the pose.
    if (std::isfinite(feet)) ground_elevation_ft_ = std::clamp(feet, -1500.0, 15000.0);
}

void Model::place(const Pose& given) {
    std::lock_guard lock(mutex_);
    // Held against the pose so far, which therefore must not be overwritten before this.
    const Pose pose = sane_pose(given, pose_);
    pose_ = pose;
    pose_.heading_deg = wrap360(pose.heading_deg);
    pose_.track_deg = wrap360(pose.track_deg);
    Air air = standard_air(pose_.altitude_ft);
    // Indicated to true airspeed: the thinner the air, the faster the aircraft really moves for
    // the same reading.
    true_airspeed_mps_ = pose_.indicated_kt * MPS_PER_KNOT / std::sqrt(air.density / SEA_LEVEL_DENSITY);
    if (pose_.on_ground) {
        ground_elevation_ft_ = pose_.altitude_ft;
        alpha_deg_ = alpha_needed_deg_ = 0;
    } else {
        ground_elevation_ft_ = pose_.altitude_ft - pose_.height_ft;
        double q = 0.5 * air.density * true_airspeed_mps_ * true_airspeed_mps_;
        double n = 1.0 / std::cos(radians(pose_.bank_deg));
        // The angle of attack that carries the weight at this speed and bank; with almost no
        // airflow the stall angle is taken instead.
        alpha_needed_deg_ = q > 1.0
                                ? degrees(n * MASS_KG * GRAVITY / (q * WING_AREA_M2) / LIFT_SLOPE) + ZERO_LIFT_ALPHA_DEG
                                : STALL_ALPHA_DEG;
        alpha_deg_ = std::min(alpha_needed_deg_, STALL_ALPHA_DEG);
        // Trimmed for the path it is on.
        gamma_deg_ = degrees(std::asin(std::clamp(pose_.vertical_speed_fpm * METRES_PER_FOOT / 60.0 /
                                                      std::max(true_airspeed_mps_, 1.0),
                                                  -1.0, 1.0)));
        // In flight the pitch given is replaced by the one that fits the path and speed; otherwise
        // the aircraft would climb or sink away at the first step.
        pose_.pitch_deg = gamma_deg_ + alpha_deg_;
    }
    // The hands hold just this attitude, so the aircraft flies on as it was placed until something
    // else is commanded.
    manual_pitch_ = pose_.pitch_deg;
    manual_bank_ = pose_.bank_deg;
    load_factor_ = pose_.load_factor;
}

void Model::follow(const Pose& given) {
    std::lock_guard lock(mutex_);
    // From now on advance leaves the pose alone, until fly is called.
    following_ = true;
    const Pose pose = sane_pose(given, pose_);
    pose_ = pose;
    pose_.heading_deg = wrap360(pose.heading_deg);
    pose_.track_deg = wrap360(pose.track_deg);
    ground_elevation_ft_ = pose_.altitude_ft - pose_.height_ft;
    Air air = standard_air(pose_.altitude_ft);
    true_airspeed_mps_ = pose_.indicated_kt * MPS_PER_KNOT / std::sqrt(air.density / SEA_LEVEL_DENSITY);
    double q = 0.5 * air.density * true_airspeed_mps_ * true_airspeed_mps_;
    // Takes the load factor as given, where place derives it from the bank. On the ground or
    // nearly without airflow it is 0, which also keeps the stall warning quiet.
    alpha_needed_deg_ = pose_.on_ground || q <= 1.0
                            ? 0.0
                            : degrees(pose_.load_factor * MASS_KG * GRAVITY / (q * WING_AREA_M2) / LIFT_SLOPE) +
                                  ZERO_LIFT_ALPHA_DEG;
    alpha_deg_ = std::min(alpha_needed_deg_, STALL_ALPHA_DEG);
    Inputs in = read_inputs();
    // Written at once, without waiting for the next step; the engine outputs wait for it.
    write_flight(in);
    write_navigation(in);
}

void Model::fly() {
    std::lock_guard lock(mutex_);
    following_ = false;
    // The flight goes on in the attitude of the last pose followed, not with commands from before.
    manual_pitch_ = pose_.pitch_deg;
    manual_bank_ = pose_.bank_deg;
}

bool Model::following() const {
    std::lock_guard lock(mutex_);
    return following_;
}

Pose Model::pose() const {
    std::lock_guard lock(mutex_);
    return pose_;
}

Engine Model::engine(int number) const {
    std::lock_guard lock(mutex_);
    // Numbers out of range are brought to the nearest engine: 0 gives the first, 5 the second.
    return engines_[std::clamp(number, 1, 2) - 1];
}

void Model::settle() {
    std::lock_guard lock(mutex_);
    Inputs in = read_inputs();
    settle_locked(in);
    write_outputs(in);
}

// Long enough steps bring every lag to its target; the flight stays put.
void Model::settle_locked(const Inputs& in) {
    Pose kept = pose_;
    double speed = true_airspeed_mps_;
    // Ten minutes are five time constants of a running engine's coolant, the slowest of its lags
    // but the oil's, and leave less than 1 percent of the gap. The battery charges or drains over
    // that time as well.
    for (int k = 0; k < 600; ++k) {
        advance_engine(0, in, 1.0);
        advance_engine(1, in, 1.0);
        advance_electrics(in, 1.0);
    }
    // A few seconds in fine steps let the quick values, which feed on each other from step to
    // step, come to rest.
    for (int k = 0; k < 50; ++k) {
        advance_engine(0, in, 0.1);
        advance_engine(1, in, 0.1);
        advance_electrics(in, 0.1);
    }
    pose_ = kept;
    true_airspeed_mps_ = speed;
    // The fuel burnt while settling is not taken from the tanks.
    fuel_used_lb_ = {};
}

} // namespace sim
