/*
 * Builds a tree of typed values, prints it as JSON and breaks it into leaves that can be compared
 * one at a time. The factories make a node of one type, and add and push hang children on it.
 * to_json and flatten each walk the finished tree depth first, in insertion order. write_json
 * hands leaves and empty containers to scalar_text, while same_scalar decides whether two leaves
 * agree.
 */
#include "tools/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/quoted.h"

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

// The members sit in a std::list, so the returned reference survives later additions. A key
// already present is not replaced: both entries stay and both are printed.
Value& Value::add(std::string key, Value value) {
    members_.emplace_back(std::move(key), std::move(value));
    return members_.back().second;
}

Value& Value::push(Value value) {
    items_.push_back(std::move(value));
    return items_.back();
}

// Searches in insertion order: with duplicate keys the first one wins, and a value without members
// gives nullptr.
const Value* Value::find(std::string_view key) const {
    for (const auto& [name, value] : members_)
        if (name == key) return &value;
    return nullptr;
}

// The shortest decimal form that reads back as the same double, with ".0"
// on whole numbers so that a real stays recognisable. JSON has no NaN or
// infinity: those are written as strings.
static std::string real_text(double d) {
    if (std::isnan(d)) return "\"NaN\"";
    if (std::isinf(d)) return d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buffer[64];
    const bool fixed = d == 0 || (std::fabs(d) >= 1e-5 && std::fabs(d) < 1e15);
    // Tries growing precision until the text reads back equal: 0.75 goes through "1" and "0.8" to
    // "0.75". Fixed values near 1e-5 need up to 21 decimals for 17 significant digits, so 22 is
    // enough.
    for (int precision = fixed ? 0 : 1; precision <= (fixed ? 22 : 17); ++precision) {
        std::snprintf(buffer, sizeof buffer, fixed ? "%.*f" : "%.*g", precision, d);
        if (std::strtod(buffer, nullptr) == d) break;
    }
    std::string out = buffer;
    // 4000 becomes "4000.0", but "1e+20" already shows that it is a real and stays as is.
    if (out.find_first_of(".eE") == std::string::npos) out += ".0";
    return out;
}

std::string scalar_text(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return value.as_boolean() ? "true" : "false";
    case Value::Type::Integer: return std::to_string(value.as_integer());
    case Value::Type::Real: return real_text(value.as_real());
    case Value::Type::Text: return quoted_text(value.as_text(), QuoteStyle::json);
    case Value::Type::Array: return "[]";
    case Value::Type::Object: return "{}";
    }
    return "null";
}

// Appends value at the given depth; containers one item or member a line.
static void write_json(std::string& out, const Value& value, int depth) {
    const std::string inner(2 * (depth + 1), ' ');
    const std::string outer(2 * depth, ' ');
    if (value.type() == Value::Type::Array && !value.items().empty()) {
        out += "[\n";
        // Written before each item but the first, so no comma trails the last one.
        const char* separator = "";
        for (const Value& item : value.items()) {
            out += separator + inner;
            write_json(out, item, depth + 1);
            separator = ",\n";
        }
        out += "\n";
        out += outer + "]";
    } else if (value.type() == Value::Type::Object && !value.members().empty()) {
        out += "{\n";
        const char* separator = "";
        for (const auto& [key, member] : value.members()) {
            out += separator + inner + quoted_text(key, QuoteStyle::json) + ": ";
            write_json(out, member, depth + 1);
            separator = ",\n";
        }
        out += "\n";
        out += outer + "}";
    } else {
        out += scalar_text(value);
    }
}

std::string to_json(const Value& value) {
    std::string out;
    write_json(out, value, 0);
    return out + "\n";
}

// Collects the leaves under value; an informational node makes all below it so.
static void flatten_into(std::vector<FlatEntry>& out, const std::string& path, const Value& value,
                         bool informational) {
    // Passed by value, so the mark reaches the children but not the siblings.
    informational = informational || value.is_informational();
    if (value.type() == Value::Type::Array) {
        size_t i = 0;
        for (const Value& item : value.items())
            flatten_into(out, path + "[" + std::to_string(i++) + "]", item, informational);
    } else if (value.type() == Value::Type::Object) {
        for (const auto& [key, member] : value.members())
            flatten_into(out, path.empty() ? key : path + "." + key, member, informational);
    } else {
        // Only this branch adds an entry, so an empty array or object leaves no trace in the
        // result.
        out.push_back({path, &value, informational});
    }
}

// Each entry points into root, so root must outlive the result.
std::vector<FlatEntry> flatten(const Value& root) {
    std::vector<FlatEntry> out;
    flatten_into(out, "", root, false);
    return out;
}

static bool is_number(const Value& v) {
    return v.type() == Value::Type::Integer || v.type() == Value::Type::Real;
}

bool same_scalar(const Value& a, const Value& b) {
    // Compared as integers because a double cannot hold them all: 9007199254740993 and
    // 9007199254740992 would become equal.
    if (a.type() == Value::Type::Integer && b.type() == Value::Type::Integer)
        return a.as_integer() == b.as_integer();
    if (is_number(a) && is_number(b)) {
        auto as_double = [](const Value& v) {
            return v.type() == Value::Type::Real ? v.as_real() : static_cast<double>(v.as_integer());
        };
        return as_double(a) == as_double(b);
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Boolean: return a.as_boolean() == b.as_boolean();
    case Value::Type::Text: return a.as_text() == b.as_text();
    // Two nulls end here and are equal; so do two arrays or two objects, whose contents are not
    // looked at.
    default: return true;
    }
}

} // namespace gau
