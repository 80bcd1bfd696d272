// How the panel's server answers: requests and responses as Boost.Beast
// holds them, their JSON bodies written with nlohmann's JSON library, keys
// in the order written.
#pragma once

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace standin {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using Json = nlohmann::ordered_json;

// Text from the panel or a request as a JSON string holds it: each
// well-formed UTF-8 character kept, each other byte read as Latin-1 (a
// panel.cfg written in a code page), so that any text can be written.
std::string utf8_text(std::string_view text);

// {"error": message}
Json error_json(std::string_view message);

// The value as the response's body, with its status and type.
void set_json(Response& response, const Json& value, http::status status = http::status::ok);

} // namespace standin
