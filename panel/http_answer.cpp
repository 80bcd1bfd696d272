#include "panel/http_answer.h"

#include "host/quoted.h"

namespace panel {

Json error_json(std::string_view message) {
    Json error;
    error["error"] = utf8_or_latin1(message);
    return error;
}

void set_json(Response& response, const Json& value, http::status status) {
    response.result(status);
    response.set(http::field::content_type, "application/json");
    // Every string in it is UTF-8 (utf8_or_latin1); a stray byte all the same
    // costs a replacement character, never the answer.
    response.body() = value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace panel
