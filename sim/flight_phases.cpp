/*
 * Turns a recording's rows into engine lever positions, an altitude target and a readable list of
 * phases, from the altitude, speed and vertical rate series the flight already holds.
 * derive_levers labels the rows one by one, drops labels that do not settle and stores the
 * remaining changes in Flight::phases. derive_timeline lays the found approaches over those
 * changes, so it runs after derive_levers and needs the approaches sorted by start.
 * derive_level_offs depends on neither. The rows must be in time order throughout, and
 * derive_levers needs at least one.
 */
#include "sim/flight_phases.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "sim/flight_derive.h"

namespace sim {

namespace {

constexpr double PHASE_SETTLES_S = 15.0, LEVER_TRAVEL_S = 5.0;
constexpr double LEVEL_FPM = 300.0, LEVEL_LASTS_S = 60.0;
// Read by derive_timeline only; derive_levers compares with a literal 300 of its own, so changing
// one alone makes the two disagree on what a descent is.
constexpr double DESCENT_FPM = 300.0;

// Take-off, approach, landing and gaps are left out: however short, they keep their own stretch.
bool joins_a_neighbour(const PhaseSpan& s) {
    return s.phase && (*s.phase == Phase::taxi || *s.phase == Phase::climb || *s.phase == Phase::cruise ||
                       *s.phase == Phase::descent);
}

// Comparing the approach index too keeps two approaches flown back to back as two stretches.
bool same_stretch(const PhaseSpan& a, const PhaseSpan& b) { return a.phase == b.phase && a.approach == b.approach; }

// Each short stretch that may join a neighbour joins the longer of those
// that may, else the one before or after it that is no gap; in rounds of
// rising length, so that a short stretch between two shorter ones does not
// swallow them.
std::vector<PhaseSpan> merged(std::vector<PhaseSpan> spans) {
    // The rounds use 20, 40 and 60 s. A stretch lengthened in one round is measured at its new
    // length in the next.
    for (double shortest : {SHORTEST_PHASE_S / 3, SHORTEST_PHASE_S * 2 / 3, SHORTEST_PHASE_S}) {
        std::vector<PhaseSpan> out;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const PhaseSpan s = spans[i];
            if (joins_a_neighbour(s) && s.to - s.from < shortest) {
                PhaseSpan* before = !out.empty() && joins_a_neighbour(out.back()) ? &out.back() : nullptr;
                PhaseSpan* after = i + 1 < spans.size() && joins_a_neighbour(spans[i + 1]) ? &spans[i + 1] : nullptr;
                // Drops the shorter candidate, so at most one stays set; on a tie the earlier
                // stretch wins. With 300 s before and 120 s after, the short one goes to the 300 s
                // stretch.
                if (before && after) (before->to - before->from >= after->to - after->from ? after : before) = nullptr;
                if (before) {
                    before->to = s.to;
                    continue;
                }
                if (after) {
                    // Stretching the next span backwards happens before the loop reaches it, so it
                    // is judged with the added time and may no longer be short.
                    after->from = s.from;
                    continue;
                }
                // Between stretches that stay (an approach and its
                // touchdown, say): part of the one before, else of the next;
                // a gap takes none.
                if (!out.empty() && out.back().phase) {
                    out.back().to = s.to;
                    continue;
                }
                if (i + 1 < spans.size() && spans[i + 1].phase) {
                    spans[i + 1].from = s.from;
                    continue;
                }
            }
            // Absorbing a stretch can bring two alike together: climb 200 s, cruise 10 s, climb 90
            // s ends as one climb of 300 s.
            if (!out.empty() && same_stretch(out.back(), s)) out.back().to = s.to;
            else out.push_back(s);
        }
        spans = std::move(out);
    }
    return spans;
}

} // namespace

const char* name_of(Phase phase) {
    switch (phase) {
    case Phase::taxi: return "taxi";
    case Phase::takeoff: return "take-off";
    case Phase::climb: return "climb";
    case Phase::cruise: return "cruise";
    case Phase::descent: return "descent";
    case Phase::approach: return "approach";
    case Phase::landing: return "landing";
    }
    return "?";
}

// Fixed settings from 0 to 1. The mixture is not among them because it follows the altitude, which
// derive_levers looks up.
Levers levers_of(Phase p) {
    switch (p) {
    case Phase::taxi: return {0.12, 1.0};
    case Phase::takeoff: return {1.0, 1.0};
    case Phase::climb: return {0.85, 0.9};
    case Phase::cruise: return {0.65, 0.75};
    case Phase::descent: return {0.35, 0.75};
    case Phase::approach: return {0.45, 1.0};
    case Phase::landing: return {0.0, 1.0};
    }
    return {0.0, 1.0};
}

void derive_levers(Flight& r, const std::vector<AdsbRow>& rows) {
    // Each row's phase: on the ground by its speed and what came before; in
    // the air by its climb or descent and its height above the field.
    std::vector<std::pair<double, Phase>> raw;
    // Starting from taxi makes a recording that begins in a fast ground roll begin with a
    // take-off, not a landing.
    Phase previous = Phase::taxi;
    for (const AdsbRow& row : rows) {
        double vs = r.vertical_rate.at(row.t).value_or(0.0);
        double gs = r.ground_speed.at(row.t).value_or(0.0);
        double height = r.altitude.at(row.t).value_or(0.0) - r.elevation.at(row.t).value_or(0.0);
        Phase p;
        if (!row.on_ground && previous == Phase::takeoff && height < 1500.0) {
            p = Phase::takeoff; // full power until well clear of the ground
        } else if (row.on_ground) {
            bool rolling = gs >= 40.0;
            // Landing counts as after flight too, so a roll stays a landing row after row until it
            // slows below 40 kt and becomes taxi.
            bool after_flight = previous != Phase::taxi && previous != Phase::takeoff;
            p = !rolling ? Phase::taxi : after_flight ? Phase::landing : Phase::takeoff;
        } else if (vs > 300.0) {
            p = Phase::climb;
        } else if (vs < -300.0) {
            p = height < 2000.0 ? Phase::approach : Phase::descent;
        } else {
            // Levelling off low down does not end an approach: at 600 ft above the field with 100
            // ft/min of sink, a row after an approach row remains approach.
            p = height < 1000.0 && (previous == Phase::approach || previous == Phase::landing) ? Phase::approach
                                                                                               : Phase::cruise;
        }
        raw.emplace_back(row.t, p);
        previous = p;
    }
    // Take-off counts as ground here although its rows run on in the air up to 1500 ft, so the
    // step from take-off to climb is accepted at once.
    auto on_ground = [](Phase p) { return p == Phase::taxi || p == Phase::takeoff || p == Phase::landing; };
    Phase current = raw.front().second;
    Levers now = levers_of(current);
    auto add_levers = [&](double t, Levers l, double mixture) {
        r.power.add(t, l.power);
        r.prop.add(t, l.prop);
        r.mixture.add(t, mixture);
    };
    // Looked up at phase changes only, by altitude and not by height: a climb begun at 1000 ft
    // keeps 1.0 until its change to cruise at 8000 ft brings 0.8.
    auto mixture_at = [&](double t) { return r.altitude.at(t).value_or(0.0) > 5000.0 ? 0.8 : 1.0; };
    add_levers(raw.front().first, now, mixture_at(raw.front().first));
    r.phases.push_back({raw.front().first, current});
    for (std::size_t i = 1; i < raw.size(); ++i) {
        auto [t, p] = raw[i];
        if (p == current) continue;
        bool lasts = true;
        for (std::size_t k = i + 1; k < raw.size() && raw[k].first < t + PHASE_SETTLES_S; ++k)
            lasts = lasts && raw[k].second == p;
        // A rejected label leaves current as it was, so the following rows are tested afresh and
        // the change is dated from the first row whose phase lasts.
        if (!lasts && on_ground(p) == on_ground(current)) continue;
        // Repeats the present lever positions at t, so that the move starts there and does not
        // creep in from the previous change.
        Levers before{r.power.at(t).value_or(now.power), r.prop.at(t).value_or(now.prop)};
        add_levers(t, before, r.mixture.at(t).value_or(1.0));
        current = p;
        now = levers_of(p);
        add_levers(t + LEVER_TRAVEL_S, now, mixture_at(t + LEVER_TRAVEL_S));
        r.phases.push_back({t, p});
    }
}

void derive_level_offs(Flight& r, const std::vector<AdsbRow>& rows) {
    // Each row's level, where it flies one that lasts.
    std::vector<std::optional<double>> level(rows.size());
    for (std::size_t i = 0; i < rows.size();) {
        auto is_level = [&](const AdsbRow& row) {
            return !row.on_ground && std::fabs(r.vertical_rate.at(row.t).value_or(0.0)) < LEVEL_FPM;
        };
        if (!is_level(rows[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < rows.size() && is_level(rows[j + 1])) ++j;
        if (rows[j].t - rows[i].t >= LEVEL_LASTS_S) {
            double middle = (rows[i].t + rows[j].t) / 2;
            // One altitude, at the middle of the stretch, stands for all its rows, so small drift
            // gives a steady target: 7960 ft becomes 8000.
            double rounded = std::round(r.altitude.at(middle).value_or(0.0) / 100.0) * 100.0;
            for (std::size_t k = i; k <= j; ++k) level[k] = rounded;
        }
        i = j + 1;
    }
    std::optional<double> next, last;
    // Walking backwards hands each level to the rows before it: none, 8000, none, 3000, none
    // becomes 8000, 8000, 3000, 3000, none. The forward pass below fills the last one with 3000.
    for (std::size_t k = rows.size(); k-- > 0;) level[k] ? void(next = level[k]) : void(level[k] = next);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (level[k]) last = level[k];
        double rounded = std::round(r.altitude.at(rows[k].t).value_or(0.0) / 100.0) * 100.0;
        // A flight that never holds a level has no next or last one, and its target is then the
        // row's own altitude to the nearest 100 ft.
        r.level_off.add(rows[k].t, level[k].value_or(last.value_or(rounded)));
    }
}

void derive_timeline(Flight& r, const std::vector<AdsbRow>& rows) {
    // Each row's stretch, from it to the next row (or to its own time before
    // a gap, which follows it).
    std::vector<PhaseSpan> spans;
    auto add = [&](PhaseSpan s) {
        if (!spans.empty() && same_stretch(spans.back(), s)) spans.back().to = s.to;
        else spans.push_back(s);
    };
    // Two cursors that only move forward with the rows, which is why the phases and approaches
    // must both be in time order.
    std::size_t phase = 0, approach = 0;
    const std::vector<Approach>& approaches = r.approaches;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double t = rows[i].t, next = i + 1 < rows.size() ? rows[i + 1].t : t;
        while (phase + 1 < r.phases.size() && r.phases[phase + 1].t <= t) ++phase;
        while (approach + 1 < approaches.size() && approaches[approach + 1].from <= t) ++approach;
        PhaseSpan s{t, next, r.phases.empty() ? Phase::cruise : r.phases[phase].phase, std::nullopt};
        if (!approaches.empty() && t >= approaches[approach].from && t <= approaches[approach].to) {
            s.phase = Phase::approach;
            s.approach = approach;
        } else if (rows[i].on_ground && i > 0 && !rows[i - 1].on_ground) {
            s.phase = Phase::landing; // a touchdown, however slow the roll
        } else if (s.phase == Phase::approach) {
            // The phase says approach but no found approach covers this row, so it is renamed by
            // its vertical rate.
            s.phase = r.vertical_rate.at(t).value_or(0.0) < -DESCENT_FPM ? Phase::descent : Phase::cruise;
        }
        if (next - t <= DATA_GAP_S) {
            add(s);
            continue;
        }
        s.to = t;
        add(s);
        add({t, next, std::nullopt, std::nullopt});
    }
    // Stretches that no time is left in go, but a touchdown.
    std::erase_if(spans, [](const PhaseSpan& s) { return s.to <= s.from && s.phase != Phase::landing; });
    // Removing empty stretches can leave equal neighbours, such as two gaps parted by a single
    // row; they are fused before lengths are judged.
    std::vector<PhaseSpan> joined;
    for (const PhaseSpan& s : spans)
        if (!joined.empty() && same_stretch(joined.back(), s)) joined.back().to = s.to;
        else joined.push_back(s);
    r.timeline = merged(std::move(joined));
}

} // namespace sim
