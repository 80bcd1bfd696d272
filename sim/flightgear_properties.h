// FlightGear's property server (fgfs --telnet=PORT), as the link writes to
// it: "set PATH VALUE" lines in its data mode. The connection is made when
// there is something to say and made again, a second later, when it breaks;
// while it is down, a property keeps only its newest value, so nothing piles up.
// Each batch of lines ends with a mark the server answers (it sets and gets
// ACKNOWLEDGED_PROPERTY); what the server has not answered when the
// connection breaks is said again on the next one, unless newer values came.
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
    // Values written but not yet answered for.
    std::size_t unacknowledged() const { return in_flight_.size(); }

    static constexpr const char* ACKNOWLEDGED_PROPERTY = "/sim/tarvek-panel/acknowledged";

private:
    struct InFlight {
        std::string path, value;
        uint64_t batch;
    };
    void close();
    void read_answers();

    std::string host_;
    uint16_t port_;
    int socket_ = -1;
    bool connected_ = false;
    double next_try_ = 0;
    std::vector<std::pair<std::string, std::string>> pending_; // path, value; newest per path
    std::string unsent_;                                       // bytes of lines begun
    std::vector<InFlight> in_flight_;                          // newest per path
    uint64_t batches_ = 0;
    bool greeted_ = false; // the connection is in data mode
    std::string answer_; // the server's line being read
};

} // namespace sim::flightgear
