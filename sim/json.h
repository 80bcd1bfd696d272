// A small reader of JSON text (RFC 8259) for the recorded flights: values as a
// tree, numbers as doubles. Damaged text gives a clear error, never a crash.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::json {

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Value {
    enum class Type { null, boolean, number, string, array, object };
    Type type = Type::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Value> array;
    std::vector<std::pair<std::string, Value>> object; // in the text's order

    // The member named `key` of an object; nullptr when absent or not an object.
    const Value* find(std::string_view key) const;
    std::optional<double> as_number() const {
        return type == Type::number ? std::optional<double>(number) : std::nullopt;
    }
};

// Nesting deeper than this is refused.
inline constexpr int MAX_DEPTH = 64;

// Throws ParseError naming the byte offset of the fault.
Value parse(std::string_view text);

} // namespace sim::json
