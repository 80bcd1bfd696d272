// What the reader found, as an ordered tree: printed as JSON (keys in the
// order they were added) and flattened to "path = value" pairs for the
// comparison with a module's expected values.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gau {

class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, Text, Array, Object };

    static Value null() { return Value(Type::Null); }
    static Value boolean(bool b);
    static Value integer(int64_t i);
    static Value real(double d);
    static Value text(std::string s);
    static Value array() { return Value(Type::Array); }
    static Value object() { return Value(Type::Object); }

    // Marks a value (and all under it) as shown but never compared: addresses,
    // section layout, imported function names.
    Value& informational() {
        informational_ = true;
        return *this;
    }

    // Adds an object member or an array item; returns the stored copy, which
    // stays in place while more are added.
    Value& add(std::string key, Value value);
    Value& push(Value value);

    // The member named key, or nullptr.
    const Value* find(std::string_view key) const;

    Type type() const { return type_; }
    bool is_informational() const { return informational_; }
    bool as_boolean() const { return boolean_; }
    int64_t as_integer() const { return integer_; }
    double as_real() const { return real_; }
    const std::string& as_text() const { return text_; }
    const std::list<Value>& items() const { return items_; }
    const std::list<std::pair<std::string, Value>>& members() const { return members_; }

private:
    explicit Value(Type type) : type_(type) {}

    Type type_;
    bool informational_ = false;
    bool boolean_ = false;
    int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
    std::list<Value> items_;
    std::list<std::pair<std::string, Value>> members_;
};

// JSON text of a value (nlohmann's), two-space indented, ending in a newline.
std::string to_json(const Value& value);

// A scalar as it is written in JSON and in expected values ("text", 12, 1.5, true).
std::string scalar_text(const Value& value);
// A JSON scalar read back: a string's characters up to U+00FF, one byte
// each, and integers of 64 bits; nullopt for anything else.
std::optional<Value> read_scalar(std::string_view text);

// One leaf of the tree with its path ("elements[1].table[0].x").
struct FlatEntry {
    std::string path;
    const Value* leaf;
    bool informational;
};

std::vector<FlatEntry> flatten(const Value& root);

// Equal scalars: numbers by numeric value (4000 equals 4000.0), the rest
// by type and content.
bool same_scalar(const Value& a, const Value& b);

} // namespace gau
