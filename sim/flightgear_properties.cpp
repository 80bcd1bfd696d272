/*
 * Sends property settings to a server over TCP without blocking, keeping the newest value of each
 * property until the server has answered for it. set() only queues; poll(), called again and
 * again, connects, reads answers and moves the queue into one numbered batch of text. A value
 * passes from pending_ to in_flight_ as its batch is written, and leaves when an answer covers
 * that batch or returns to pending_ when the connection closes. Nothing here takes a lock, so
 * calls on one client must not overlap.
 */
#include "sim/flightgear_properties.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>

namespace sim::flightgear {

namespace {

constexpr double RETRY_SECONDS = 1.0;
constexpr std::size_t MOST_QUEUED = 256; // distinct properties waiting

// A command is one line of text split at blanks, so a line break inside a value would start a
// second command, and a blank in a path would push its tail into the value.
bool plain(const std::string& text, bool blanks_allowed) {
    return std::none_of(text.begin(), text.end(), [&](unsigned char c) {
        return c < 0x20 || c == 0x7F || (!blanks_allowed && c == ' ');
    });
}

} // namespace

PropertyClient::PropertyClient(std::string host, uint16_t port) : host_(std::move(host)), port_(port) {}

// What is still to say is said before the client goes, within a second: a
// click from the command line ends the program right after its frame.
PropertyClient::~PropertyClient() {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    // The loop below passes poll() a clock that starts at 0, so a retry time left from the
    // caller's clock could hold off connecting for the whole second.
    next_try_ = 0;
    while ((!pending_.empty() || !unsent_.empty()) && steady_clock::now() - start < seconds(1)) {
        poll(duration<double>(steady_clock::now() - start).count());
        if (socket_ < 0 && !pending_.empty()) break; // nobody listens
        std::this_thread::sleep_for(milliseconds(10));
    }
    close();
}

// What the server has not answered for goes back in the queue, where a
// newer value of the same property stays.
void PropertyClient::close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    connected_ = false;
    unsent_.clear();
    answer_.clear();
    for (InFlight& sent : in_flight_) {
        auto newer = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == sent.path; });
        if (newer == pending_.end() && pending_.size() < MOST_QUEUED) pending_.emplace_back(sent.path, sent.value);
    }
    in_flight_.clear();
}

// The server's lines: "ack-N" answers for every batch up to N.
void PropertyClient::read_answers() {
    char buffer[1024];
    ssize_t n;
    while ((n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                // Bounds what a long line can occupy: its characters past 64 are dropped until the
                // line break.
                if (buffer[i] != '\r' && answer_.size() < 64) answer_ += buffer[i];
                continue;
            }
            // For example "ack-7" removes batches 5 to 7 and leaves 8 in flight; lines without a
            // number after "ack-" remove nothing.
            uint64_t batch = 0;
            if (answer_.starts_with("ack-") &&
                std::from_chars(answer_.data() + 4, answer_.data() + answer_.size(), batch).ec == std::errc{})
                std::erase_if(in_flight_, [&](const InFlight& sent) { return sent.batch <= batch; });
            answer_.clear();
        }
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) close();
}

bool PropertyClient::set(const std::string& path, const std::string& value) {
    if (path.empty() || path.front() != '/' || !plain(path, false) || !plain(value, true)) return false;
    auto same = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == path; });
    if (same != pending_.end()) {
        same->second = value;
        return true;
    }
    // Only a new path is refused when the queue is full; one already waiting has taken its new
    // value above.
    if (pending_.size() == MOST_QUEUED) return false;
    pending_.emplace_back(path, value);
    return true;
}

void PropertyClient::poll(double now) {
    if (socket_ < 0) {
        if (pending_.empty() || now < next_try_) return;
        // Set before the attempt, so that every kind of failure waits too: a try at 10.0 allows
        // the next at 11.0.
        next_try_ = now + RETRY_SECONDS;
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket_ < 0) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        if (::inet_pton(AF_INET, host_.c_str(), &address.sin_addr) != 1) {
            close();
            return;
        }
        int one = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // On a non-blocking socket EINPROGRESS means the connection is still being made; a later
        // poll finds out how it ended.
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            close();
            return;
        }
        unsent_.clear();
        greeted_ = false;
    }
    pollfd p{socket_, POLLOUT | POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    // The answers that came before a hang-up count.
    if (connected_ && (p.revents & POLLIN)) read_answers();
    // read_answers() closes the socket when the server has hung up.
    if (socket_ < 0) return;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        close();
        return;
    }
    if (!connected_ && (p.revents & POLLOUT)) {
        // Writable only says that the connection attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            close();
            return;
        }
        connected_ = true;
    }
    if (!connected_) return;
    // A new batch once the last has gone out: what waits meanwhile keeps
    // only its newest values.
    if (unsent_.empty() && !pending_.empty()) {
        // The count runs on across connections, so a batch number is not used twice.
        const uint64_t batch = ++batches_;
        if (!greeted_) unsent_ = "data\r\n"; // answers without prompts
        greeted_ = true;
        for (const auto& [path, value] : pending_) {
            unsent_ += "set " + path + " " + value + "\r\n";
            // The older entry goes, so a property is in flight once, under its newest batch: sent
            // in 3 and again in 4, it is not cleared by "ack-3", and a close queues only the newer
            // value.
            std::erase_if(in_flight_, [&](const InFlight& sent) { return sent.path == path; });
            in_flight_.push_back({path, value, batch});
        }
        pending_.clear();
        // Comes after the batch's settings, so reading the marker back shows that the server has
        // got through the lines before it.
        unsent_ += std::string("set ") + ACKNOWLEDGED_PROPERTY + " ack-" + std::to_string(batch) + "\r\nget " +
                   ACKNOWLEDGED_PROPERTY + "\r\n";
    }
    while (!unsent_.empty()) {
        ssize_t n = ::send(socket_, unsent_.data(), unsent_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) {
            // The socket's buffer is full: the rest stays in unsent_ for the next poll, and no new
            // batch is built until it is gone.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            close();
            return;
        }
        unsent_.erase(0, static_cast<std::size_t>(n));
    }
}

} // namespace sim::flightgear
