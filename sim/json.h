// The recorded flights' JSON (RFC 8259), read as a stream through nlohmann's
// SAX interface: the long array's elements (the rows) are built one at a
// time and handed over, so that memory follows what the reader keeps of
// them, not the size of the file. Damaged text gives a clear error naming
// the byte where it went wrong, never a crash.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sim/text_stream.h"

namespace sim::json {

using Value = nlohmann::json;

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Nesting deeper than this is refused.
inline constexpr int MAX_DEPTH = 64;
// A value built whole (a streamed element, a member beside the stream) may
// hold at most this many values, and a string (or a number) at most this
// many bytes.
inline constexpr std::size_t MAX_VALUES_BUILT = 65536;
inline constexpr std::size_t MAX_STRING_BYTES = 65536;

// What a streamed document hands over: each element of its array, and each
// member of its object but the streamed array (or each entry of it).
struct StreamHandler {
    std::function<void(Value&&)> element;
    std::function<void(std::string_view name, Value&&)> member;
    // When set, a member of the document's object that is itself an object
    // is handed over entry by entry instead (a table kept by columns).
    std::function<void(std::string_view name, std::string_view key, Value&&)> entry;
};

// Reads a document that is an array, or an object whose member `array_member`
// is an array: that array's elements go to `element` one by one, in order.
// True when the array was there (the document is one, or its object has it).
// Throws ParseError ("JSON: what at byte N"), or what the handler throws.
bool stream(TextStream& text, std::string_view array_member, const StreamHandler& handler);

} // namespace sim::json
