// A small reader of JSON text (RFC 8259) for the recorded flights, numbers as
// doubles. A recording is read as a stream: its long array's elements (the
// rows) are built one at a time and handed over, so that memory follows what
// the reader keeps of them, not the size of the file. Damaged text gives a
// clear error, never a crash.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/text_stream.h"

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
// A value built whole (a streamed element, a member beside the stream) may
// hold at most this many values, and a string at most this many bytes.
inline constexpr std::size_t MAX_VALUES_BUILT = 65536;
inline constexpr std::size_t MAX_STRING_BYTES = 65536;

// Throws ParseError naming the byte offset of the fault.
Value parse(std::string_view text);

// What a streamed document hands over: each element of its array, and each
// member of its object but the streamed array (or each entry of it).
struct StreamHandler {
    std::function<void(Value&&)> element;
    std::function<void(std::string_view name, Value&&)> member;
    // When set, a member of the document's object that is itself an object
    // is handed over entry by entry instead (a table kept by columns).
    std::function<void(std::string_view name, std::string_view key, Value&&)> entry;
};

struct Streamed {
    Value::Type type;      // of the document
    bool found_array;      // the document is an array, or its object has the array member
};

// Reads a document that is an array, or an object whose member `array_member`
// is an array: that array's elements go to `element` one by one, in order.
// Throws ParseError, or what the handler throws.
Streamed stream(TextStream& text, std::string_view array_member, const StreamHandler& handler);

} // namespace sim::json
