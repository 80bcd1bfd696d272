// The panel's web page: a small HTTP server that pushes the live panel to
// every page that shows it (by day or by night, the whole panel or one
// window), forwards clicks, held buttons and drags on the picture to the
// gauges in panel pixels, and tells the tooltip of the gauge under the
// pointer.
//
// The frames run on a thread of their own. After each frame the picture of
// every view that a page shows is drawn once, under the panel's lock, and
// copied; outside it the copy is compared with the last frame and what
// changed is encoded once and pushed over a WebSocket (/api/live) to every
// page that has the frame before. A page that is behind (its last message
// still on its way) is sent, once that message has gone, what changed since
// the frame it has: nothing queues.
//
// Every answer comes from memory: the page's files (panel/web/) are built in
// as they are (web_files.h), the rest comes from the panel; no request path
// reaches the file system. Connections are asynchronous with deadlines, so
// that slow or idle clients hold no thread; requests are small and bounded.
// Listening on a loopback address, the server answers only to loopback
// addresses, `localhost` and the name it was told to listen on (so that a web
// page elsewhere cannot reach it through a name of its own), and takes no
// mouse event and opens no live picture for a page of another origin.
// Listening on the network, it answers also to the machine's own addresses
// and names, and only a request that shows the pairing key (in its target or
// as the cookie that the page gets from it) is let in (panel/access.h).
//
// Its parts, a file a job: a request's target (request_target.h), whom it
// answers (request_policy.h), a connection read and answered
// (http_session.h), the table of routes (routes.h), a page's live picture
// (live_session.h) and the frames (frame_loop.h).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panel/panel.h"
#include "panel/panel_render.h"

namespace panel {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8470;                     // 0: any free port
    std::optional<int> window;           // the view a request without view= or window= shows
    double frame_seconds = Panel::FRAME_SECONDS;
    std::string replay_summary_json;     // what a replay derived (a JSON object with its "text"); empty: none
    // A line of text the page shows with the live picture (say, that the
    // data behind it is stale), asked after each frame under the panel's
    // lock; none: no line.
    std::function<std::string()> status;
    std::string view; // the default view by its name (Panel::view), when not empty: in place of `window`
    // The pairing key a page must show when the server listens off loopback
    // (panel/access.h); empty: the server makes one then.
    std::string key;
    // Where the panel's data comes from, said on the page (say, that the
    // model flies it from the ground); empty: nothing said.
    std::string source;
    // A replay's clock and controls (/api/replay), both called under the
    // panel's lock; none: the panel flies no replay. The state is one JSON
    // object (time and length of the recording in seconds, playing, speed,
    // ended, marks); a control is "play", "pause", "speed" or "seek" with its
    // value, and throws std::invalid_argument saying what is wrong with it.
    std::function<std::string()> replay_state;
    std::function<void(const std::string& action, const std::string& value)> replay_control;
};

class PanelServer {
public:
    PanelServer(Panel& panel, PanelPictures& pictures, ServerOptions options);
    ~PanelServer();
    PanelServer(const PanelServer&) = delete;
    PanelServer& operator=(const PanelServer&) = delete;

    // Binds the listening socket; returns its port. Throws std::runtime_error.
    int bind();
    // Whether the bound address reaches this machine only.
    bool listens_on_loopback() const;
    // The key a page must show (after bind(): empty on loopback).
    const std::string& key() const;
    // Runs the panel's frames and answers requests until stop().
    void run();
    // From any thread: ends run(), cutting requests still in progress after
    // a moment.
    void stop();

    // Limits of a request: its body (chunked or not), its start line and
    // headers together, its target, and the time the whole request may take
    // to arrive. Pages open at most MAX_CONNECTIONS connections at once.
    static constexpr size_t MAX_BODY_BYTES = 1024;
    static constexpr size_t MAX_HEADER_BYTES = 16384;
    static constexpr size_t MAX_TARGET_BYTES = 4096;
    static constexpr std::chrono::seconds REQUEST_TIME{5};
    static constexpr int MAX_CONNECTIONS = 256;
    // Connections one client address may hold at once, and live pages among
    // them: a page past its client's share, or past MAX_CONNECTIONS, takes
    // the place of the page that has been quiet longest (its client's own,
    // or any).
    static constexpr int MAX_CONNECTIONS_PER_CLIENT = 64;
    static constexpr int MAX_PAGES_PER_CLIENT = 16;
    // Pictures (/api/panel.png) one client address may be sent a second.
    static constexpr int MAX_PICTURES_PER_SECOND = 10;
    // The farthest from a mouse area a press may reach it, in panel pixels.
    static constexpr int32_t MAX_REACH = 1000;
    // The most key events /api/events lists.
    static constexpr size_t RECENT_EVENTS = 16;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace panel
