// How the panel's server answers: requests and responses as Boost.Beast
// holds them, their JSON bodies written with nlohmann's JSON library, keys
// in the order written. Text from the panel or a request goes in through
// utf8_or_latin1 (host/quoted.h): a title in a code page is written too.
#pragma once

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace panel {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using Json = nlohmann::ordered_json;

// {"error": message}
Json error_json(std::string_view message);

// The value as the response's body, with its status and type.
void set_json(Response& response, const Json& value, http::status status = http::status::ok);

} // namespace panel
