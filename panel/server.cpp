// The server's parts (server.h) put together and run: the connections are
// accepted and answered on two threads, the frames run on a third.
#include "panel/server.h"

#include <boost/asio.hpp>

#include <thread>

#include "panel/access.h"
#include "panel/frame_loop.h"
#include "panel/http_session.h"
#include "panel/live_session.h"
#include "panel/request_policy.h"
#include "panel/routes.h"

namespace panel {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using error_code = boost::beast::error_code;

struct PanelServer::Impl {
    Impl(Panel& panel, PanelPictures& pictures, ServerOptions options)
        : options(std::move(options)), policy(this->options.bind),
          frames(panel, pictures, panel_mutex, pages, this->options.frame_seconds, this->options.status),
          routes(panel, pictures, panel_mutex, this->options, policy, pages, frames) {}

    const ServerOptions options;
    std::mutex panel_mutex; // the panel, its modules and its pictures: one caller at a time
    RequestPolicy policy;
    LivePages pages;
    FrameLoop frames;
    Routes routes;
    // Before the io: a connection's end counts itself out here.
    ClientConnections connections;
    net::io_context io;
    tcp::acceptor acceptor{net::make_strand(io)};

    void accept();
};

void PanelServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(io), [this](error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) {
            std::string client = socket.remote_endpoint(error).address().to_string();
            if (error || connections.of(client) >= MAX_CONNECTIONS_PER_CLIENT) {
                socket.close(error);
            } else if (connections.total() >= MAX_CONNECTIONS && !pages.make_room()) {
                socket.close(error);
            } else {
                // Every message goes out as soon as it is written: a frame's
                // last segment must not wait for the page's delayed
                // acknowledgement of the one before (a picture every other
                // frame), nor an answer to a click.
                socket.set_option(tcp::no_delay(true), error);
                auto connection = std::make_shared<Connection>(connections, std::move(client));
                std::make_shared<HttpSession>(std::move(socket), routes, std::move(connection))->start();
            }
        }
        accept();
    });
}

PanelServer::PanelServer(Panel& panel, PanelPictures& pictures, ServerOptions options)
    : impl_(std::make_unique<Impl>(panel, pictures, std::move(options))) {}

// stop() does not wait for run() to return. A thread still inside run() must be joined before the
// server is destroyed, because its handlers refer to the state held here.
PanelServer::~PanelServer() { stop(); }

int PanelServer::bind() {
    Impl& s = *impl_;
    auto fail = [&] {
        return std::runtime_error("cannot listen on " + s.options.bind + " port " + std::to_string(s.options.port) +
                                  " (in use, or not an address of this machine)");
    };
    error_code error;
    auto endpoints = tcp::resolver(s.io).resolve(s.options.bind, std::to_string(s.options.port),
                                                 tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || endpoints.empty()) throw fail();
    tcp::endpoint endpoint = endpoints.begin()->endpoint();
    s.acceptor.open(endpoint.protocol(), error);
    if (!error) s.acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) s.acceptor.bind(endpoint, error);
    if (!error) s.acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error) {
        s.acceptor.close(error);
        throw fail();
    }
    // Off loopback: the machine's names, and a key.
    if (!endpoint.address().is_loopback())
        s.policy.off_loopback(machine_names(), s.options.key.empty() ? new_pairing_key() : s.options.key);
    return s.acceptor.local_endpoint().port();
}

bool PanelServer::listens_on_loopback() const { return impl_->policy.loopback(); }

const std::string& PanelServer::key() const { return impl_->policy.key(); }

void PanelServer::run() {
    Impl& s = *impl_;
    if (s.frames.stopping() || !s.acceptor.is_open()) {
        error_code ignored;
        s.acceptor.close(ignored);
        return;
    }
    std::thread frames([&s] { s.frames.run(); });
    s.accept();
    // Two threads answer: the machine's second core draws while one encodes.
    std::thread second([&s] { s.io.run(); });
    s.io.run();
    second.join();
    frames.join();
}

void PanelServer::stop() {
    Impl& s = *impl_;
    if (s.frames.stop() && s.io.stopped()) return;
    net::post(s.acceptor.get_executor(), [&s] {
        error_code ignored;
        s.acceptor.close(ignored);
        s.pages.close_all();
    });
    // Requests still in progress get a moment to end, then are cut.
    auto timer = std::make_shared<net::steady_timer>(s.io, std::chrono::milliseconds(300));
    timer->async_wait([&s, timer](error_code) { s.io.stop(); });
}

} // namespace panel
