/*
 * Works out tank levels over a recording in one pass per question. Ground spells in the rows give
 * the refuelling stops, and the flight's phases, mixture, altitude and speed, put to a private
 * simulation model, give a running total of pounds burned at each row. The middle of each stop
 * cuts the rows into legs, and each leg's share of that total sets its load. Levels are then
 * written to three time series, one point per row plus a pair around each refuelling. The rows
 * must be in time order, since both the stop and phase searches only move forward.
 */
#include "sim/fuel_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "sim/flight_derive.h"
#include "sim/model.h"
#include "sim/tokens.h"

namespace sim {

namespace {

// The model's fuel flow (both engines, pounds per hour) at steady state for
// levers, altitude and speed; asked of a model of its own, once per setting.
class FuelFlows {
public:
    FuelFlows() : model_(state_, Model::Start::cruise) {}

    double at(double power, double prop, double mixture, double altitude_ft, double indicated_kt) {
        // Coarse steps keep the number of model runs small: 5100 ft becomes 6000 and 130 kt
        // becomes 120. Mixture is keyed to the nearest tenth, so the first value to reach a key
        // decides the flow for all that share it.
        altitude_ft = std::clamp(std::round(altitude_ft / 2000.0) * 2000.0, 0.0, 40000.0);
        indicated_kt = std::clamp(std::round(indicated_kt / 40.0) * 40.0, 0.0, 320.0);
        auto key = std::tuple{std::lround(power * 20), std::lround(prop * 20), std::lround(mixture * 10),
                              std::lround(altitude_ft), std::lround(indicated_kt)};
        auto [where, added] = flows_.try_emplace(key, 0.0);
        if (!added) return where->second;
        for (uint32_t id : {token::power_lever_1, token::power_lever_2}) write_token(state_, id, power);
        for (uint32_t id : {token::prop_lever_1, token::prop_lever_2}) write_token(state_, id, prop);
        for (uint32_t id : {token::mixture_lever_1, token::mixture_lever_2}) write_token(state_, id, mixture);
        Pose pose;
        pose.altitude_ft = altitude_ft;
        pose.height_ft = 1000.0;
        pose.indicated_kt = pose.ground_speed_kt = indicated_kt;
        // The flow is read only after settling, because the model still carries the previous
        // setting's state.
        model_.place(pose);
        model_.settle();
        return where->second = model_.engine(1).fuel_flow_pph + model_.engine(2).fuel_flow_pph;
    }

private:
    // Must stay declared before model_: members are built in this order, and the model's
    // constructor takes the state.
    State state_;
    Model model_;
    std::map<std::tuple<long, long, long, long, long>, double> flows_;
};

struct Levels {
    double left, right, centre; // percent
};

} // namespace

// Needs at least one row, as the last total and the first leg are read unconditionally.
FuelPlan plan_fuel(const Flight& f, const std::vector<AdsbRow>& rows) {
    FuelPlan plan;
    // Refuelling stops: on the ground from a landing to the next take-off, long enough.
    std::vector<std::pair<double, double>> stops;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (!rows[i].on_ground || rows[i - 1].on_ground) continue;
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].on_ground) ++j;
        // A ground run that lasts to the final row has no take-off and makes no stop; nor does one
        // that opens the recording.
        if (j + 1 < rows.size() && rows[j + 1].t - rows[i].t >= REFUEL_STOP_S) stops.emplace_back(rows[i].t, rows[j + 1].t);
        i = j;
    }
    std::size_t stop = 0; // the stop at or after the row in hand
    auto stopped = [&](double t) {
        while (stop < stops.size() && stops[stop].second <= t) ++stop;
        return stop < stops.size() && t >= stops[stop].first;
    };

    // Pounds burned from the start to each row at the levers of its phase,
    // nothing while stopped.
    FuelFlows flows;
    std::vector<double> burned(rows.size(), 0.0);
    std::size_t phase = 0; // the phase at the row in hand
    for (std::size_t i = 1; i < rows.size(); ++i) {
        double t = rows[i - 1].t, altitude = f.altitude.at(t).value_or(0.0);
        while (phase + 1 < f.phases.size() && f.phases[phase + 1].t <= t) ++phase;
        Levers levers = levers_of(f.phases.empty() ? Phase::cruise : f.phases[phase].phase);
        double indicated = f.ias.at(t, REPORT_GAP_S, REPORT_HOLD_S)
                               .value_or(indicated_from_ground_speed(f.ground_speed.at(t).value_or(0.0), altitude));
        double pph = stopped(t) ? 0.0
                                : flows.at(levers.power, levers.prop, f.mixture.at(t).value_or(1.0), altitude, indicated);
        // The interval is charged at the conditions of its earlier row: 600 pounds per hour over
        // 12 s adds 2 lb.
        burned[i] = burned[i - 1] + pph * (rows[i].t - t) / 3600.0;
    }
    plan.burned_lb = burned.back();

    // Each leg's load and the levels along it.
    const double capacity = 2 * Model::MAIN_TANK_LB + Model::CENTRE_TANK_LB;
    const double mains_usable = 2 * Model::MAIN_TANK_LB * (1 - FUEL_RESERVE);
    const double usable = capacity * (1 - FUEL_RESERVE);
    struct Leg {
        std::size_t first, last;
        double scale, centre_extra, mains_extra; // pounds above the reserve
        Levels levels(double used) const {
            // With 500 lb extra in the centre, 700 used takes 500 from there and 100 from each
            // main.
            double from_centre = std::min(used, centre_extra), from_mains = used - from_centre;
            double main = 100 * (FUEL_RESERVE + (mains_extra - from_mains) / 2 / Model::MAIN_TANK_LB);
            return {main, main, 100 * (FUEL_RESERVE + (centre_extra - from_centre) / Model::CENTRE_TANK_LB)};
        }
    };
    std::vector<Leg> legs;
    for (std::size_t first = 0, k = 0; first < rows.size(); ++k) {
        // A stop's landing row lies before its middle and its take-off row after, so no leg is
        // empty. The interval across the cut starts inside the stop and burns nothing.
        double refuel = k < stops.size() ? (stops[k].first + stops[k].second) / 2 : INFINITY;
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1].t < refuel) ++last;
        double needed = burned[last] - burned[first];
        double scale = needed > usable ? usable / needed : 1.0;
        // The centre gets only what the mains can't hold: if they can use 2000 lb, a need of 2500
        // puts 500 there.
        double centre_extra = std::max(0.0, needed * scale - mains_usable);
        legs.push_back({first, last, scale, centre_extra, needed * scale - centre_extra});
        first = last + 1;
    }
    auto add = [&](double t, Levels l) {
        plan.left.add(t, l.left);
        plan.right.add(t, l.right);
        plan.centre.add(t, l.centre);
    };
    for (std::size_t k = 0; k < legs.size(); ++k) {
        const Leg& leg = legs[k];
        auto used = [&](std::size_t i) { return (burned[i] - burned[leg.first]) * leg.scale; };
        // One second past the old leg's closing point, so that the empty and refilled levels don't
        // share a time: a stop from 1000 to 2200 closes at 1600 and refills at 1601.
        if (k > 0) add(stops[k - 1].first + (stops[k - 1].second - stops[k - 1].first) / 2 + 1.0, leg.levels(0.0));
        for (std::size_t i = leg.first; i <= leg.last; ++i) add(rows[i].t, leg.levels(used(i)));
        if (k + 1 < legs.size()) add((stops[k].first + stops[k].second) / 2, leg.levels(used(leg.last)));
        plan.burn_scale = std::min(plan.burn_scale, leg.scale);
    }
    plan.legs = legs.size();
    plan.loaded_lb = legs.front().centre_extra + legs.front().mains_extra + capacity * FUEL_RESERVE;
    return plan;
}

} // namespace sim
