#include "sim/json.h"

#include <iterator>
#include <string>
#include <vector>

namespace sim::json {

namespace {

// The text's bytes as nlohmann's lexer takes them, one at a time. The lexer
// keeps the token it reads (a string, a number) whole, so a token longer
// than a string may be is refused here, before it is held.
class Bytes {
public:
    explicit Bytes(TextStream& text) : text_(text) {}

    std::size_t offset() const { return text_.offset(); }
    bool reached_end() const { return reached_end_; }

    [[noreturn]] void fail(const std::string& what, std::size_t at) const {
        throw ParseError("JSON: " + what + " at byte " + std::to_string(at));
    }
    // At the last byte read.
    [[noreturn]] void fail(const std::string& what) const { fail(what, offset() > 0 ? offset() - 1 : 0); }

    bool at_end() {
        if (text_.peek() >= 0) return false;
        reached_end_ = true;
        return true;
    }
    char peek() { return static_cast<char>(text_.peek()); }

    void take() {
        int c = text_.get();
        if (in_string_) {
            if (escaped_) escaped_ = false;
            else if (c == '\\') escaped_ = true;
            else if (c == '"') in_string_ = false;
            if (in_string_ && ++token_ > MAX_STRING_BYTES)
                fail("a string longer than " + std::to_string(MAX_STRING_BYTES) + " bytes");
        } else if (c == '"') {
            in_string_ = true;
            token_ = 0;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':' || c == '[' || c == ']' ||
                   c == '{' || c == '}') {
            token_ = 0;
        } else if (++token_ > MAX_STRING_BYTES) {
            fail("a number longer than " + std::to_string(MAX_STRING_BYTES) + " bytes");
        }
    }

    // An input iterator over the bytes; the default one is the end.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;

        Iterator() = default;
        explicit Iterator(Bytes& bytes) : bytes_(&bytes) {}
        char operator*() const { return bytes_->peek(); }
        Iterator& operator++() {
            bytes_->take();
            return *this;
        }
        bool operator==(const Iterator& other) const { return ended() == other.ended(); }

    private:
        bool ended() const { return bytes_ == nullptr || bytes_->at_end(); }
        Bytes* bytes_ = nullptr;
    };

private:
    TextStream& text_;
    bool reached_end_ = false;
    bool in_string_ = false, escaped_ = false;
    std::size_t token_ = 0; // bytes of the token being read
};

// The document's events: its own containers (the document, the streamed
// array, a column) are walked through; every other value is built whole
// and handed over once complete.
class Streamer : public nlohmann::json_sax<Value> {
public:
    Streamer(Bytes& bytes, std::string_view array_member, const StreamHandler& handler)
        : bytes_(bytes), array_member_(array_member), handler_(handler) {}

    bool found_array() const { return found_array_; }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { bytes_.fail("binary data"); }

    bool start_object(std::size_t) override { return open(Value::object()); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        if (!building_.empty()) key_ = std::move(name);
        else slot_key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        // nlohmann's message without its "[json.exception...] parse error at
        // line 1, column 18: " head. The lexer counts the bytes it read, the
        // end as one: a fault at the end is the text's end.
        std::size_t at = position > 0 ? position - 1 : 0;
        std::string what = e.what();
        what.erase(0, what.find("] ") + 2);
        if (what.starts_with("parse error")) what.erase(0, what.find(": ") + 2);
        if (bytes_.reached_end() && at >= bytes_.offset()) what = "unexpected end of text";
        bytes_.fail(what, at);
    }

private:
    // The walked containers: the document's array or object, the streamed
    // array, a column object.
    enum class Walked { elements, members, entries };

    bool scalar(Value&& value) {
        count_value();
        if (!building_.empty()) {
            insert(std::move(value));
            return true;
        }
        if (!walked_.empty()) hand_over(std::move(value));
        return true;
    }

    bool open(Value&& container) {
        if (walked_.size() + building_.size() >= std::size_t(MAX_DEPTH))
            bytes_.fail("nesting deeper than " + std::to_string(MAX_DEPTH));
        count_value();
        if (!building_.empty()) {
            building_.push_back(&insert(std::move(container)));
            return true;
        }
        bool array = container.is_array();
        if (walked_.empty()) {
            if (array) found_array_ = true;
            walked_.push_back(array ? Walked::elements : Walked::members);
        } else if (walked_.back() == Walked::members && array && slot_key_ == array_member_) {
            found_array_ = true;
            walked_.push_back(Walked::elements);
        } else if (walked_.back() == Walked::members && !array && handler_.entry) {
            column_ = slot_key_;
            walked_.push_back(Walked::entries);
        } else {
            built_ = std::move(container);
            building_.push_back(&built_);
        }
        return true;
    }

    bool close() {
        if (building_.empty()) {
            walked_.pop_back();
            return true;
        }
        building_.pop_back();
        if (building_.empty()) hand_over(std::move(built_));
        return true;
    }

    // The value goes into the one being built; a reference to where it is.
    Value& insert(Value&& value) {
        Value& into = *building_.back();
        if (into.is_array()) {
            into.push_back(std::move(value));
            return into.back();
        }
        return into[key_] = std::move(value);
    }

    void hand_over(Value&& value) {
        switch (walked_.back()) {
        case Walked::elements: handler_.element(std::move(value)); break;
        case Walked::members: handler_.member(slot_key_, std::move(value)); break;
        case Walked::entries: handler_.entry(column_, slot_key_, std::move(value)); break;
        }
    }

    // A value begun outside the built one starts a new budget.
    void count_value() {
        if (building_.empty()) budget_ = MAX_VALUES_BUILT;
        if (budget_ == 0) bytes_.fail("a value of more than " + std::to_string(MAX_VALUES_BUILT) + " values");
        --budget_;
    }

    Bytes& bytes_;
    std::string_view array_member_;
    const StreamHandler& handler_;
    bool found_array_ = false;
    std::vector<Walked> walked_;
    std::string slot_key_, column_; // the walked object's present key; the column's name
    Value built_;
    std::vector<Value*> building_; // the open containers of built_, innermost last
    std::string key_;              // the present key of the innermost open object
    std::size_t budget_ = 0;       // values that the value being built may still hold
};

} // namespace

bool stream(TextStream& text, std::string_view array_member, const StreamHandler& handler) {
    Bytes bytes(text);
    Streamer streamer(bytes, array_member, handler);
    Value::sax_parse(Bytes::Iterator(bytes), Bytes::Iterator(), &streamer);
    return streamer.found_array();
}

} // namespace sim::json
