#include "panel/http_answer.h"

#include "host/quoted.h"

namespace standin {

std::string utf8_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (size_t kept = printable_utf8_length(text.substr(i)); kept > 0) {
            out += text.substr(i, kept);
            i += kept;
        } else { // U+0080 to U+00FF in two bytes
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}

Json error_json(std::string_view message) {
    Json error;
    error["error"] = utf8_text(message);
    return error;
}

void set_json(Response& response, const Json& value, http::status status) {
    response.result(status);
    response.set(http::field::content_type, "application/json");
    // Every string in it is UTF-8 (utf8_text); a stray byte all the same
    // costs a replacement character, never the answer.
    response.body() = value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace standin
