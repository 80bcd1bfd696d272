// Whom the panel's server answers, and what it lets in. On a loopback
// address it answers only to loopback addresses, `localhost` and the name it
// was told to listen on, so that a web page elsewhere cannot reach it through
// a name of its own that resolves to 127.0.0.1; off loopback it answers also
// to the machine's own addresses and names, and lets in only a request that
// shows the pairing key, in its target or as the cookie (panel/access.h).
// Mouse events, the live picture and the panel's picture are only for the
// panel's own page, and the picture a few times a second to a client.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panel/http_answer.h"
#include "panel/request_target.h"

namespace panel {

// The host name of a Host header, without its port, in lower case.
std::string host_name(std::string_view host);

// A loopback address written as one: 127.0.0.0/8 in four decimal parts, ::1.
bool literal_loopback(const std::string& name);

// Why a request is refused: its status and the reason the page shows.
struct Refusal {
    http::status status;
    std::string reason;
};

class RequestPolicy {
public:
    // Listening on `bind` (an address or a name), on loopback.
    explicit RequestPolicy(std::string_view bind) : bind_name_(host_name(bind)) {}

    // Listening off loopback: the machine's names are answered too, and the
    // key is asked.
    void off_loopback(std::vector<std::string> names, std::string key);

    bool loopback() const { return loopback_; }
    const std::string& key() const { return key_; } // empty on loopback

    // Whether a Host header's name is one the server answers to.
    bool answers_to(const std::string& name) const;
    // Why a request may not be answered at all, or nothing.
    std::optional<Refusal> refusal(const Request& request, const Target& target) const;
    // Why a request may not have the panel's picture (/api/panel.png): a
    // page of another site or origin asks; or nothing.
    static std::optional<Refusal> picture_refusal(const Request& request);

private:
    std::string bind_name_;
    bool loopback_ = true;
    std::vector<std::string> names_; // the machine's, off loopback
    std::string key_;
};

// How many times a second each client address may have something: past
// that, refused until the next second. Safe from any thread.
class RatePerClient {
public:
    RatePerClient(int per_second, size_t clients_kept) : per_second_(per_second), clients_kept_(clients_kept) {}
    int per_second() const { return per_second_; }
    // Counts one more for the client: whether it is within the rate.
    bool allowed(const std::string& client);

private:
    const int per_second_;
    const size_t clients_kept_; // past this many, those of seconds past are forgotten
    std::mutex mutex_;
    std::map<std::string, std::pair<int64_t, int>> clients_; // each client's second, and how many in it
};

} // namespace panel
