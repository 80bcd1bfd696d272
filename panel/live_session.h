// The live picture of a page: a WebSocket (/api/live) on which the frames of
// the view it shows are pushed as panel/live.h encodes them, and the pages
// gathered by the view they show, which the frame loop draws for. A page that
// is behind (its last message still on its way) is sent, once that message
// has gone, what changed since the frame it has: nothing queues.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panel/http_answer.h"
#include "panel/live.h"
#include "panel/panel.h"

namespace panel {

struct Connection;
class LiveSession;

// Which windows a view shows where: what tells two views apart.
std::string layout_of(const PanelView& view);

// What a live page shows: a view, told apart by its layout, and its lighting.
struct LiveView {
    PanelView view;
    std::string layout;
    bool night = false;

    LiveView() = default;
    LiveView(PanelView view, bool night) : view(std::move(view)), layout(layout_of(this->view)), night(night) {}
    bool operator==(const LiveView& other) const { return layout == other.layout && night == other.night; }
};

// The views that live pages show, each with its frames and its pages. Safe
// from any thread.
class LivePages {
public:
    // The page shows the view from now on: the view's frames.
    std::shared_ptr<LiveStream> attach(const std::shared_ptr<LiveSession>& session, const LiveView& view);
    // The page that has been quiet longest gives way, of the client when one
    // is named, else of any (false when there is none to close).
    bool make_room(const std::string* client = nullptr);
    // The client's pages, less those on their way out.
    int pages_of(const std::string& client);
    void close_all();
    // The last frame pushed to the pages of the view, or nullptr.
    std::shared_ptr<const LiveFrame> latest(const std::string& layout, bool night);

    // A view that open pages show, with its frames.
    struct Shown {
        LiveView view;
        std::shared_ptr<LiveStream> stream;
        std::vector<std::shared_ptr<LiveSession>> sessions;
    };
    // Every view that a page still open shows (the closed ones forgotten).
    std::vector<Shown> shown();

private:
    struct Live {
        LiveView view;
        std::shared_ptr<LiveStream> stream = std::make_shared<LiveStream>();
        std::vector<std::weak_ptr<LiveSession>> sessions;
    };
    std::mutex mutex_;
    std::vector<Live> live_;
};

class LiveSession : public std::enable_shared_from_this<LiveSession> {
public:
    LiveSession(boost::asio::ip::tcp::socket socket, LivePages& pages, LiveView view,
                std::shared_ptr<Connection> connection);

    // Accepts the upgrade the request asks, then pushes the frames.
    void start(Request request);
    // From any thread: a new frame to offer, or the end of the page.
    void post_offer();
    void post_close();
    // When the page last said something (or opened).
    std::chrono::steady_clock::time_point heard() const { return heard_.load(); }
    // Closed to make room for a new page: true the first time only.
    bool give_way() { return !giving_way_.exchange(true); }
    bool giving_way() const { return giving_way_; }
    const std::string& client() const;

private:
    void offer();
    void read();
    void close();

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    LivePages& pages_;
    LiveView view_;
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<LiveStream> stream_;
    boost::beast::flat_buffer in_;
    uint64_t has_ = 0; // the frame the page has
    bool writing_ = false;
    int undrawn_ = 0; // messages sent that the page has not said it drew
    // Two messages may be on their way: one is drawn while the next comes.
    static constexpr int UNDRAWN = 2;
    bool closed_ = false;
    std::atomic<std::chrono::steady_clock::time_point> heard_{std::chrono::steady_clock::now()};
    std::atomic<bool> giving_way_{false};
};

} // namespace panel
