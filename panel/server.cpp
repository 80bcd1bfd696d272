#include "panel/server.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/quoted.h"
#include "panel/web_files.h"
#include "standin/png.h"

namespace standin {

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

// The route of a file of the page: its name as a pattern that matches only
// itself (routes are regular expressions).
std::string route_of(std::string_view name) {
    if (name == "index.html") return "/";
    std::string route = "/";
    for (char c : name) {
        if (std::strchr(".^$|()[]{}*+?\\", c)) route += '\\';
        route += c;
    }
    return route;
}

// ---- answers ------------------------------------------------------------------

// A JSON string of the text.
std::string json_string(const std::string& text) { return quoted_text(text, QuoteStyle::json); }

class BadRequest : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A whole-number parameter within the limits, or nothing when it is absent.
std::optional<int32_t> number_param(const httplib::Request& request, const char* name, int32_t low, int32_t high) {
    if (!request.has_param(name)) return std::nullopt;
    std::string text = request.get_param_value(name);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw BadRequest(std::string(name) + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return value;
}

constexpr int32_t FARTHEST = 1000000; // pixels, either way

Point point_param(const httplib::Request& request, const char* x, const char* y) {
    auto px = number_param(request, x, -FARTHEST, FARTHEST);
    auto py = number_param(request, y, -FARTHEST, FARTHEST);
    if (!px || !py) throw BadRequest(std::string("wants ") + x + " and " + y);
    return {*px, *py};
}

void answer_json(httplib::Response& response, const std::string& json, int status = 200) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(json, "application/json");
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

std::string png_of(cairo_surface_t* surface) { return png_bytes(surface, PNG_FAST); }

// The host name of a Host header, without its port.
std::string host_name(const std::string& host) {
    if (host.starts_with("[")) return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
}

constexpr size_t WORKERS = 8;

} // namespace

PanelServer::PanelServer(Panel& panel, PanelPictures& pictures, ServerOptions options)
    : panel_(panel), pictures_(pictures), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
    if (options_.window) panel_.view(options_.window); // throws for a window the panel lacks
    // A worker serves one connection at a time, an idle kept-alive one too:
    // more workers than the connections a browser opens to one host (six),
    // and idle connections let go after a second, so that no request of the
    // page waits behind another page's idle connection.
    http_->new_task_queue = [] { return new httplib::ThreadPool(WORKERS); };
    http_->set_payload_max_length(MAX_BODY_BYTES);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    http_->set_keep_alive_max_count(100);
    http_->set_keep_alive_timeout(1);
    routes();
}

PanelServer::~PanelServer() { stop(); }

bool PanelServer::is_loopback(const std::string& address) {
    return address == "localhost" || address == "::1" || address.starts_with("127.");
}

int PanelServer::bind() {
    int port = options_.port == 0 ? http_->bind_to_any_port(options_.bind)
                                  : (http_->bind_to_port(options_.bind, options_.port) ? options_.port : -1);
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + options_.bind + " port " + std::to_string(options_.port) +
                                 " (in use, or not an address of this machine)");
    return port;
}

void PanelServer::run() {
    std::atomic<bool> listening_ended{false};
    std::thread frames([this, &listening_ended] {
        auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(options_.frame_seconds));
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(stop_mutex_);
        while (!stopping_) {
            {
                std::lock_guard panel_lock(panel_mutex_);
                panel_.run_frame(options_.frame_seconds);
            }
            next = std::max(next + period, std::chrono::steady_clock::now() - 10 * period);
            stop_signal_.wait_until(lock, next, [this] { return stopping_.load(); });
        }
        lock.unlock();
        // A stop that came before the server began to listen reached
        // nothing: stop it again until it has ended.
        while (!listening_ended) {
            http_->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    http_->listen_after_bind();
    listening_ended = true;
    stop();
    frames.join();
}

void PanelServer::stop() {
    {
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    http_->stop();
}

bool PanelServer::trusted(const httplib::Request& request, httplib::Response& response) const {
    std::string host = request.get_header_value("Host");
    if (is_loopback(options_.bind) && !is_loopback(host_name(host))) {
        answer_json(response, R"({"error": "this server answers only to localhost"})", 403);
        return false;
    }
    std::string origin = request.get_header_value("Origin");
    if (request.method == "POST" && !origin.empty() && origin != "http://" + host) {
        answer_json(response, R"({"error": "mouse events come only from the panel's own page"})", 403);
        return false;
    }
    return true;
}

PanelView PanelServer::view_of(const httplib::Request& request) const {
    auto window = number_param(request, "window", 0, 9999);
    try {
        return panel_.view(window ? window : options_.window);
    } catch (const std::invalid_argument& e) {
        throw BadRequest(e.what());
    }
}

void PanelServer::routes() {
    using httplib::Request;
    using httplib::Response;
    // Every answer is built here, in memory; anything else is 404.
    auto handle = [this](auto body) {
        return [this, body](const Request& request, Response& response) {
            try {
                body(request, response);
            } catch (const BadRequest& e) {
                answer_json(response, "{\"error\": " + json_string(e.what()) + "}", 400);
            } catch (const std::exception& e) {
                answer_json(response, "{\"error\": " + json_string(e.what()) + "}", 500);
            }
        };
    };
    http_->set_pre_routing_handler([this](const Request& request, Response& response) {
        return trusted(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                          : httplib::Server::HandlerResponse::Handled;
    });
    http_->set_error_handler([](const Request&, Response& response) {
        if (response.body.empty()) answer_json(response, R"({"error": "no such page"})", response.status);
    });

    // The page's own files, as panel/web/ holds them; index.html is "/".
    for (const EmbeddedFile& file : embedded_files()) {
        http_->Get(route_of(file.name), [&file, type = content_type(file.name)](const Request&, Response& response) {
            response.set_header("Cache-Control", "no-store");
            response.set_content(file.bytes().data(), file.bytes().size(), type);
        });
    }

    http_->Get("/api/info", handle([this](const Request& request, Response& response) {
        PanelView view = view_of(request);
        std::string json = "{\"width\": " + std::to_string(view.size.width) +
                           ", \"height\": " + std::to_string(view.size.height) + ", \"window\": " +
                           (options_.window ? std::to_string(*options_.window) : "null") + ", \"windows\": [";
        for (const PlacedWindow& w : panel_.windows())
            json += std::string(&w == &panel_.windows().front() ? "" : ", ") + "{\"number\": " +
                    std::to_string(w.number) + ", \"title\": " + json_string(w.title) + "}";
        json += "], \"gauges\": [";
        bool first = true;
        for (const PanelView::Shown& shown : view.windows)
            for (const PlacedGauge& g : shown.window->gauges) {
                json += std::string(first ? "" : ", ") + "{\"module\": " + json_string(g.line.module) +
                        ", \"x\": " + std::to_string(shown.origin.x + g.box.x) +
                        ", \"y\": " + std::to_string(shown.origin.y + g.box.y) +
                        ", \"width\": " + std::to_string(g.box.width) + ", \"height\": " +
                        std::to_string(g.box.height) + ", \"native_width\": " + std::to_string(g.native.width) +
                        ", \"native_height\": " + std::to_string(g.native.height) + "}";
                first = false;
            }
        json += "], \"replay\": " + (options_.replay_summary_json.empty() ? "null" : options_.replay_summary_json);
        answer_json(response, json + "}");
    }));

    http_->Get("/api/panel.png", handle([this](const Request& request, Response& response) {
        PanelView view = view_of(request);
        bool night = number_param(request, "night", 0, 1).value_or(0) == 1;
        // The composed picture is the panel's own: encoded before the next
        // render may bring it up to date.
        std::string png;
        {
            std::lock_guard lock(panel_mutex_);
            png = png_of(pictures_.render(view, night).get());
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(png, "image/png");
    }));

    http_->Get("/api/tooltip", handle([this](const Request& request, Response& response) {
        PanelView view = view_of(request);
        Point p = point_param(request, "x", "y");
        std::lock_guard lock(panel_mutex_);
        auto hit = panel_.gauge_at(view, p.x, p.y);
        if (!hit) return answer_json(response, R"({"gauge": null, "tooltip": null, "cursor": "default"})");
        const char* tooltip = hit->gauge->module->tooltip();
        answer_json(response, "{\"gauge\": " + json_string(hit->gauge->line.module) +
                                  ", \"tooltip\": " + (tooltip ? json_string(tooltip) : "null") +
                                  ", \"x\": " + std::to_string(hit->at.x) + ", \"y\": " + std::to_string(hit->at.y) +
                                  ", \"cursor\": " + json_string(cursor_at(*hit)) + "}");
    }));

    // Mouse events: the answer names the gauge and counts the callback calls.
    auto mouse = [this, handle](int (*deliver)(Panel&, const PanelView&, const Request&)) {
        return handle([this, deliver](const Request& request, Response& response) {
            PanelView view = view_of(request);
            std::lock_guard lock(panel_mutex_);
            int calls = deliver(panel_, view, request);
            answer_json(response, "{\"calls\": " + std::to_string(calls) + "}");
        });
    };
    http_->Post("/api/click", mouse([](Panel& panel, const PanelView& view, const Request& request) {
        Point p = point_param(request, "x", "y");
        return panel.click(view, p.x, p.y);
    }));
    http_->Post("/api/repeat", mouse([](Panel& panel, const PanelView& view, const Request& request) {
        Point p = point_param(request, "x", "y");
        return panel.repeat(view, p.x, p.y);
    }));
    http_->Post("/api/drag", mouse([](Panel& panel, const PanelView& view, const Request& request) {
        Point start = point_param(request, "x0", "y0");
        Point p = point_param(request, "x", "y");
        const MousePosition step[] = {{p.x, p.y}};
        return panel.drag(view, {start.x, start.y}, step);
    }));

    http_->Get("/api/events", handle([this](const Request&, Response& response) {
        std::vector<sim::KeyEvent> events = panel_.simulation().key_events();
        size_t first = events.size() > RECENT_EVENTS ? events.size() - RECENT_EVENTS : 0;
        std::string json = "{\"total\": " + std::to_string(panel_.simulation().key_event_count()) + ", \"recent\": [";
        for (size_t i = first; i < events.size(); ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%X", events[i].id);
            json += std::string(i == first ? "" : ", ") + "{\"id\": \"" + id +
                    "\", \"value\": " + std::to_string(events[i].value) + "}";
        }
        answer_json(response, json + "]}");
    }));
}

} // namespace standin
