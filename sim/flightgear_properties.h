// FlightGear's property server (fgfs --telnet=PORT), as the link writes to
// it: "set PATH VALUE" lines in its data mode. The connection is made when
// there is something to say and made again, a second later, when it breaks;
// while it is down, a property keeps only its newest value, so nothing piles up.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim::flightgear {

class PropertyClient {
public:
    PropertyClient(std::string host, uint16_t port);
    ~PropertyClient();
    PropertyClient(const PropertyClient&) = delete;
    PropertyClient& operator=(const PropertyClient&) = delete;

    // Queues a property's new value; a path or value with a control
    // character or a blank in the path is refused (false): it could end the
    // line and say something else.
    bool set(const std::string& path, const std::string& value);
    // Connects, writes what is queued, reads and drops what the server
    // says; never blocks. `now` in seconds paces the reconnection.
    void poll(double now);
    bool connected() const { return connected_; }
    std::size_t queued() const { return pending_.size(); }

private:
    void close();

    std::string host_;
    uint16_t port_;
    int socket_ = -1;
    bool connected_ = false;
    double next_try_ = 0;
    std::vector<std::pair<std::string, std::string>> pending_; // path, value; newest per path
    std::string unsent_;                                       // bytes of lines begun
};

} // namespace sim::flightgear
