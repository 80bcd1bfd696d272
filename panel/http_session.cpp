#include "panel/http_session.h"

#include <boost/asio.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "panel/server.h"

namespace panel {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using error_code = beast::error_code;

int ClientConnections::of(const std::string& client) const {
    std::lock_guard lock(mutex_);
    auto found = per_client_.find(client);
    return found == per_client_.end() ? 0 : found->second;
}

Connection::Connection(ClientConnections& counts, std::string client) : counts(counts), client(std::move(client)) {
    ++counts.total_;
    std::lock_guard lock(counts.mutex_);
    ++counts.per_client_[this->client];
}

Connection::~Connection() {
    --counts.total_;
    std::lock_guard lock(counts.mutex_);
    if (--counts.per_client_[client] <= 0) counts.per_client_.erase(client);
}

HttpSession::HttpSession(tcp::socket socket, HttpHandler& handler, std::shared_ptr<Connection> connection)
    : stream_(std::move(socket)), handler_(handler), connection_(std::move(connection)),
      buffer_(PanelServer::MAX_HEADER_BYTES + PanelServer::MAX_BODY_BYTES) {}

void HttpSession::start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
}

// The whole request, headers and body, must arrive within REQUEST_TIME of
// the last answer (or of the connection).
void HttpSession::read() {
    parser_.emplace();
    parser_->header_limit(PanelServer::MAX_HEADER_BYTES);
    parser_->body_limit(PanelServer::MAX_BODY_BYTES);
    stream_.expires_after(PanelServer::REQUEST_TIME);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](error_code error, size_t) {
        self->on_read(error);
    });
}

void HttpSession::on_read(error_code error) {
    if (error == http::error::body_limit)
        return refuse(http::status::payload_too_large,
                      "the request's body is larger than " + std::to_string(PanelServer::MAX_BODY_BYTES) + " bytes");
    if (error == http::error::header_limit)
        return refuse(http::status::request_header_fields_too_large, "the request's headers are too large");
    if (error == http::error::end_of_stream || error == beast::error::timeout || error == net::error::operation_aborted ||
        error == net::error::connection_reset || error == net::error::eof)
        return close();
    if (error) return refuse(http::status::bad_request, "cannot read the request");

    Request& request = parser_->get();
    // A body whose length cannot be known: what follows could be read as a
    // request of its own.
    if (request.find(http::field::transfer_encoding) != request.end() && !request.chunked())
        return refuse(http::status::bad_request, "a transfer coding other than chunked comes last");
    if (beast::websocket::is_upgrade(request)) return upgrade();
    Response response = handler_.answer(request, connection_->client);
    response.keep_alive(request.keep_alive() && response.keep_alive());
    write(std::move(response), request.method() == http::verb::head);
}

void HttpSession::upgrade() {
    Request request = parser_->release();
    std::optional<Response> refused = handler_.upgrade(request, stream_, connection_);
    if (!refused) return; // the connection is the live session's now
    refused->keep_alive(false);
    write(std::move(*refused));
}

// A HEAD request is answered as the GET would be, without the body.
void HttpSession::write(Response response, bool head) {
    if (head) {
        const size_t length = response.body().size();
        response.body().clear();
        response.content_length(length);
    } else {
        response.prepare_payload();
    }
    auto shared = std::make_shared<Response>(std::move(response));
    stream_.expires_after(PanelServer::REQUEST_TIME);
    http::async_write(stream_, *shared, [self = shared_from_this(), shared](error_code error, size_t) {
        if (error) return self->close();
        if (!shared->keep_alive()) return self->finish();
        self->read();
    });
}

// An answer to a request that cannot be read to its end, then the end of
// the connection.
void HttpSession::refuse(http::status status, const std::string& message) {
    Response response(status, 11);
    set_json(response, error_json(message), status);
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(false);
    write(std::move(response));
}

// Ends the connection after the answer: what the client still sends is read
// for a moment and dropped, so that the answer is not lost to a reset.
void HttpSession::finish() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(std::chrono::seconds(1));
    drain();
}

void HttpSession::drain() {
    if (drained_ > 65536) return close();
    stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](error_code error, size_t n) {
        if (error) return self->close();
        self->drained_ += n;
        self->drain();
    });
}

void HttpSession::close() {
    error_code ignored;
    stream_.socket().close(ignored);
}

} // namespace panel
