#include "sim/json.h"

#include <charconv>
#include <cmath>

namespace sim::json {

const Value* Value::find(std::string_view key) const {
    if (type != Type::object) return nullptr;
    for (const auto& [name, value] : object)
        if (name == key) return &value;
    return nullptr;
}

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Value document() {
        Value v = value(0);
        skip_space();
        if (at_ < text_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw ParseError("JSON: " + what + " at byte " + std::to_string(at_));
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    char peek() {
        skip_space();
        if (at_ >= text_.size()) fail("unexpected end of text");
        return text_[at_];
    }

    void expect(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) fail("expected '" + std::string(word) + "'");
        at_ += word.size();
    }

    Value value(int depth) {
        if (depth > MAX_DEPTH) fail("nesting deeper than " + std::to_string(MAX_DEPTH));
        Value v;
        char c = peek();
        switch (c) {
        case '{': object(v, depth); break;
        case '[': array(v, depth); break;
        case '"': v.type = Value::Type::string; v.string = string(); break;
        case 't': expect("true"); v.type = Value::Type::boolean; v.boolean = true; break;
        case 'f': expect("false"); v.type = Value::Type::boolean; break;
        case 'n': expect("null"); break;
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                v.type = Value::Type::number;
                v.number = number();
            } else {
                fail(std::string("unexpected character '") + c + "'");
            }
        }
        return v;
    }

    void object(Value& v, int depth) {
        v.type = Value::Type::object;
        ++at_;
        if (peek() == '}') {
            ++at_;
            return;
        }
        while (true) {
            if (peek() != '"') fail("expected a member name");
            std::string name = string();
            if (peek() != ':') fail("expected ':'");
            ++at_;
            v.object.emplace_back(std::move(name), value(depth + 1));
            char c = peek();
            ++at_;
            if (c == '}') return;
            if (c != ',') fail("expected ',' or '}'");
        }
    }

    void array(Value& v, int depth) {
        v.type = Value::Type::array;
        ++at_;
        if (peek() == ']') {
            ++at_;
            return;
        }
        while (true) {
            v.array.push_back(value(depth + 1));
            char c = peek();
            ++at_;
            if (c == ']') return;
            if (c != ',') fail("expected ',' or ']'");
        }
    }

    double number() {
        std::size_t start = at_;
        auto digits = [&] {
            std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (text_[at_] == '-') ++at_;
        if (!digits()) fail("bad number");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) fail("bad number");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) fail("bad number");
        }
        double value = 0;
        auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + at_, value);
        if (ec != std::errc() || end != text_.data() + at_ || !std::isfinite(value)) {
            at_ = start;
            fail("number out of range");
        }
        return value;
    }

    unsigned hex4() {
        if (at_ + 4 > text_.size()) fail("short \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') code |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= unsigned(c - 'A' + 10);
            else fail("bad \\u escape");
        }
        return code;
    }

    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    std::string string() {
        ++at_; // the opening quote
        std::string out;
        while (true) {
            if (at_ >= text_.size()) fail("unterminated string");
            char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) fail("unterminated string");
            char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00) {
                    if (text_.substr(at_, 2) != "\\u") fail("lone surrogate");
                    at_ += 2;
                    unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000) fail("bad surrogate pair");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    fail("lone surrogate");
                }
                append_utf8(out, code);
                break;
            }
            default: fail(std::string("bad escape '\\") + e + "'");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

Value parse(std::string_view text) { return Parser(text).document(); }

} // namespace sim::json
