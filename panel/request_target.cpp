/*
 * Splits a request's target at its first '?' into a decoded path and a map of decoded parameters,
 * and rebuilds the target without its key as it goes. The readers build on one another: point
 * calls number, which calls text. An absent parameter comes back as nothing, while a malformed one
 * throws BadRequest.
 */
#include "panel/request_target.h"

#include <charconv>

namespace panel {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string url_decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Both digits must lie within the text: "%41" becomes "A", but a closing "%4" is
            // copied as it stands.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Target::Target(std::string_view target) {
    auto question = target.find('?');
    path = url_decoded(target.substr(0, question));
    without_key = std::string(target.substr(0, question));
    if (question == std::string_view::npos) return;
    std::string_view query = target.substr(question + 1);
    // The first parameter kept takes the '?', later ones '&': "/?key=K&a=1&b=2" becomes
    // "/?a=1&b=2", and "/?key=K" just "/".
    char separator = '?';
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        auto equals = pair.find('=');
        std::string name = url_decoded(pair.substr(0, equals));
        // The decoded name is compared, so a key parameter spelt with escapes is left out too.
        if (name != "key") {
            without_key += separator;
            without_key += pair;
            separator = '&';
        }
        // try_emplace keeps the first value of a repeated name; a name without '=' gets an empty
        // value.
        params.try_emplace(std::move(name), equals == std::string_view::npos ? "" : url_decoded(pair.substr(equals + 1)));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
}

const std::string* Target::text(const char* name) const {
    auto found = params.find(name);
    return found == params.end() ? nullptr : &found->second;
}

std::optional<int32_t> Target::number(const char* name, int32_t low, int32_t high) const {
    const std::string* given = text(name);
    if (!given) return std::nullopt;
    int32_t value = 0;
    // from_chars stops at the first character that is no digit, so "12px" parses as 12 and only
    // the test of `end` refuses it.
    auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), value);
    if (given->empty() || error != std::errc() || end != given->data() + given->size() || value < low || value > high)
        throw BadRequest(std::string(name) + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return value;
}

Point Target::point(const char* x, const char* y) const {
    auto px = number(x, -FARTHEST, FARTHEST);
    auto py = number(y, -FARTHEST, FARTHEST);
    if (!px || !py) throw BadRequest(std::string("wants ") + x + " and " + y);
    return {*px, *py};
}

} // namespace panel
