/*
 * Builds the value tree, turns it into JSON text or a flat list of leaves, reads single scalars
 * back and compares them. Text is held as single bytes throughout, so it is widened to UTF-8 on
 * the way into nlohmann and narrowed again on the way out. Flattening hands out pointers into the
 * tree, which must therefore outlive the list.
 */
#include "tools/value.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace gau {

Value Value::boolean(bool b) {
    Value v(Type::Boolean);
    v.boolean_ = b;
    return v;
}

Value Value::integer(int64_t i) {
    Value v(Type::Integer);
    v.integer_ = i;
    return v;
}

Value Value::real(double d) {
    Value v(Type::Real);
    v.real_ = d;
    return v;
}

Value Value::text(std::string s) {
    Value v(Type::Text);
    v.text_ = std::move(s);
    return v;
}

// Members sit in a std::list, so the returned reference survives later additions; a vector would
// move its elements. Keys are not checked for duplicates.
Value& Value::add(std::string key, Value value) {
    members_.emplace_back(std::move(key), std::move(value));
    return members_.back().second;
}

Value& Value::push(Value value) {
    items_.push_back(std::move(value));
    return items_.back();
}

// Linear search in insertion order, so the first of several equal keys wins.
const Value* Value::find(std::string_view key) const {
    for (const auto& [name, value] : members_)
        if (name == key) return &value;
    return nullptr;
}

// Text is bytes, each read as Latin-1: written as ASCII, a byte outside it
// is \u00nn.
static std::string from_latin1(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Two UTF-8 bytes carry the eight bits: 0xE9 becomes 0xC3 (top two bits) and 0xA9 (low
            // six). The library refuses to dump strings that are not valid UTF-8.
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// nlohmann writes a real in the shortest form that reads back as the same
// double, with ".0" on whole numbers so that it stays recognisably a real.
// JSON has no NaN or infinity: those are written as strings.
static nlohmann::ordered_json json_of_real(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

static nlohmann::ordered_json json_of(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Boolean: return value.as_boolean();
    case Value::Type::Integer: return value.as_integer();
    case Value::Type::Real: return json_of_real(value.as_real());
    case Value::Type::Text: return from_latin1(value.as_text());
    case Value::Type::Array: {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const Value& item : value.items()) array.push_back(json_of(item));
        return array;
    }
    case Value::Type::Object: {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // A repeated key gives one JSON member, in its first position with its last value, whereas
        // flatten lists both.
        for (const auto& [key, member] : value.members()) object[from_latin1(key)] = json_of(member);
        return object;
    }
    }
    return nullptr;
}

// The last argument escapes everything outside ASCII; an indent of -1 puts the result on one line.
static std::string json_text(const nlohmann::ordered_json& json, int indent) { return json.dump(indent, ' ', true); }

// Containers give a fixed text whatever they hold, so only scalars are spelled out.
std::string scalar_text(const Value& value) {
    switch (value.type()) {
    case Value::Type::Array: return "[]";
    case Value::Type::Object: return "{}";
    default: return json_text(json_of(value), -1);
    }
}

std::string to_json(const Value& value) { return json_text(json_of(value), 2) + "\n"; }

// The bytes of text that is UTF-8 of characters up to U+00FF, one each.
static std::optional<std::string> to_latin1(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            // Undoes from_latin1: 0xC3 0xA9 gives 3 << 6 | 0x29, which is 0xE9. The increment
            // consumes the second byte.
            out += static_cast<char>((byte & 0x03) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            // Any other lead byte means a character above U+00FF, such as 0xE2 for the euro sign.
            return std::nullopt;
        }
    }
    return out;
}

std::optional<Value> read_scalar(std::string_view text) {
    // With exceptions turned off, bad input comes back as a discarded value and ends in the
    // default case.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    switch (json.type()) {
    case nlohmann::json::value_t::null: return Value::null();
    case nlohmann::json::value_t::boolean: return Value::boolean(json.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value::integer(json.get<int64_t>());
    // The library gives non-negative integers this type, so the upper bound is tested here:
    // 9223372036854775807 passes and one more is refused.
    case nlohmann::json::value_t::number_unsigned:
        if (json.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
        return Value::integer(json.get<int64_t>());
    // The spelling decides: 1e3 is a real, but 18446744073709551616 has no point or exponent and
    // is refused rather than rounded.
    case nlohmann::json::value_t::number_float:
        // nlohmann reads an integer too large for 64 bits as a real.
        if (text.find_first_of(".eE") == std::string_view::npos) return std::nullopt;
        return Value::real(json.get<double>());
    case nlohmann::json::value_t::string: {
        std::optional<std::string> bytes = to_latin1(json.get_ref<const std::string&>());
        if (!bytes) return std::nullopt;
        return Value::text(std::move(*bytes));
    }
    default: return std::nullopt; // not JSON, or not a scalar
    }
}

// Collects the leaves under value; an informational node makes all below it so.
static void flatten_into(std::vector<FlatEntry>& out, const std::string& path, const Value& value,
                         bool informational) {
    // The flag is a by-value parameter, so it reaches descendants but not siblings.
    informational = informational || value.is_informational();
    if (value.type() == Value::Type::Array) {
        size_t i = 0;
        for (const Value& item : value.items())
            flatten_into(out, path + "[" + std::to_string(i++) + "]", item, informational);
    } else if (value.type() == Value::Type::Object) {
        for (const auto& [key, member] : value.members())
            flatten_into(out, path.empty() ? key : path + "." + key, member, informational);
    } else {
        // An empty array or object never gets here and so leaves no entry.
        out.push_back({path, &value, informational});
    }
}

// Entries point into root, so it must not be a temporary.
std::vector<FlatEntry> flatten(const Value& root) {
    std::vector<FlatEntry> out;
    flatten_into(out, "", root, false);
    return out;
}

static bool is_number(const Value& v) {
    return v.type() == Value::Type::Integer || v.type() == Value::Type::Real;
}

bool same_scalar(const Value& a, const Value& b) {
    // Integers are compared before any conversion, because a double cannot tell 9007199254740993
    // from 9007199254740992.
    if (a.type() == Value::Type::Integer && b.type() == Value::Type::Integer)
        return a.as_integer() == b.as_integer();
    if (is_number(a) && is_number(b)) {
        auto as_double = [](const Value& v) {
            return v.type() == Value::Type::Real ? v.as_real() : static_cast<double>(v.as_integer());
        };
        // A NaN is unequal to everything, itself included.
        return as_double(a) == as_double(b);
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Boolean: return a.as_boolean() == b.as_boolean();
    case Value::Type::Text: return a.as_text() == b.as_text();
    // Two nulls are equal. Arrays and objects would be too, with their contents ignored, so pass
    // leaves.
    default: return true;
    }
}

} // namespace gau
