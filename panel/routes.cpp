#include "panel/routes.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>

#include "host/quoted.h"
#include "panel/access.h"
#include "panel/frame_loop.h"
#include "panel/live_session.h"
#include "panel/web_files.h"
#include "sim/tokens.h"
#include "standin/png.h"

namespace panel {

namespace {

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

// A key event as the page lists it: its name, and a lever's setting.
Json key_event_json(const sim::KeyEvent& event) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", event.id);
    Json out;
    out["id"] = id;
    out["value"] = event.value;
    out["text"] = utf8_or_latin1(sim::describe_key_event(event.id, event.value));
    return out;
}

Json replay_summary(const std::string& text) {
    if (text.empty()) return nullptr;
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw std::invalid_argument(std::string("the replay's summary is not JSON: ") + e.what());
    }
}

} // namespace

Routes::Routes(Panel& panel, PanelPictures& pictures, std::mutex& panel_mutex, const ServerOptions& options,
               const RequestPolicy& policy, LivePages& pages, FrameLoop& frames)
    : panel_(panel), pictures_(pictures), panel_mutex_(panel_mutex), options_(options), policy_(policy), pages_(pages),
      frames_(frames), replay_summary_(replay_summary(options.replay_summary_json)) {
    default_view(); // throws for a window or a name the panel lacks
    // The page's own files, as panel/web/ holds them; index.html is "/".
    for (const EmbeddedFile& file : embedded_files()) {
        content_type(file.name); // every file has its type
        const std::string_view name = file.name;
        routes_.push_back({http::verb::get, name == "index.html" ? "/" : "/" + std::string(name), &Routes::page_file, &file});
    }
    routes_.insert(routes_.end(), {
        {http::verb::get,  "/api/info",      &Routes::info},
        {http::verb::get,  "/api/panel.png", &Routes::picture},
        {http::verb::get,  "/api/tooltip",   &Routes::tooltip},
        {http::verb::post, "/api/click",     &Routes::mouse},
        {http::verb::post, "/api/repeat",    &Routes::mouse},
        {http::verb::post, "/api/drag",      &Routes::mouse},
        {http::verb::get,  "/api/replay",    &Routes::replay},
        {http::verb::post, "/api/replay",    &Routes::replay},
        {http::verb::get,  "/api/events",    &Routes::events},
    });
}

std::optional<Refusal> Routes::screen(const Request& request, std::optional<Target>& target) const {
    const std::string_view raw(request.target().data(), request.target().size());
    if (raw.size() > PanelServer::MAX_TARGET_BYTES)
        return Refusal{http::status::uri_too_long, "the request's target is too long"};
    target.emplace(raw);
    return policy_.refusal(request, *target);
}

Response Routes::answer(const Request& request, const std::string& client) {
    Response response(http::status::ok, request.version());
    response.set(http::field::cache_control, "no-store");
    std::optional<Target> screened;
    if (auto refused = screen(request, screened)) {
        set_json(response, error_json(refused->reason), refused->status);
        return response;
    }
    const Target& target = *screened;
    // The key in the target: the page keeps it as a cookie, and its address
    // is given again without it, so that the key stays out of its history.
    if (!policy_.key().empty() && target.text("key")) {
        response.set(http::field::set_cookie, key_cookie(policy_.key()));
        if (request.method() == http::verb::get && !target.path.starts_with("/api/")) {
            response.result(http::status::see_other);
            response.set(http::field::location, target.without_key);
            return response;
        }
    }
    try {
        dispatch(request, target, client, response);
    } catch (const BadRequest& e) {
        set_json(response, error_json(e.what()), http::status::bad_request);
    } catch (const std::exception& e) {
        set_json(response, error_json(e.what()), http::status::internal_server_error);
    }
    return response;
}

// The route of the path and method; HEAD is answered as GET (and sent
// without the body).
void Routes::dispatch(const Request& request, const Target& target, const std::string& client, Response& response) {
    const http::verb method = request.method() == http::verb::head ? http::verb::get : request.method();
    std::string allowed;
    for (const Route& route : routes_) {
        if (route.path != target.path) continue;
        if (route.method == method) return (this->*route.handler)({request, target, client, response, route.file});
        allowed += allowed.empty() ? "" : ", ";
        allowed += route.method == http::verb::get ? "GET, HEAD" : std::string(http::to_string(route.method));
    }
    if (allowed.empty()) return set_json(response, error_json("no such page"), http::status::not_found);
    response.set(http::field::allow, allowed);
    set_json(response, error_json(target.path + " takes " + allowed), http::status::method_not_allowed);
}

std::optional<Response> Routes::upgrade(Request& request, boost::beast::tcp_stream& stream,
                                        const std::shared_ptr<Connection>& connection) {
    Response response(http::status::ok, request.version());
    try {
        std::optional<Target> screened;
        if (auto refused = screen(request, screened)) {
            set_json(response, error_json(refused->reason), refused->status);
            return response;
        }
        const Target& target = *screened;
        if (target.path != "/api/live") {
            set_json(response, error_json("no such page"), http::status::not_found);
            return response;
        }
        LiveView view(view_of(target), target.number("night", 0, 1).value_or(0) == 1);
        if (pages_.pages_of(connection->client) >= PanelServer::MAX_PAGES_PER_CLIENT) pages_.make_room(&connection->client);
        stream.expires_never();
        std::make_shared<LiveSession>(stream.release_socket(), pages_, std::move(view), connection)->start(std::move(request));
        return std::nullopt;
    } catch (const BadRequest& e) {
        set_json(response, error_json(e.what()), http::status::bad_request);
        return response;
    }
}

// ---- the routes ---------------------------------------------------------------------

void Routes::page_file(const Ask& ask) {
    ask.response.set(http::field::content_type, content_type(ask.file->name));
    ask.response.body() = ask.file->bytes();
}

// The panel's size and windows, the views a page may show (the whole panel,
// a window, a gauge alone), where the view's gauges are, and the replay.
void Routes::info(const Ask& ask) {
    const PanelView view = view_of(ask.target);
    Json info;
    info["width"] = view.size.width;
    info["height"] = view.size.height;
    info["window"] = options_.window ? Json(*options_.window) : Json(nullptr);
    info["view"] = utf8_or_latin1(options_.view);
    info["source"] = utf8_or_latin1(options_.source);
    Json& windows = info["windows"] = Json::array();
    for (const PlacedWindow& w : panel_.windows()) windows.push_back({{"number", w.number}, {"title", utf8_or_latin1(w.title)}});
    Json& views = info["views"] = Json::array();
    views.push_back({{"name", ""}, {"kind", "panel"}, {"title", "The whole panel"}});
    for (const PlacedWindow& w : panel_.windows())
        views.push_back({{"name", utf8_or_latin1(w.title)}, {"kind", "window"}, {"title", utf8_or_latin1(w.title)}});
    for (const PlacedWindow& w : panel_.gauge_views()) {
        const char* tooltip = w.gauges.front().module->tooltip();
        const std::string title = tooltip && *tooltip ? std::string(tooltip) + " (" + w.title + ")" : w.title;
        views.push_back({{"name", utf8_or_latin1(w.title)}, {"kind", "gauge"}, {"title", utf8_or_latin1(title)}});
    }
    Json& gauges = info["gauges"] = Json::array();
    for (const PanelView::Shown& shown : view.windows)
        for (const PlacedGauge& g : shown.window->gauges)
            gauges.push_back({{"module", utf8_or_latin1(g.line.module)},
                              {"x", shown.origin.x + g.box.x},
                              {"y", shown.origin.y + g.box.y},
                              {"width", g.box.width},
                              {"height", g.box.height},
                              {"native_width", g.native.width},
                              {"native_height", g.native.height}});
    info["replay"] = replay_summary_;
    set_json(ask.response, info);
}

// The picture pages are pushed, as a PNG: the last frame drawn. Not for a
// page of another site, and not more often than a few a second.
void Routes::picture(const Ask& ask) {
    if (auto refused = RequestPolicy::picture_refusal(ask.request))
        return set_json(ask.response, error_json(refused->reason), refused->status);
    const PanelView view = view_of(ask.target);
    const bool night = ask.target.number("night", 0, 1).value_or(0) == 1;
    if (!pictures_sent_.allowed(ask.client)) {
        ask.response.set(http::field::retry_after, "1");
        return set_json(ask.response,
                        error_json("at most " + std::to_string(pictures_sent_.per_second()) + " pictures a second"),
                        http::status::too_many_requests);
    }
    ask.response.set(http::field::content_type, "image/png");
    ask.response.body() = picture_png(view, night);
}

// The gauge under a point of the view: its module, tooltip, gauge pixel and
// the cursor there.
void Routes::tooltip(const Ask& ask) {
    const PanelView view = view_of(ask.target);
    const Point p = ask.target.point("x", "y");
    Json answer;
    std::lock_guard lock(panel_mutex_);
    auto hit = panel_.gauge_at(view, p.x, p.y);
    if (!hit) {
        answer["gauge"] = nullptr;
        answer["tooltip"] = nullptr;
        answer["cursor"] = "default";
    } else {
        const char* tooltip = hit->gauge->module->tooltip();
        answer["gauge"] = utf8_or_latin1(hit->gauge->line.module);
        answer["tooltip"] = tooltip ? Json(utf8_or_latin1(tooltip)) : Json(nullptr);
        answer["x"] = hit->at.x;
        answer["y"] = hit->at.y;
        answer["cursor"] = cursor_at(*hit);
    }
    set_json(ask.response, answer);
}

// A click, a held button's repeat or a drag step at a point of the view:
// the answer counts the callback calls.
void Routes::mouse(const Ask& ask) {
    const std::string& path = ask.target.path;
    const PanelView view = view_of(ask.target);
    const Point p = ask.target.point("x", "y");
    std::optional<Point> start;
    if (path == "/api/drag") start = ask.target.point("x0", "y0");
    // How far from a mouse area a press still reaches it (a fingertip).
    const double reach = ask.target.number("reach", 0, PanelServer::MAX_REACH).value_or(0);
    std::lock_guard lock(panel_mutex_);
    int calls = 0;
    if (path == "/api/click") {
        calls = panel_.click(view, p.x, p.y, reach);
    } else if (path == "/api/repeat") {
        calls = panel_.repeat(view, p.x, p.y, reach);
    } else {
        const MousePosition step[] = {{p.x, p.y}};
        calls = panel_.drag(view, {start->x, start->y}, step, reach);
    }
    if (calls > 0) frames_.show_soon();
    set_json(ask.response, {{"calls", calls}});
}

// A replay's clock and controls: GET its state; POST one control (?play,
// ?pause, ?speed=N, ?seek=SECONDS), answered with the state after it. A
// panel that flies no replay has no such page.
void Routes::replay(const Ask& ask) {
    if (!options_.replay_state || !options_.replay_control)
        return set_json(ask.response, error_json("the panel flies no replay"), http::status::not_found);
    if (ask.request.method() == http::verb::post && ask.target.params.size() != 1)
        throw BadRequest("a replay takes one of play, pause, speed=N or seek=SECONDS");
    std::lock_guard lock(panel_mutex_);
    if (ask.request.method() == http::verb::post) {
        try {
            options_.replay_control(ask.target.params.begin()->first, ask.target.params.begin()->second);
        } catch (const std::invalid_argument& e) {
            throw BadRequest(e.what());
        }
        frames_.show_soon();
    }
    ask.response.set(http::field::content_type, "application/json");
    ask.response.body() = options_.replay_state(); // JSON as the serving program writes it
}

// The key events sent so far: their count, and the last few by name.
void Routes::events(const Ask& ask) {
    std::vector<sim::KeyEvent> events;
    uint64_t total = 0;
    {
        std::lock_guard lock(panel_mutex_);
        events = panel_.simulation().key_events();
        total = panel_.simulation().key_event_count();
    }
    Json recent = Json::array();
    for (size_t i = events.size() > PanelServer::RECENT_EVENTS ? events.size() - PanelServer::RECENT_EVENTS : 0;
         i < events.size(); ++i)
        recent.push_back(key_event_json(events[i]));
    set_json(ask.response, {{"total", total}, {"recent", recent}});
}

// ---- views and pictures ---------------------------------------------------------------

PanelView Routes::default_view() const {
    return options_.view.empty() ? panel_.view(options_.window) : panel_.view(std::string_view(options_.view));
}

PanelView Routes::view_of(const Target& target) const {
    try {
        if (const std::string* name = target.text("view")) return panel_.view(std::string_view(*name));
        if (auto window = target.number("window", 0, 9999)) return panel_.view(window);
        return default_view();
    } catch (const std::invalid_argument& e) {
        throw BadRequest(e.what());
    }
}

std::string Routes::picture_png(const PanelView& view, bool night) {
    const std::string layout = layout_of(view);
    // The frame a page of that view was pushed last, encoded once.
    if (std::shared_ptr<const LiveFrame> frame = pages_.latest(layout, night)) {
        std::lock_guard lock(picture_mutex_);
        if (!(picture_bytes_ && picture_layout_ == layout && picture_night_ == night && picture_frame_ == frame->number)) {
            std::vector<uint32_t> pixels = pixels_of(*frame);
            picture_bytes_ = std::make_shared<const std::string>(standin::opaque_png_bytes(
                reinterpret_cast<const unsigned char*>(pixels.data()), frame->width * 4, frame->width, frame->height));
            picture_layout_ = layout, picture_night_ = night, picture_frame_ = frame->number;
        }
        return *picture_bytes_;
    }
    // No page shows it: drawn under the lock, encoded from a copy outside it.
    std::vector<uint32_t> pixels;
    Size size{0, 0};
    {
        std::lock_guard lock(panel_mutex_);
        Surface picture = pictures_.render(view, night);
        pixels = pixels_of(picture.get());
        size = {cairo_image_surface_get_width(picture.get()), cairo_image_surface_get_height(picture.get())};
    }
    return standin::opaque_png_bytes(reinterpret_cast<const unsigned char*>(pixels.data()), size.width * 4, size.width, size.height);
}

} // namespace panel
