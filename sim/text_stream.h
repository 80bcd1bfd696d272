// Text that arrives in pieces (a file read and unpacked as it goes), read a
// byte at a time by the recordings' readers, so that no reader holds more of
// a file than the piece in hand.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace sim {

// Gives the text's pieces in order; an empty piece ends it. A piece stays
// valid until the next call.
class TextPieces {
public:
    virtual ~TextPieces() = default;
    virtual std::string_view next() = 0;
};

// One piece: a text held whole elsewhere.
class WholeText : public TextPieces {
public:
    explicit WholeText(std::string_view text) : text_(text) {}
    std::string_view next() override { return std::exchange(text_, std::string_view()); }

private:
    std::string_view text_;
};

class TextStream {
public:
    explicit TextStream(TextPieces& pieces) : pieces_(pieces) {}

    // The next byte, or -1 at the end.
    int peek() { return at_ < piece_.size() || fill() ? static_cast<unsigned char>(piece_[at_]) : -1; }
    int get() { return at_ < piece_.size() || fill() ? static_cast<unsigned char>(piece_[at_++]) : -1; }
    // Bytes read so far.
    std::size_t offset() const { return before_ + at_; }

private:
    bool fill() {
        while (at_ >= piece_.size()) {
            if (ended_) return false;
            before_ += piece_.size();
            piece_ = pieces_.next();
            at_ = 0;
            if (piece_.empty()) ended_ = true;
        }
        return true;
    }

    TextPieces& pieces_;
    std::string_view piece_;
    std::size_t at_ = 0, before_ = 0;
    bool ended_ = false;
};

} // namespace sim
