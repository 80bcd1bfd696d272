// The panel's web page: a small HTTP server that shows the live panel (its
// picture drawn afresh as the frames run, by day or by night), forwards
// clicks, held buttons and drags on the picture to the gauges in panel
// pixels, and tells the tooltip of the gauge under the pointer.
//
// Every answer comes from memory: the page's files (panel/web/) are built in
// as they are (web_files.h), the rest comes from the panel; no request path
// reaches the file system. Requests are small and bounded; the server answers only to
// its own host name when it listens on the loopback address (so that a web
// page elsewhere cannot reach it through a name of its own), and takes no
// mouse event from a page of another origin.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "panel/panel.h"
#include "panel/panel_render.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace standin {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8470;                     // 0: any free port
    std::optional<int> window;           // the view a request without window= shows
    double frame_seconds = Panel::FRAME_SECONDS;
    std::string replay_summary_json;     // what a replay derived (a JSON object with its "text"); empty: none
};

class PanelServer {
public:
    PanelServer(Panel& panel, PanelPictures& pictures, ServerOptions options);
    ~PanelServer();
    PanelServer(const PanelServer&) = delete;
    PanelServer& operator=(const PanelServer&) = delete;

    // Binds the listening socket; returns its port. Throws std::runtime_error.
    int bind();
    // Runs the panel's frames and answers requests until stop().
    void run();
    // From any thread: ends run() after the requests in progress.
    void stop();

    // Whether an address to listen on reaches this machine only.
    static bool is_loopback(const std::string& address);

    // The largest request body taken, and the most key events /api/events lists.
    static constexpr size_t MAX_BODY_BYTES = 1024;
    static constexpr size_t RECENT_EVENTS = 16;

private:
    void routes();
    bool trusted(const httplib::Request& request, httplib::Response& response) const;
    PanelView view_of(const httplib::Request& request) const;

    Panel& panel_;
    PanelPictures& pictures_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::mutex panel_mutex_; // the panel, its modules and its pictures: one caller at a time
    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
    std::atomic<bool> stopping_{false};
};

} // namespace standin
