/*
 * Keeps the open live pages grouped by the view they show and pushes frames to each over its
 * WebSocket. A session joins its group once the upgrade is accepted, then offers the stream's
 * latest frame; a finished write, a message from the page and a posted offer each try again. The
 * list of groups is guarded by a mutex, while a session's own sending state is touched in handlers
 * on its executor, so other threads reach it through post_offer and post_close.
 */
#include "panel/live_session.h"

#include <boost/asio.hpp>

#include <algorithm>

#include "panel/http_session.h"

namespace panel {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using error_code = beast::error_code;

// Size first, then number and origin of each window in drawing order: two windows side by side
// might give "800x300 1@0,0 2@400,0".
std::string layout_of(const PanelView& view) {
    std::string layout = std::to_string(view.size.width) + "x" + std::to_string(view.size.height);
    for (const PanelView::Shown& shown : view.windows)
        layout += " " + std::to_string(shown.window->number) + "@" + std::to_string(shown.origin.x) + "," +
                  std::to_string(shown.origin.y);
    return layout;
}

// ---- the pages ------------------------------------------------------------------

std::shared_ptr<LiveStream> LivePages::attach(const std::shared_ptr<LiveSession>& session, const LiveView& view) {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(live_.begin(), live_.end(), [&](const Live& l) { return l.view == view; });
    // The first page of a view creates its entry, and with it a fresh stream; later pages with an
    // equal view share that stream.
    if (found == live_.end()) found = live_.insert(live_.end(), Live{view});
    found->sessions.push_back(session);
    return found->stream;
}

// Takes strong references under the lock, then sorts and closes after releasing it. The close is
// only posted, so true means a page is on its way out, not that its socket is closed yet.
bool LivePages::make_room(const std::string* client) {
    std::vector<std::shared_ptr<LiveSession>> pages;
    {
        std::lock_guard lock(mutex_);
        for (Live& l : live_)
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

int LivePages::pages_of(const std::string& client) {
    int pages = 0;
    std::lock_guard lock(mutex_);
    for (Live& l : live_)
        for (auto& weak : l.sessions)
            if (auto session = weak.lock(); session && session->client() == client && !session->giving_way()) ++pages;
    return pages;
}

void LivePages::close_all() {
    std::lock_guard lock(mutex_);
    for (Live& l : live_)
        for (auto& weak : l.sessions)
            if (auto session = weak.lock()) session->post_close();
}

// Gives nullptr both when no group has this layout and lighting and when its stream has no frame
// yet.
std::shared_ptr<const LiveFrame> LivePages::latest(const std::string& layout, bool night) {
    std::shared_ptr<const LiveFrame> frame;
    std::lock_guard lock(mutex_);
    for (const Live& l : live_)
        if (l.view.layout == layout && l.view.night == night) frame = l.stream->latest();
    return frame;
}

std::vector<LivePages::Shown> LivePages::shown() {
    std::vector<Shown> shown;
    std::lock_guard lock(mutex_);
    for (Live& l : live_) {
        Shown s{l.view, l.stream, {}};
        // Sessions are held weakly, so a finished one shows up here as an expired pointer and is
        // erased. The group itself stays with its stream, ready for the next page of that view.
        // The strong references handed out keep the sessions alive after the lock is released.
        for (auto weak = l.sessions.begin(); weak != l.sessions.end();) {
            if (auto session = weak->lock()) {
                s.sessions.push_back(std::move(session));
                ++weak;
            } else {
                weak = l.sessions.erase(weak);
            }
        }
        if (!s.sessions.empty()) shown.push_back(std::move(s));
    }
    return shown;
}

// ---- a page ---------------------------------------------------------------------

LiveSession::LiveSession(net::ip::tcp::socket socket, LivePages& pages, LiveView view,
                         std::shared_ptr<Connection> connection)
    : ws_(std::move(socket)), pages_(pages), view_(std::move(view)), connection_(std::move(connection)) {}

const std::string& LiveSession::client() const { return connection_->client; }

void LiveSession::start(Request request) {
    // Ten seconds for the handshake and twenty of silence before the connection counts as dead;
    // the pings switched on by the last value let a quiet page that still answers stay open.
    ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(10), std::chrono::seconds(20), true});
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::cache_control, "no-store"); }));
    // A longer message from the page fails the read, which closes the session.
    ws_.read_message_max(1024);
    ws_.binary(true);
    ws_.async_accept(request, [self = shared_from_this()](error_code error) {
        if (error) return;
        // Joining only after the handshake keeps pages whose upgrade failed out of the groups. On
        // failure nothing holds the session any more and it goes.
        self->stream_ = self->pages_.attach(self, self->view_);
        self->offer();
        self->read();
    });
}

// On the session's strand: sends what the page lacks of the latest frame
// unless a message is still on its way (then its end offers again).
void LiveSession::offer() {
    // With UNDRAWN at 2, a page that has been sent two messages and acknowledged neither gets no
    // third until it speaks; read() then lowers the count and offers again.
    if (writing_ || undrawn_ >= UNDRAWN || closed_ || stream_ == nullptr) return;
    std::shared_ptr<const LiveFrame> frame = stream_->latest();
    if (frame == nullptr || frame->number == has_) return;
    std::shared_ptr<const std::string> message = frame->message_since(has_);
    // Set when the write starts, so the next message is built from this frame on; frames that
    // appear during the write are covered by that one difference.
    has_ = frame->number;
    writing_ = true;
    ++undrawn_;
    // The handler holds the message as well as the session, because the buffer only points at the
    // string's bytes, which must last until the write ends.
    ws_.async_write(net::buffer(*message), [self = shared_from_this(), message](error_code error, size_t) {
        self->writing_ = false;
        if (error) return self->close();
        self->offer();
    });
}

void LiveSession::post_offer() { net::post(ws_.get_executor(), [self = shared_from_this()] { self->offer(); }); }

void LiveSession::post_close() { net::post(ws_.get_executor(), [self = shared_from_this()] { self->close(); }); }

// The page says it has drawn a message (its clicks come as requests).
void LiveSession::read() {
    ws_.async_read(in_, [self = shared_from_this()](error_code error, size_t) {
        if (error) return self->close();
        self->heard_ = std::chrono::steady_clock::now();
        // The content is dropped unread: any message counts as one drawn frame.
        self->in_.consume(self->in_.size());
        // A message with nothing outstanding leaves the count at 0, so it earns no extra credit.
        if (self->undrawn_ > 0) --self->undrawn_;
        self->offer();
        self->read();
    });
}

// Closes the socket without a WebSocket closing handshake. A pending read or write then ends with
// an error and comes here again, which does no harm; once those handlers are gone, so are their
// references to the session.
void LiveSession::close() {
    closed_ = true;
    error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

} // namespace panel
