// Recorded quantities of one kind: times rising, a value at each, blended
// between samples by the quantity's kind (sim/tokens.h's Blend).
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "sim/tokens.h"

namespace sim {

// A value a fraction f of the way from v0 to v1, by the quantity's kind.
double blend(Blend kind, double v0, double v1, double f);

// The middle value, the lower of the two middle ones of an even count; the
// values must not be empty.
double lower_median(std::vector<double> values);

class Series {
public:
    explicit Series(Blend blend = Blend::linear) : blend_(blend) {}
    // Times must not fall; a sample at the same time as the last replaces it.
    void add(double t, double value);
    bool empty() const { return t_.empty(); }
    std::size_t size() const { return t_.size(); }
    double first_time() const { return t_.front(); }
    double last_time() const { return t_.back(); }
    // The value at t, blended between the samples around it; ends held. With
    // a gap limit, two samples further apart than `max_gap` are not blended
    // and a value is given only within `hold` seconds of a sample.
    std::optional<double> at(double t, double max_gap = std::numeric_limits<double>::infinity(),
                             double hold = std::numeric_limits<double>::infinity()) const;

private:
    Blend blend_;
    std::vector<double> t_, v_;
};

} // namespace sim
