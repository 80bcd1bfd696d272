/*
 * Decides from a request's headers and target whether it may be answered, and limits how often a
 * client is served. Each check returns a Refusal, or nothing to let the request on; refusal asks
 * after the Host name, then the key, then the Origin, and stops at the first failure.
 * RequestPolicy reads its fields without a lock, so off_loopback must come before requests are
 * answered on other threads.
 */
#include "panel/request_policy.h"

#include <arpa/inet.h>

#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "panel/access.h"

namespace panel {

namespace {

// A request of another page than the panel's own: its Origin names another.
bool other_origin(const Request& request) {
    const std::string origin(request[http::field::origin]);
    return !origin.empty() && origin != "http://" + std::string(request[http::field::host]);
}

} // namespace

std::string host_name(std::string_view host) {
    // "[::1]:8080" gives "::1" and "Panel:8080" gives "Panel"; with no colon rfind returns npos,
    // which min cuts to the whole length.
    std::string name(host.starts_with("[") ? host.substr(1, host.find(']') - 1)
                                           : host.substr(0, std::min(host.rfind(':'), host.size())));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool literal_loopback(const std::string& name) {
    unsigned char v4[4], v6[16];
    // inet_pton takes only four full decimal parts, so "127.1" is not a loopback address here.
    if (inet_pton(AF_INET, name.c_str(), v4) == 1) return v4[0] == 127;
    return inet_pton(AF_INET6, name.c_str(), v6) == 1 && IN6_IS_ADDR_LOOPBACK(reinterpret_cast<in6_addr*>(v6));
}

// The names must be in lower case, since answers_to compares them exactly with what host_name has
// lowered.
void RequestPolicy::off_loopback(std::vector<std::string> names, std::string key) {
    loopback_ = false;
    names_ = std::move(names);
    key_ = std::move(key);
}

bool RequestPolicy::answers_to(const std::string& name) const {
    return name == "localhost" || literal_loopback(name) || name == bind_name_ ||
           std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::optional<Refusal> RequestPolicy::refusal(const Request& request, const Target& target) const {
    if (!answers_to(host_name(std::string(request[http::field::host]))))
        return Refusal{http::status::forbidden, loopback() ? "this server answers only to localhost"
                                                           : "this server answers only to this machine's names"};
    if (!key_.empty()) {
        // Either place will do: a wrong key in the target is no refusal when the cookie holds the
        // right one.
        const std::string* given = target.text("key");
        const auto cookie = request[http::field::cookie];
        if (!(given && same_key(*given, key_)) &&
            !same_key(cookie_value(std::string_view(cookie.data(), cookie.size()), KEY_COOKIE), key_))
            return Refusal{http::status::forbidden,
                           "this panel wants its pairing key: open the address with ?key= that the server printed"};
    }
    // A WebSocket upgrade is a GET, so testing for POST alone would miss it.
    if ((request.method() == http::verb::post || boost::beast::websocket::is_upgrade(request)) && other_origin(request))
        return Refusal{http::status::forbidden, "mouse events and the live picture are only for the panel's own page"};
    return std::nullopt;
}

std::optional<Refusal> RequestPolicy::picture_refusal(const Request& request) {
    const std::string site(request["Sec-Fetch-Site"]);
    if ((!site.empty() && site != "same-origin" && site != "none") || other_origin(request))
        return Refusal{http::status::forbidden, "the panel's picture is only for the panel's own page"};
    return std::nullopt;
}

bool RatePerClient::allowed(const std::string& client) {
    const int64_t second =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    auto& [when, count] = clients_[client];
    if (when != second) when = second, count = 0;
    // The client's entry already bears this second, so the sweep spares it and `count` still
    // refers to a live element.
    if (clients_.size() > clients_kept_)
        std::erase_if(clients_, [&](const auto& entry) { return entry.second.first != second; });
    return ++count <= per_second_;
}

} // namespace panel
