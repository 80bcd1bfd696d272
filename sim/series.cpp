/*
 * Keeps samples of one quantity in two parallel arrays and looks values up between them.
 * Series::add keeps the times strictly rising, which Series::at needs both for its binary search
 * and for a nonzero divisor when it calls blend. lower_median stands apart and works on its own
 * copy of the values.
 */
#include "sim/series.h"

#include <algorithm>
#include <cmath>

#include "sim/geo.h"

namespace sim {

double blend(Blend kind, double v0, double v1, double f) {
    switch (kind) {
    case Blend::step: return v0;
    case Blend::degrees: return geo::blend_angle(v0, v1, f);
    case Blend::radians: return geo::radians(geo::blend_angle(geo::degrees(v0), geo::degrees(v1), f));
    case Blend::linear: break;
    }
    return v0 + (v1 - v0) * f;
}

double lower_median(std::vector<double> values) {
    // Subtracting before halving picks the lower middle: 4 values give index 1, 5 give index 2.
    auto middle = values.begin() + std::ptrdiff_t((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void Series::add(double t, double value) {
    if (!std::isfinite(t)) return; // a sample without a time is none
    if (!t_.empty() && t <= t_.back()) {
        v_.back() = value; // the later report of the same moment
        return;
    }
    t_.push_back(t);
    v_.push_back(value);
}

std::optional<double> Series::at(double t, double max_gap, double hold) const {
    if (t_.empty() || std::isnan(t)) return std::nullopt;
    if (t <= t_.front()) return t_.front() - t <= hold ? std::optional(v_.front()) : std::nullopt;
    if (t >= t_.back()) return t - t_.back() <= hold ? std::optional(v_.back()) : std::nullopt;
    std::size_t k = static_cast<std::size_t>(std::upper_bound(t_.begin(), t_.end(), t) - t_.begin()); // t_[k-1] <= t < t_[k]
    double t0 = t_[k - 1], t1 = t_[k], v0 = v_[k - 1], v1 = v_[k];
    if (t1 - t0 > max_gap) {
        // Across a wide gap the nearer sample wins, a tie going to the earlier: between times 0
        // and 10 with hold 6, t = 5 gives v0 and t = 6 gives v1.
        if (t - t0 <= hold && t - t0 <= t1 - t) return v0;
        if (t1 - t <= hold) return v1;
        return std::nullopt;
    }
    return blend(blend_, v0, v1, (t - t0) / (t1 - t0));
}

} // namespace sim
