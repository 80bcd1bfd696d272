#include "panel/server.h"

#include <arpa/inet.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host/quoted.h"
#include "panel/access.h"
#include "panel/live.h"
#include "panel/web_files.h"
#include "sim/tokens.h"
#include "standin/png.h"

namespace panel {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = beast::error_code;

namespace {

// ---- the page ---------------------------------------------------------------

// The type of each file of the page, by its name's ending.
constexpr std::pair<std::string_view, const char*> CONTENT_TYPES[] = {
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
};

const char* content_type(std::string_view name) {
    for (auto [ending, type] : CONTENT_TYPES)
        if (name.ends_with(ending)) return type;
    throw std::logic_error(std::string("the page's file ") + std::string(name) + " has no content type");
}

// ---- requests -----------------------------------------------------------------

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

class BadRequest : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON string of the text.
std::string json_string(std::string_view text) { return quoted_text(text, QuoteStyle::json_utf8); }

std::string error_json(std::string_view message) { return "{\"error\": " + json_string(message) + "}"; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX and + decoded; a broken escape stays as it is.
std::string url_decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A request target's path and its parameters (the first of each name).
struct Target {
    std::string path;
    std::map<std::string, std::string> params;
    std::string without_key; // the target as it came, less its key= parameters

    explicit Target(std::string_view target) {
        auto question = target.find('?');
        path = url_decoded(target.substr(0, question));
        without_key = std::string(target.substr(0, question));
        if (question == std::string_view::npos) return;
        std::string_view query = target.substr(question + 1);
        char separator = '?';
        while (!query.empty()) {
            auto amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            auto equals = pair.find('=');
            std::string name = url_decoded(pair.substr(0, equals));
            if (name != "key") {
                without_key += separator;
                without_key += pair;
                separator = '&';
            }
            params.try_emplace(std::move(name),
                               equals == std::string_view::npos ? "" : url_decoded(pair.substr(equals + 1)));
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
    }

    const std::string* text(const char* name) const {
        auto found = params.find(name);
        return found == params.end() ? nullptr : &found->second;
    }

    // A whole-number parameter within the limits, or nothing when it is absent.
    std::optional<int32_t> number(const char* name, int32_t low, int32_t high) const {
        auto found = params.find(name);
        if (found == params.end()) return std::nullopt;
        const std::string& text = found->second;
        int32_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
            throw BadRequest(std::string(name) + " wants a whole number from " + std::to_string(low) + " to " +
                             std::to_string(high));
        return value;
    }

    static constexpr int32_t FARTHEST = 1000000; // pixels, either way

    Point point(const char* x, const char* y) const {
        auto px = number(x, -FARTHEST, FARTHEST);
        auto py = number(y, -FARTHEST, FARTHEST);
        if (!px || !py) throw BadRequest(std::string("wants ") + x + " and " + y);
        return {*px, *py};
    }
};

// The host name of a Host header, without its port, in lower case.
std::string host_name(std::string_view host) {
    std::string name(host.starts_with("[") ? host.substr(1, host.find(']') - 1)
                                           : host.substr(0, std::min(host.rfind(':'), host.size())));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// A loopback address written as one: 127.0.0.0/8 in four decimal parts, ::1.
bool literal_loopback(const std::string& name) {
    unsigned char v4[4], v6[16];
    if (inet_pton(AF_INET, name.c_str(), v4) == 1) return v4[0] == 127;
    return inet_pton(AF_INET6, name.c_str(), v6) == 1 && IN6_IS_ADDR_LOOPBACK(reinterpret_cast<in6_addr*>(v6));
}

// The cursor the page shows over a gauge pixel: the child area's.
const char* cursor_at(const GaugeHit& hit) {
    for (const MouseArea* area : hit.gauge->module->child_areas()) {
        if (!contains({area->x, area->y, area->width, area->height}, hit.at.x, hit.at.y)) continue;
        switch (area->cursor) {
        case CURSOR_UP_ARROW: return "n-resize";
        case CURSOR_DOWN_ARROW: return "s-resize";
        case CURSOR_HAND: return "pointer";
        default: return "default";
        }
    }
    return "default";
}

// The pixels of a composed picture, copied (row after row, no padding).
std::vector<uint32_t> pixels_of(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], data + size_t(y) * size_t(stride), size_t(width) * 4);
    return pixels;
}

// The pixels of a published frame, row after row.
std::vector<uint32_t> pixels_of(const LiveFrame& frame) {
    std::vector<uint32_t> pixels(size_t(frame.width) * size_t(frame.height));
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; x += LiveFrame::CELL)
            std::memcpy(&pixels[size_t(y) * size_t(frame.width) + size_t(x)], frame.at(x, y),
                        size_t(std::min(LiveFrame::CELL, frame.width - x)) * sizeof(uint32_t));
    return pixels;
}

// Which windows a view shows where: what tells two views apart.
std::string layout_of(const PanelView& view) {
    std::string layout = std::to_string(view.size.width) + "x" + std::to_string(view.size.height);
    for (const PanelView::Shown& shown : view.windows)
        layout += " " + std::to_string(shown.window->number) + "@" + std::to_string(shown.origin.x) + "," +
                  std::to_string(shown.origin.y);
    return layout;
}

// A key event as the page lists it: its name, and a lever's setting.
std::string key_event_json(const sim::KeyEvent& event) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", event.id);
    return "{\"id\": \"" + std::string(id) + "\", \"value\": " + std::to_string(event.value) +
           ", \"text\": " + json_string(sim::describe_key_event(event.id, event.value)) + "}";
}

} // namespace

// ---- the server's state ---------------------------------------------------------

class LiveSession;

// What a live page shows: a view, told apart by its layout, and its lighting.
struct LiveView {
    PanelView view;
    std::string layout;
    bool night = false;
    bool operator==(const LiveView& other) const { return layout == other.layout && night == other.night; }
};

struct PanelServer::Impl {
    Impl(Panel& panel, PanelPictures& pictures, ServerOptions options)
        : panel(panel), pictures(pictures), options(std::move(options)) {}

    Panel& panel;
    PanelPictures& pictures;
    ServerOptions options;
    // Before the connections' io: a connection's end counts itself out here.
    std::atomic<int> connections{0};
    std::mutex clients_mutex;
    std::map<std::string, int> per_client;          // open connections of each client address
    // The pictures (/api/panel.png) sent to each client address in the
    // current second: the second, and how many.
    std::map<std::string, std::pair<int64_t, int>> pictures_per_client;
    net::io_context io;
    tcp::acceptor acceptor{net::make_strand(io)};
    bool loopback = true;
    std::mutex panel_mutex; // the panel, its modules and its pictures: one caller at a time
    std::mutex stop_mutex;
    std::condition_variable stop_signal;
    std::atomic<bool> stopping{false};
    bool frame_soon = false; // a mouse event waits to be seen (under stop_mutex)
    std::string key;                 // empty: no key asked (loopback)
    std::vector<std::string> names;  // what the Host header may name off loopback
    bool picture_allowed(const std::string& client);
    // The last picture encoded: its view and lighting, frame and bytes.
    std::mutex picture_mutex;
    std::string picture_layout;
    bool picture_night = false;
    uint64_t picture_frame = 0;
    std::shared_ptr<const std::string> picture_bytes;

    // The views that live pages show, each with its frames and its pages.
    struct Live {
        LiveView view;
        std::shared_ptr<LiveStream> stream = std::make_shared<LiveStream>();
        std::vector<std::weak_ptr<LiveSession>> sessions;
    };
    std::mutex live_mutex;
    std::vector<Live> live;
    // Each view's last picture: the render of its lighting it came from
    // (the frames' thread alone reads and writes it).
    std::vector<std::pair<LiveView, uint64_t>> rendered;

    void accept();
    void run_frames();
    void push_frame();
    void show_soon(); // a frame now for what a mouse event changed
    std::shared_ptr<LiveStream> attach(const std::shared_ptr<LiveSession>& session, const LiveView& view);
    void close_live_sessions();

    // Why a request is refused, or nothing.
    std::optional<std::pair<http::status, std::string>> refusal(const Request& request, const Target& target) const;
    PanelView view_of(const Target& target) const;
    PanelView default_view() const;
    Response answer(const Request& request, const std::string& client);
    void routes(const Request& request, const Target& target, const std::string& client, Response& response);
    bool answers_to(const std::string& name) const {
        return name == "localhost" || literal_loopback(name) || name == host_name(options.bind) ||
               std::find(names.begin(), names.end(), name) != names.end();
    }
    // The page that has been quiet longest gives way, of the client when one
    // is named, else of any (false when there is none to close).
    bool make_room(const std::string* client = nullptr);
    int pages_of(const std::string& client);
    // The last frame pushed of the view, drawn if no page shows it, as a PNG.
    std::string picture_png(const PanelView& view, bool night);
};

// Counts an open connection while it lives, in all and by client address.
struct Connection {
    Connection(PanelServer::Impl& server, std::string client) : server(server), client(std::move(client)) {
        ++server.connections;
        std::lock_guard lock(server.clients_mutex);
        ++server.per_client[this->client];
    }
    ~Connection() {
        --server.connections;
        std::lock_guard lock(server.clients_mutex);
        if (--server.per_client[client] <= 0) server.per_client.erase(client);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    PanelServer::Impl& server;
    std::string client;
};



// ---- a page's live picture --------------------------------------------------------

class LiveSession : public std::enable_shared_from_this<LiveSession> {
public:
    LiveSession(tcp::socket socket, PanelServer::Impl& server, LiveView view, std::shared_ptr<Connection> connection)
        : ws_(std::move(socket)), server_(server), view_(view), connection_(std::move(connection)) {}

    void start(Request request) {
        ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(10), std::chrono::seconds(20), true});
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(http::field::cache_control, "no-store"); }));
        ws_.read_message_max(1024);
        ws_.binary(true);
        ws_.async_accept(request, [self = shared_from_this()](error_code error) {
            if (error) return;
            self->stream_ = self->server_.attach(self, self->view_);
            self->offer();
            self->read();
        });
    }

    // On the session's strand: sends what the page lacks of the latest frame
    // unless a message is still on its way (then its end offers again).
    void offer() {
        if (writing_ || undrawn_ >= UNDRAWN || closed_ || stream_ == nullptr) return;
        std::shared_ptr<const LiveFrame> frame = stream_->latest();
        if (frame == nullptr || frame->number == has_) return;
        std::shared_ptr<const std::string> message = frame->message_since(has_);
        has_ = frame->number;
        writing_ = true;
        ++undrawn_;
        ws_.async_write(net::buffer(*message), [self = shared_from_this(), message](error_code error, size_t) {
            self->writing_ = false;
            if (error) return self->close();
            self->offer();
        });
    }

    void post_offer() { net::post(ws_.get_executor(), [self = shared_from_this()] { self->offer(); }); }
    void post_close() { net::post(ws_.get_executor(), [self = shared_from_this()] { self->close(); }); }
    // When the page last said something (or opened).
    std::chrono::steady_clock::time_point heard() const { return heard_.load(); }
    // Closed to make room for a new page: true the first time only.
    bool give_way() { return !giving_way_.exchange(true); }
    bool giving_way() const { return giving_way_; }
    const std::string& client() const { return connection_->client; }

private:
    // The page says it has drawn a message (its clicks come as requests).
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](error_code error, size_t) {
            if (error) return self->close();
            self->heard_ = std::chrono::steady_clock::now();
            self->in_.consume(self->in_.size());
            if (self->undrawn_ > 0) --self->undrawn_;
            self->offer();
            self->read();
        });
    }

    void close() {
        closed_ = true;
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    websocket::stream<beast::tcp_stream> ws_;
    PanelServer::Impl& server_;
    LiveView view_;
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<LiveStream> stream_;
    beast::flat_buffer in_;
    uint64_t has_ = 0; // the frame the page has
    bool writing_ = false;
    int undrawn_ = 0; // messages sent that the page has not said it drew
    // Two messages may be on their way: one is drawn while the next comes.
    static constexpr int UNDRAWN = 2;
    bool closed_ = false;
    std::atomic<std::chrono::steady_clock::time_point> heard_{std::chrono::steady_clock::now()};
    std::atomic<bool> giving_way_{false};
};

// ---- HTTP ---------------------------------------------------------------------------

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, PanelServer::Impl& server, std::string client)
        : stream_(std::move(socket)), server_(server), connection_(std::make_shared<Connection>(server, std::move(client))) {}

    void start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
    }

private:
    // The whole request, headers and body, must arrive within REQUEST_TIME
    // of the last answer (or of the connection).
    void read() {
        parser_.emplace();
        parser_->header_limit(PanelServer::MAX_HEADER_BYTES);
        parser_->body_limit(PanelServer::MAX_BODY_BYTES);
        stream_.expires_after(PanelServer::REQUEST_TIME);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](error_code error, size_t) {
            self->on_read(error);
        });
    }

    void on_read(error_code error) {
        if (error == http::error::body_limit)
            return refuse(http::status::payload_too_large, "the request's body is larger than " +
                                                               std::to_string(PanelServer::MAX_BODY_BYTES) + " bytes");
        if (error == http::error::header_limit)
            return refuse(http::status::request_header_fields_too_large, "the request's headers are too large");
        if (error == http::error::end_of_stream || error == beast::error::timeout || error == net::error::operation_aborted ||
            error == net::error::connection_reset || error == net::error::eof)
            return close();
        if (error) return refuse(http::status::bad_request, "cannot read the request");

        Request& request = parser_->get();
        // A body whose length cannot be known: what follows could be read
        // as a request of its own.
        if (request.find(http::field::transfer_encoding) != request.end() && !request.chunked())
            return refuse(http::status::bad_request, "a transfer coding other than chunked comes last");
        if (websocket::is_upgrade(request)) return upgrade();
        Response response = server_.answer(request, connection_->client);
        response.keep_alive(request.keep_alive() && response.keep_alive());
        write(std::move(response), request.method() == http::verb::head);
    }

    void upgrade() {
        Request request = parser_->release();
        Response response;
        try {
            const std::string_view raw(request.target().data(), request.target().size());
            std::optional<Target> target;
            if (raw.size() <= PanelServer::MAX_TARGET_BYTES) target.emplace(raw);
            if (!target) {
                response = Response(http::status::uri_too_long, request.version());
                response.body() = error_json("the request's target is too long");
            } else if (auto refused = server_.refusal(request, *target)) {
                response = Response(refused->first, request.version());
                response.body() = error_json(refused->second);
            } else if (target->path != "/api/live") {
                response = Response(http::status::not_found, request.version());
                response.body() = error_json("no such page");
            } else {
                LiveView view;
                view.view = server_.view_of(*target);
                view.layout = layout_of(view.view);
                view.night = target->number("night", 0, 1).value_or(0) == 1;
                if (server_.pages_of(connection_->client) >= PanelServer::MAX_PAGES_PER_CLIENT)
                    server_.make_room(&connection_->client);
                stream_.expires_never();
                std::make_shared<LiveSession>(stream_.release_socket(), server_, view, connection_)
                    ->start(std::move(request));
                return;
            }
        } catch (const BadRequest& e) {
            response = Response(http::status::bad_request, request.version());
            response.body() = error_json(e.what());
        }
        response.set(http::field::content_type, "application/json");
        response.keep_alive(false);
        write(std::move(response));
    }

    // A HEAD request is answered as the GET would be, without the body.
    void write(Response response, bool head = false) {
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
    void refuse(http::status status, const std::string& message) {
        Response response(status, 11);
        response.set(http::field::content_type, "application/json");
        response.set(http::field::cache_control, "no-store");
        response.body() = error_json(message);
        response.keep_alive(false);
        write(std::move(response));
    }

    // Ends the connection after the answer: what the client still sends is
    // read for a moment and dropped, so that the answer is not lost to a
    // reset.
    void finish() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(std::chrono::seconds(1));
        drain();
    }

    void drain() {
        if (drained_ > 65536) return close();
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](error_code error, size_t n) {
            if (error) return self->close();
            self->drained_ += n;
            self->drain();
        });
    }

    void close() {
        error_code ignored;
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    PanelServer::Impl& server_;
    std::shared_ptr<Connection> connection_;
    beast::flat_buffer buffer_{PanelServer::MAX_HEADER_BYTES + PanelServer::MAX_BODY_BYTES};
    std::optional<http::request_parser<http::string_body>> parser_;
    char scratch_[4096];
    size_t drained_ = 0;
};

// ---- the server ---------------------------------------------------------------------

void PanelServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(io), [this](error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) {
            std::string client = socket.remote_endpoint(error).address().to_string();
            int from_client = 0;
            {
                std::lock_guard lock(clients_mutex);
                auto found = per_client.find(client);
                from_client = found == per_client.end() ? 0 : found->second;
            }
            if (error || from_client >= MAX_CONNECTIONS_PER_CLIENT) {
                socket.close(error);
            } else if (connections >= MAX_CONNECTIONS && !make_room()) {
                socket.close(error);
            } else {
                // Every message goes out as soon as it is written: a frame's
                // last segment must not wait for the page's delayed
                // acknowledgement of the one before (a picture every other
                // frame), nor an answer to a click.
                socket.set_option(tcp::no_delay(true), error);
                std::make_shared<HttpSession>(std::move(socket), *this, std::move(client))->start();
            }
        }
        accept();
    });
}

std::shared_ptr<LiveStream> PanelServer::Impl::attach(const std::shared_ptr<LiveSession>& session,
                                                      const LiveView& view) {
    std::lock_guard lock(live_mutex);
    auto found = std::find_if(live.begin(), live.end(), [&](const Live& l) { return l.view == view; });
    if (found == live.end()) found = live.insert(live.end(), Live{view});
    found->sessions.push_back(session);
    return found->stream;
}

bool PanelServer::Impl::make_room(const std::string* client) {
    std::vector<std::shared_ptr<LiveSession>> pages;
    {
        std::lock_guard lock(live_mutex);
        for (Live& l : live)
            for (auto& weak : l.sessions)
                if (auto session = weak.lock(); session && (!client || session->client() == *client))
                    pages.push_back(std::move(session));
    }
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a->heard() < b->heard(); });
    for (auto& page : pages)
        if (page->give_way()) { // not already on its way out
            page->post_close();
            return true;
        }
    return false;
}

int PanelServer::Impl::pages_of(const std::string& client) {
    int pages = 0;
    std::lock_guard lock(live_mutex);
    for (Live& l : live)
        for (auto& weak : l.sessions)
            if (auto session = weak.lock(); session && session->client() == client && !session->giving_way()) ++pages;
    return pages;
}

void PanelServer::Impl::close_live_sessions() {
    std::lock_guard lock(live_mutex);
    for (Live& l : live)
        for (auto& weak : l.sessions)
            if (auto session = weak.lock()) session->post_close();
}

// One frame of the panel, then the picture of each view a page shows: drawn
// and compared (where it was painted again) under the panel's lock, encoded
// and pushed outside it.
void PanelServer::Impl::push_frame() {
    struct Drawn {
        std::shared_ptr<LiveStream> stream;
        std::vector<std::shared_ptr<LiveSession>> sessions;
        LiveView view;
        bool changed = false;
    };
    std::vector<Drawn> drawn;
    {
        std::lock_guard lock(live_mutex);
        for (Live& l : live) {
            Drawn d{l.stream, {}, l.view};
            for (auto weak = l.sessions.begin(); weak != l.sessions.end();) {
                if (auto session = weak->lock()) {
                    d.sessions.push_back(std::move(session));
                    ++weak;
                } else {
                    weak = l.sessions.erase(weak);
                }
            }
            if (!d.sessions.empty()) drawn.push_back(std::move(d));
        }
    }
    std::string status;
    {
        std::lock_guard lock(panel_mutex);
        panel.run_frame(options.frame_seconds);
        if (options.status) status = options.status();
        for (Drawn& d : drawn) {
            auto last = std::find_if(rendered.begin(), rendered.end(), [&](const auto& r) { return r.first == d.view; });
            if (last == rendered.end()) last = rendered.insert(rendered.end(), {d.view, 0});
            try {
                Surface picture = pictures.render(d.view.view, d.view.night);
                // What the render painted again is all that changed since the
                // view's last picture unless another render came between.
                const uint64_t renders = pictures.renders(d.view.night);
                const bool follows = last->second != 0 && last->second + 1 == renders;
                last->second = renders;
                auto before = d.stream->latest();
                cairo_surface_t* surface = picture.get();
                auto frame = d.stream->publish(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                                               size_t(cairo_image_surface_get_stride(surface)) / 4,
                                               cairo_image_surface_get_width(surface),
                                               cairo_image_surface_get_height(surface), status,
                                               follows ? &pictures.repainted() : nullptr);
                d.changed = frame != before;
            } catch (const std::exception&) {
                last->second = 0; // a view too large to draw shows nothing
            }
        }
    }
    for (Drawn& d : drawn)
        if (d.changed)
            for (auto& session : d.sessions) session->post_offer();
}

// Frames at their period; after a mouse event, the next one at once (but no
// sooner than half a period after the last), so that the pages see what it
// changed without waiting for the next tick.
void PanelServer::Impl::run_frames() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.frame_seconds));
    auto next = Clock::now();
    std::unique_lock lock(stop_mutex);
    while (!stopping) {
        lock.unlock();
        const auto started = Clock::now();
        push_frame();
        lock.lock();
        next = std::max(next + period, Clock::now() - 10 * period);
        stop_signal.wait_until(lock, next, [this] { return stopping || frame_soon; });
        if (frame_soon) {
            frame_soon = false;
            stop_signal.wait_until(lock, started + period / 2, [this] { return stopping.load(); });
            next = std::min(next, Clock::now());
        }
    }
}

void PanelServer::Impl::show_soon() {
    std::lock_guard lock(stop_mutex);
    frame_soon = true;
    stop_signal.notify_all();
}

std::optional<std::pair<http::status, std::string>> PanelServer::Impl::refusal(const Request& request,
                                                                              const Target& target) const {
    const std::string host(request[http::field::host]);
    if (!answers_to(host_name(host)))
        return std::pair{http::status::forbidden, loopback ? "this server answers only to localhost"
                                                           : "this server answers only to this machine's names"};
    if (!key.empty()) {
        const std::string* given = target.text("key");
        if (!(given && same_key(*given, key)) &&
            !same_key(cookie_value(std::string_view(request[http::field::cookie].data(),
                                                    request[http::field::cookie].size()),
                                   KEY_COOKIE),
                      key))
            return std::pair{http::status::forbidden,
                             "this panel wants its pairing key: open the address with ?key= that the server printed"};
    }
    // Mouse events and the live picture only for the panel's own page.
    const std::string origin(request[http::field::origin]);
    if ((request.method() == http::verb::post || websocket::is_upgrade(request)) && !origin.empty() &&
        origin != "http://" + host)
        return std::pair{http::status::forbidden, "mouse events and the live picture are only for the panel's own page"};
    return std::nullopt;
}

PanelView PanelServer::Impl::default_view() const {
    return options.view.empty() ? panel.view(options.window) : panel.view(std::string_view(options.view));
}

PanelView PanelServer::Impl::view_of(const Target& target) const {
    try {
        if (const std::string* name = target.text("view")) return panel.view(std::string_view(*name));
        if (auto window = target.number("window", 0, 9999)) return panel.view(window);
        return default_view();
    } catch (const std::invalid_argument& e) {
        throw BadRequest(e.what());
    }
}

bool PanelServer::Impl::picture_allowed(const std::string& client) {
    const int64_t second = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(clients_mutex);
    auto& [when, count] = pictures_per_client[client];
    if (when != second) when = second, count = 0;
    if (pictures_per_client.size() > size_t(MAX_CONNECTIONS)) // forget those of seconds past
        std::erase_if(pictures_per_client, [&](const auto& entry) { return entry.second.first != second; });
    return ++count <= MAX_PICTURES_PER_SECOND;
}

std::string PanelServer::Impl::picture_png(const PanelView& view, bool night) {
    const std::string layout = layout_of(view);
    // The frame a page of that view was pushed last, encoded once.
    std::shared_ptr<const LiveFrame> frame;
    {
        std::lock_guard lock(live_mutex);
        for (const Live& l : live)
            if (l.view.layout == layout && l.view.night == night) frame = l.stream->latest();
    }
    if (frame) {
        std::lock_guard lock(picture_mutex);
        if (!(picture_bytes && picture_layout == layout && picture_night == night && picture_frame == frame->number)) {
            std::vector<uint32_t> pixels = pixels_of(*frame);
            picture_bytes = std::make_shared<const std::string>(standin::opaque_png_bytes(
                reinterpret_cast<const unsigned char*>(pixels.data()), frame->width * 4, frame->width, frame->height));
            picture_layout = layout, picture_night = night, picture_frame = frame->number;
        }
        return *picture_bytes;
    }
    // No page shows it: drawn under the lock, encoded from a copy outside it.
    std::vector<uint32_t> pixels;
    Size size{0, 0};
    {
        std::lock_guard lock(panel_mutex);
        Surface picture = pictures.render(view, night);
        pixels = pixels_of(picture.get());
        size = {cairo_image_surface_get_width(picture.get()), cairo_image_surface_get_height(picture.get())};
    }
    return standin::opaque_png_bytes(reinterpret_cast<const unsigned char*>(pixels.data()), size.width * 4, size.width, size.height);
}

Response PanelServer::Impl::answer(const Request& request, const std::string& client) {
    Response response(http::status::ok, request.version());
    response.set(http::field::cache_control, "no-store");
    auto json = [&](http::status status, std::string body) {
        response.result(status);
        response.set(http::field::content_type, "application/json");
        response.body() = std::move(body);
    };
    if (request.target().size() > MAX_TARGET_BYTES) {
        json(http::status::uri_too_long, error_json("the request's target is too long"));
        return response;
    }
    const Target target(std::string_view(request.target().data(), request.target().size()));
    if (auto refused = refusal(request, target)) {
        json(refused->first, error_json(refused->second));
        return response;
    }
    // The key in the target: the page keeps it as a cookie, and its address
    // is given again without it, so that the key stays out of its history.
    if (!key.empty() && target.text("key")) {
        response.set(http::field::set_cookie, key_cookie(key));
        if (request.method() == http::verb::get && !target.path.starts_with("/api/")) {
            response.result(http::status::see_other);
            response.set(http::field::location, target.without_key);
            return response;
        }
    }
    try {
        routes(request, target, client, response);
    } catch (const BadRequest& e) {
        json(http::status::bad_request, error_json(e.what()));
    } catch (const std::exception& e) {
        json(http::status::internal_server_error, error_json(e.what()));
    }
    return response;
}

// Every answer is built here, in memory; anything else is 404.
void PanelServer::Impl::routes(const Request& request, const Target& target, const std::string& client,
                               Response& response) {
    auto json = [&](std::string body) {
        response.set(http::field::content_type, "application/json");
        response.body() = std::move(body);
    };
    // HEAD is answered as GET, and sent without the body.
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    const bool post = request.method() == http::verb::post;
    const std::string& path = target.path;

    // The page's own files, as panel/web/ holds them; index.html is "/".
    if (get)
        for (const EmbeddedFile& file : embedded_files())
            if (path == (std::string_view(file.name) == "index.html" ? std::string("/") : "/" + std::string(file.name))) {
                response.set(http::field::content_type, content_type(file.name));
                response.body() = file.bytes();
                return;
            }

    if (get && path == "/api/info") {
        PanelView view = view_of(target);
        std::string out = "{\"width\": " + std::to_string(view.size.width) +
                          ", \"height\": " + std::to_string(view.size.height) + ", \"window\": " +
                          (options.window ? std::to_string(*options.window) : "null") +
                          ", \"view\": " + json_string(options.view) + ", \"source\": " + json_string(options.source) +
                          ", \"windows\": [";
        for (const PlacedWindow& w : panel.windows())
            out += std::string(&w == &panel.windows().front() ? "" : ", ") + "{\"number\": " +
                   std::to_string(w.number) + ", \"title\": " + json_string(w.title) + "}";
        // What a page may show: the whole panel, a window, a gauge alone.
        out += "], \"views\": [{\"name\": \"\", \"kind\": \"panel\", \"title\": \"The whole panel\"}";
        for (const PlacedWindow& w : panel.windows())
            out += ", {\"name\": " + json_string(w.title) + ", \"kind\": \"window\", \"title\": " +
                   json_string(w.title) + "}";
        for (const PlacedWindow& w : panel.gauge_views()) {
            const char* tooltip = w.gauges.front().module->tooltip();
            out += ", {\"name\": " + json_string(w.title) + ", \"kind\": \"gauge\", \"title\": " +
                   json_string(tooltip && *tooltip ? std::string(tooltip) + " (" + w.title + ")" : w.title) + "}";
        }
        out += "], \"gauges\": [";
        bool first = true;
        for (const PanelView::Shown& shown : view.windows)
            for (const PlacedGauge& g : shown.window->gauges) {
                out += std::string(first ? "" : ", ") + "{\"module\": " + json_string(g.line.module) +
                       ", \"x\": " + std::to_string(shown.origin.x + g.box.x) +
                       ", \"y\": " + std::to_string(shown.origin.y + g.box.y) +
                       ", \"width\": " + std::to_string(g.box.width) + ", \"height\": " +
                       std::to_string(g.box.height) + ", \"native_width\": " + std::to_string(g.native.width) +
                       ", \"native_height\": " + std::to_string(g.native.height) + "}";
                first = false;
            }
        out += "], \"replay\": " + (options.replay_summary_json.empty() ? "null" : options.replay_summary_json);
        return json(out + "}");
    }

    // The picture pages are pushed, as a PNG: the last frame drawn. Not for
    // a page of another site, and not more often than a few a second.
    if (get && path == "/api/panel.png") {
        const std::string site(request["Sec-Fetch-Site"]), origin(request[http::field::origin]);
        if ((!site.empty() && site != "same-origin" && site != "none") ||
            (!origin.empty() && origin != "http://" + std::string(request[http::field::host]))) {
            response.result(http::status::forbidden);
            return json(error_json("the panel's picture is only for the panel's own page"));
        }
        PanelView view = view_of(target);
        bool night = target.number("night", 0, 1).value_or(0) == 1;
        if (!picture_allowed(client)) {
            response.result(http::status::too_many_requests);
            response.set(http::field::retry_after, "1");
            return json(error_json("at most " + std::to_string(MAX_PICTURES_PER_SECOND) + " pictures a second"));
        }
        response.set(http::field::content_type, "image/png");
        response.body() = picture_png(view, night);
        return;
    }

    if (get && path == "/api/tooltip") {
        PanelView view = view_of(target);
        Point p = target.point("x", "y");
        std::lock_guard lock(panel_mutex);
        auto hit = panel.gauge_at(view, p.x, p.y);
        if (!hit) return json(R"({"gauge": null, "tooltip": null, "cursor": "default"})");
        const char* tooltip = hit->gauge->module->tooltip();
        return json("{\"gauge\": " + json_string(hit->gauge->line.module) +
                    ", \"tooltip\": " + (tooltip ? json_string(tooltip) : "null") + ", \"x\": " +
                    std::to_string(hit->at.x) + ", \"y\": " + std::to_string(hit->at.y) +
                    ", \"cursor\": " + json_string(cursor_at(*hit)) + "}");
    }

    // Mouse events: the answer counts the callback calls.
    if (post && (path == "/api/click" || path == "/api/repeat" || path == "/api/drag")) {
        PanelView view = view_of(target);
        Point p = target.point("x", "y");
        std::optional<Point> start;
        if (path == "/api/drag") start = target.point("x0", "y0");
        // How far from a mouse area a press still reaches it (a fingertip).
        const double reach = target.number("reach", 0, MAX_REACH).value_or(0);
        std::lock_guard lock(panel_mutex);
        int calls = 0;
        if (path == "/api/click") {
            calls = panel.click(view, p.x, p.y, reach);
        } else if (path == "/api/repeat") {
            calls = panel.repeat(view, p.x, p.y, reach);
        } else {
            const MousePosition step[] = {{p.x, p.y}};
            calls = panel.drag(view, {start->x, start->y}, step, reach);
        }
        if (calls > 0) show_soon();
        return json("{\"calls\": " + std::to_string(calls) + "}");
    }

    // A replay's clock and controls: GET its state; POST one control
    // (?play, ?pause, ?speed=N, ?seek=SECONDS), answered with the state after it.
    if ((get || post) && path == "/api/replay") {
        if (!options.replay_state || !options.replay_control) {
            response.result(http::status::not_found);
            return json(error_json("the panel flies no replay"));
        }
        if (post && target.params.size() != 1)
            throw BadRequest("a replay takes one of play, pause, speed=N or seek=SECONDS");
        std::lock_guard lock(panel_mutex);
        if (post) {
            try {
                options.replay_control(target.params.begin()->first, target.params.begin()->second);
            } catch (const std::invalid_argument& e) {
                throw BadRequest(e.what());
            }
            show_soon();
        }
        return json(options.replay_state());
    }

    if (get && path == "/api/events") {
        std::vector<sim::KeyEvent> events;
        uint64_t total = 0;
        {
            std::lock_guard lock(panel_mutex);
            events = panel.simulation().key_events();
            total = panel.simulation().key_event_count();
        }
        size_t first = events.size() > RECENT_EVENTS ? events.size() - RECENT_EVENTS : 0;
        std::string out = "{\"total\": " + std::to_string(total) + ", \"recent\": [";
        for (size_t i = first; i < events.size(); ++i)
            out += std::string(i == first ? "" : ", ") + key_event_json(events[i]);
        return json(out + "]}");
    }

    response.result(http::status::not_found);
    json(error_json("no such page"));
}

// ---- PanelServer ------------------------------------------------------------------------

PanelServer::PanelServer(Panel& panel, PanelPictures& pictures, ServerOptions options)
    : impl_(std::make_unique<Impl>(panel, pictures, std::move(options))) {
    impl_->default_view(); // throws for a window or a name the panel lacks
}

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
    s.loopback = endpoint.address().is_loopback();
    // Off loopback: the machine's names, and a key.
    if (!s.loopback) {
        s.names = machine_names();
        s.key = s.options.key.empty() ? new_pairing_key() : s.options.key;
    }
    return s.acceptor.local_endpoint().port();
}

bool PanelServer::listens_on_loopback() const { return impl_->loopback; }

const std::string& PanelServer::key() const { return impl_->key; }

void PanelServer::run() {
    Impl& s = *impl_;
    if (s.stopping || !s.acceptor.is_open()) {
        error_code ignored;
        s.acceptor.close(ignored);
        return;
    }
    std::thread frames([&s] { s.run_frames(); });
    s.accept();
    // Two threads answer: the machine's second core draws while one encodes.
    std::thread second([&s] { s.io.run(); });
    s.io.run();
    second.join();
    frames.join();
}

void PanelServer::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.stop_mutex);
        if (s.stopping.exchange(true) && s.io.stopped()) return;
    }
    s.stop_signal.notify_all();
    net::post(s.acceptor.get_executor(), [&s] {
        error_code ignored;
        s.acceptor.close(ignored);
        s.close_live_sessions();
    });
    // Requests still in progress get a moment to end, then are cut.
    auto timer = std::make_shared<net::steady_timer>(s.io, std::chrono::milliseconds(300));
    timer->async_wait([&s, timer](error_code) { s.io.stop(); });
}

} // namespace panel
