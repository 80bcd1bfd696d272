// A request's target as the panel's server reads it: the path, %-decoded,
// and the parameters of its query, each name's first value; what is wrong
// with a parameter is a BadRequest saying so (a 400 with that message).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/records.h"

namespace panel {

// A request the server cannot answer as asked: what is wrong with it.
class BadRequest : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// %XX and + decoded; a broken escape stays as it is.
std::string url_decoded(std::string_view text);

struct Target {
    std::string path;
    std::map<std::string, std::string> params;
    std::string without_key; // the target as it came, less its key= parameters

    explicit Target(std::string_view target);

    // A parameter's value, or nullptr when it is absent.
    const std::string* text(const char* name) const;
    // A whole-number parameter within the limits, or nothing when it is absent.
    std::optional<int32_t> number(const char* name, int32_t low, int32_t high) const;
    // A point in two whole-number parameters, each within FARTHEST.
    Point point(const char* x, const char* y) const;

    static constexpr int32_t FARTHEST = 1000000; // pixels, either way
};

} // namespace panel
