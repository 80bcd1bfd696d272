// One connection to the panel's server, read and answered as HTTP/1.1: each
// request whole (its headers, body and time bounded: PanelServer's limits)
// before it is answered, HEAD as GET without the body, a request that cannot
// be read to its end refused and the connection closed; a WebSocket upgrade
// handed on with the connection. Asynchronous with deadlines, so that a slow
// or idle client holds no thread.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "panel/http_answer.h"

namespace panel {

// The open connections, in all and by client address.
class ClientConnections {
public:
    int total() const { return total_; }
    int of(const std::string& client) const;

private:
    friend struct Connection;
    std::atomic<int> total_{0};
    mutable std::mutex mutex_;
    std::map<std::string, int> per_client_;
};

// Counts an open connection while it lives, in all and by client address.
struct Connection {
    Connection(ClientConnections& counts, std::string client);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ClientConnections& counts;
    const std::string client;
};

// What answers the requests that a session reads.
class HttpHandler {
public:
    // The answer to a request read whole, from the client's address.
    virtual Response answer(const Request& request, const std::string& client) = 0;
    // A WebSocket upgrade: nothing when a session of its own took the
    // connection from `stream`, else the answer that refuses it.
    virtual std::optional<Response> upgrade(Request& request, boost::beast::tcp_stream& stream,
                                            const std::shared_ptr<Connection>& connection) = 0;

protected:
    ~HttpHandler() = default;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, HttpHandler& handler, std::shared_ptr<Connection> connection);
    void start();

private:
    void read();
    void on_read(boost::beast::error_code error);
    void upgrade();
    void write(Response response, bool head = false);
    void refuse(http::status status, const std::string& message);
    void finish();
    void drain();
    void close();

    boost::beast::tcp_stream stream_;
    HttpHandler& handler_;
    std::shared_ptr<Connection> connection_;
    boost::beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    char scratch_[4096];
    size_t drained_ = 0;
};

} // namespace panel
