// The one float-to-integer conversion of the system, and the narrowing of the
// readouts: every module and the stand-in host convert through these.
#pragma once

#include <cstdint>
#include <limits>

// Truncates toward zero to a signed 32-bit integer, saturating: NaN gives 0,
// values beyond the int32 range give its nearest end. Never undefined.
constexpr int32_t truncate_to_int32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

static_assert(std::numeric_limits<float>::is_iec559, "narrowing relies on IEEE single precision");

// Rounds a value through a 32-bit float, as the readouts do before printing:
// 16777217.0 becomes 16777216.0; beyond the float range it becomes infinite.
constexpr double narrow_to_float(double value) {
    return static_cast<double>(static_cast<float>(value));
}
