#include "sim/json.h"

#include <charconv>
#include <cmath>
#include <limits>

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
    explicit Parser(TextStream& text) : text_(text) {}

    Value document() {
        budget_ = std::numeric_limits<std::size_t>::max();
        Value v = value(0);
        end();
        return v;
    }

    Streamed stream(std::string_view array_member, const StreamHandler& handler) {
        Streamed result{Value::Type::null, false};
        char c = peek();
        if (c == '[') {
            result = {Value::Type::array, true};
            elements(handler);
        } else if (c == '{') {
            result.type = Value::Type::object;
            members([&](std::string&& name) {
                if (name == array_member && peek() == '[') {
                    result.found_array = true;
                    elements(handler);
                } else if (handler.entry && peek() == '{') {
                    // A column: its entries built and handed over one at a time.
                    members([&](std::string&& key) {
                        budget_ = MAX_VALUES_BUILT;
                        handler.entry(name, key, value(2));
                    });
                } else {
                    budget_ = MAX_VALUES_BUILT;
                    handler.member(name, value(1));
                }
            });
        } else {
            budget_ = MAX_VALUES_BUILT;
            result.type = value(0).type;
        }
        end();
        return result;
    }

private:
    [[noreturn]] void fail(const std::string& what, std::size_t at) const {
        throw ParseError("JSON: " + what + " at byte " + std::to_string(at));
    }
    [[noreturn]] void fail(const std::string& what) const { fail(what, text_.offset()); }

    static bool space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // The next byte after any blanks, not taken.
    char peek() {
        while (space(text_.peek())) text_.get();
        int c = text_.peek();
        if (c < 0) fail("unexpected end of text");
        return static_cast<char>(c);
    }

    void end() {
        while (space(text_.peek())) text_.get();
        if (text_.peek() >= 0) fail("unexpected text after the value");
    }

    void expect(std::string_view word) {
        std::size_t at = text_.offset();
        for (char w : word)
            if (text_.get() != static_cast<unsigned char>(w)) fail("expected '" + std::string(word) + "'", at);
    }

    Value value(int depth) {
        if (depth > MAX_DEPTH) fail("nesting deeper than " + std::to_string(MAX_DEPTH));
        if (budget_ == 0) fail("a value of more than " + std::to_string(MAX_VALUES_BUILT) + " values");
        --budget_;
        Value v;
        char c = peek();
        switch (c) {
        case '{':
            v.type = Value::Type::object;
            members([&](std::string&& name) { v.object.emplace_back(std::move(name), value(depth + 1)); });
            break;
        case '[':
            v.type = Value::Type::array;
            items([&] { v.array.push_back(value(depth + 1)); });
            break;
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

    // An object's members: each name to `member`, which reads the value.
    template <typename Member> void members(Member member) {
        text_.get(); // '{'
        if (peek() == '}') {
            text_.get();
            return;
        }
        while (true) {
            if (peek() != '"') fail("expected a member name");
            std::string name = string();
            if (peek() != ':') fail("expected ':'");
            text_.get();
            member(std::move(name));
            char c = peek();
            text_.get();
            if (c == '}') return;
            if (c != ',') fail("expected ',' or '}'");
        }
    }

    // An array's items, each read by `item`.
    template <typename Item> void items(Item item) {
        text_.get(); // '['
        if (peek() == ']') {
            text_.get();
            return;
        }
        while (true) {
            item();
            char c = peek();
            text_.get();
            if (c == ']') return;
            if (c != ',') fail("expected ',' or ']'");
        }
    }

    // The streamed array: each element built alone and handed over.
    void elements(const StreamHandler& handler) {
        items([&] {
            budget_ = MAX_VALUES_BUILT;
            handler.element(value(1));
        });
    }

    double number() {
        std::size_t start = text_.offset();
        char text[512];
        std::size_t n = 0;
        auto take = [&] {
            if (n == sizeof text) fail("number too long", start);
            text[n++] = static_cast<char>(text_.get());
        };
        auto digits = [&] {
            std::size_t from = n;
            while (text_.peek() >= '0' && text_.peek() <= '9') take();
            return n > from;
        };
        if (text_.peek() == '-') take();
        if (!digits()) fail("bad number", start);
        if (text_.peek() == '.') {
            take();
            if (!digits()) fail("bad number", start);
        }
        if (text_.peek() == 'e' || text_.peek() == 'E') {
            take();
            if (text_.peek() == '+' || text_.peek() == '-') take();
            if (!digits()) fail("bad number", start);
        }
        double value = 0;
        auto [end, ec] = std::from_chars(text, text + n, value);
        if (ec != std::errc() || end != text + n || !std::isfinite(value)) fail("number out of range", start);
        return value;
    }

    unsigned hex4() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            int c = text_.get();
            if (c < 0) fail("short \\u escape");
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
        text_.get(); // the opening quote
        std::string out;
        while (true) {
            if (out.size() > MAX_STRING_BYTES) fail("a string longer than " + std::to_string(MAX_STRING_BYTES) + " bytes");
            int c = text_.get();
            if (c < 0) fail("unterminated string");
            if (c == '"') return out;
            if (c < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            int e = text_.get();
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
                    if (text_.get() != '\\' || text_.get() != 'u') fail("lone surrogate");
                    unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000) fail("bad surrogate pair");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    fail("lone surrogate");
                }
                append_utf8(out, code);
                break;
            }
            case -1: fail("unterminated string");
            default: fail(std::string("bad escape '\\") + static_cast<char>(e) + "'");
            }
        }
    }

    TextStream& text_;
    std::size_t budget_ = 0; // values that the value being built may still hold
};

} // namespace

Value parse(std::string_view text) {
    WholeText whole(text);
    TextStream stream(whole);
    return Parser(stream).document();
}

Streamed stream(TextStream& text, std::string_view array_member, const StreamHandler& handler) {
    return Parser(text).stream(array_member, handler);
}

} // namespace sim::json
