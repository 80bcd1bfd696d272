// What the panel's server answers, from memory: the page's own files as
// panel/web/ holds them and the panel's API, one row a route (method, path,
// handler) read by one dispatcher. GET answers HEAD too; a path of the table
// asked with another method is 405 with the methods it takes (Allow); any
// other path 404: no request reaches the file system. Before a route, the
// request policy (panel/request_policy.h) refuses what it must, and off
// loopback the key in a target becomes the page's cookie.
#pragma once

#include <boost/beast/core.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "panel/http_answer.h"
#include "panel/http_session.h"
#include "panel/panel.h"
#include "panel/panel_render.h"
#include "panel/request_policy.h"
#include "panel/request_target.h"
#include "panel/server.h"

namespace panel {

class FrameLoop;
class LivePages;
struct EmbeddedFile;

class Routes : public HttpHandler {
public:
    // `panel_mutex` guards the panel, its modules and its pictures. Throws
    // std::invalid_argument for a default view the panel lacks, or a replay
    // summary that is not JSON.
    Routes(Panel& panel, PanelPictures& pictures, std::mutex& panel_mutex, const ServerOptions& options,
           const RequestPolicy& policy, LivePages& pages, FrameLoop& frames);

    Response answer(const Request& request, const std::string& client) override;
    // The live picture (/api/live): a LiveSession takes the connection.
    std::optional<Response> upgrade(Request& request, boost::beast::tcp_stream& stream,
                                    const std::shared_ptr<Connection>& connection) override;

    // One request as a handler sees it, and the answer it fills.
    struct Ask {
        const Request& request;
        const Target& target;
        const std::string& client;
        Response& response;
        const EmbeddedFile* file; // the page's file of the route, if it serves one
    };
    struct Route {
        http::verb method;
        std::string path;
        void (Routes::*handler)(const Ask&);
        const EmbeddedFile* file = nullptr;
    };

private:
    // Why a request is refused before any route (a target too long, or the
    // request policy's refusal), or nothing; its target read when it may be.
    std::optional<Refusal> screen(const Request& request, std::optional<Target>& target) const;
    void dispatch(const Request& request, const Target& target, const std::string& client, Response& response);

    void page_file(const Ask& ask);
    void info(const Ask& ask);
    void picture(const Ask& ask);
    void tooltip(const Ask& ask);
    void mouse(const Ask& ask);
    void replay(const Ask& ask);
    void events(const Ask& ask);

    PanelView default_view() const;
    PanelView view_of(const Target& target) const;
    // The last frame pushed of the view, drawn if no page shows it, as a PNG.
    std::string picture_png(const PanelView& view, bool night);

    Panel& panel_;
    PanelPictures& pictures_;
    std::mutex& panel_mutex_;
    const ServerOptions& options_;
    const RequestPolicy& policy_;
    LivePages& pages_;
    FrameLoop& frames_;
    const Json replay_summary_; // null: no replay
    std::vector<Route> routes_;
    RatePerClient pictures_sent_{PanelServer::MAX_PICTURES_PER_SECOND, size_t(PanelServer::MAX_CONNECTIONS)};
    // The last picture encoded: its view and lighting, frame and bytes.
    std::mutex picture_mutex_;
    std::string picture_layout_;
    bool picture_night_ = false;
    uint64_t picture_frame_ = 0;
    std::shared_ptr<const std::string> picture_bytes_;
};

} // namespace panel
