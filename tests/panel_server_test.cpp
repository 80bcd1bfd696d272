// The panel's web server on the loopback address: the page, the live picture,
// mouse events and tooltips in panel pixels, bad requests refused with a
// clear status (no path reaches a file), and a clean stop.
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cairo.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "panel/access.h"
#include "panel/live.h"
#include "panel/request_target.h"
#include "panel/server.h"
#include "standin/png.h"
#include "tests/support/sound_library.h"
#include "tests/support/test_paths.h"

namespace {

using panel::Panel;
using panel::PanelServer;
using Json = nlohmann::ordered_json;

// An answer's JSON as the page reads it: the values and the order of the
// keys, whatever the spacing; text that is not JSON is a value no answer has.
Json json_of(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    return value.is_discarded() ? Json("not JSON: " + text) : value;
}

// The test panel (tests/fixtures/panels/test_panel.cfg): the engines' window
// (171 x 169) and the test gauge's (300 x 300, the gauge at (40, 30) twice its
// size) side by side: 471 x 300 panel pixels. The test gauge's click area lies
// at panel (231, 70) to (290, 149), its drag area at (351, 70) to (390, 269).
class PanelServing : public WithSoundLibrary {
protected:
    // The options ask for port 0, so the system picks a free one and bind() returns it. It is
    // stored before the thread starts, because every client the tests build needs it. run() keeps
    // its thread until stop(), which is why it gets one of its own.
    void SetUp() override {
        port = server.bind();
        running = std::thread([this] { server.run(); });
    }

    // The order matters: run() returns only after stop(), so joining first would wait for ever.
    // Leaving out the join would end the whole test process, since a std::thread must not be
    // destroyed while joinable.
    void TearDown() override {
        server.stop();
        running.join();
    }

    httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
        return client().Get(path.c_str(), headers);
    }
    httplib::Result post(const std::string& path, httplib::Headers headers = {}, const std::string& body = "") {
        return client().Post(path.c_str(), headers, body, "text/plain");
    }
    // get() and post() each call this, so every request goes over a fresh connection and no test
    // depends on what an earlier request left open.
    httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }

    sim::State simulation;
    Panel panel{panel::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"}};
    panel::PanelPictures pictures{panel};
    PanelServer server{panel, pictures, {"127.0.0.1", 0, std::nullopt, 0.01, R"({"text": "what a replay derived"})"}};
    int port = 0;
    std::thread running;
};

// A PNG's size from its header chunk.
std::pair<uint32_t, uint32_t> png_size(const std::string& png) {
    // PNG numbers are big-endian: the bytes 00 00 01 D7 give 471. Each char goes through uint8_t
    // first, because a signed char of 0x80 or more would otherwise spread its sign bit over the
    // upper bytes.
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    // After the 8-byte signature come the first chunk's length and type, 4 bytes each, so the
    // width starts at byte 16 and the height at byte 20. Data that is too short or no PNG gives
    // {0, 0}; the size is tested before a byte is read.
    return png.size() > 24 && png.starts_with("\x89PNG\r\n\x1a\n") ? std::pair{word(16), word(20)} : std::pair{0u, 0u};
}

TEST_F(PanelServing, ServesThePageAndTheLivePicture) {
    auto page = get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<canvas id=\"panel\""), std::string::npos);

    auto info = get("/api/info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->get_header_value("Content-Type"), "application/json");
    const Json panel_info = json_of(info->body);
    EXPECT_EQ(panel_info.value("width", 0), 471) << info->body;
    EXPECT_EQ(panel_info.value("height", 0), 300);
    EXPECT_TRUE(panel_info.contains("window") && panel_info["window"].is_null());
    EXPECT_EQ(panel_info.value("windows", Json()), json_of(R"([{"number": 0, "title": "Engines"}, {"number": 1, "title": "Test"}])"));
    EXPECT_EQ(panel_info.value("replay", Json()), json_of(R"({"text": "what a replay derived"})"));

    struct Picture {
        const char* path;
        std::pair<uint32_t, uint32_t> size;
    } pictures_asked[] = {{"/api/panel.png", {471, 300}}, {"/api/panel.png?night=1&t=12", {471, 300}},
                          {"/api/panel.png?window=1", {300, 300}}, {"/api/panel.png?window=0", {171, 169}}};
    for (const Picture& p : pictures_asked) {
        SCOPED_TRACE(p.path);
        auto png = get(p.path);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->status, 200);
        EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(png->get_header_value("Cache-Control"), "no-store");
        EXPECT_EQ(png_size(png->body), p.size);
    }
    EXPECT_GT(panel.frame_count(), 0u) << "the frames run while the server does";
}

// Every file of panel/web/ is served as it is, byte for byte, with its type:
// index.html as the page itself.
TEST_F(PanelServing, ServesThePagesFilesAsTheFolderHoldsThem) {
    // A file with another extension fails the test at the lookup below, so a new kind of file in
    // the folder needs its type added here as well as in the server.
    const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                      {".css", "text/css; charset=utf-8"},
                                                      {".js", "text/javascript; charset=utf-8"}};
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAUGE_SOURCE_DIR) + "/panel/web")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto served = get(name == "index.html" ? "/" : "/" + name);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        EXPECT_EQ(served->body, bytes);
        // This has to be an ASSERT: at() in the next line would throw for an extension the map
        // lacks.
        ASSERT_TRUE(types.count(entry.path().extension().string()));
        EXPECT_EQ(served->get_header_value("Content-Type"), types.at(entry.path().extension().string()));
        ++files;
    }
    // Without this count an empty folder would pass, as the loop would check nothing.
    EXPECT_GE(files, 3);
}

TEST_F(PanelServing, MouseEventsAndTooltipsGoToTheGaugeInItsPixels) {
    struct Ask {
        const char* method;
        std::string path;
        std::string answer;
    } asks[] = {
        {"POST", "/api/click?x=231&y=70", "{\"calls\": 1}"},
        {"POST", "/api/click?x=230&y=70", "{\"calls\": 0}"},
        {"POST", "/api/click?x=20&y=30&window=1", "{\"calls\": 0}"},
        {"POST", "/api/click?x=60&y=70&window=1", "{\"calls\": 1}"},
        {"POST", "/api/repeat?x=311&y=75", "{\"calls\": 1}"},
        {"POST", "/api/drag?x0=360&y0=100&x=360&y=170", "{\"calls\": 1}"},
        {"GET", "/api/tooltip?x=250&y=100",
         "{\"gauge\": \"Fixture_AllKinds\", \"tooltip\": \"Fixture\", \"x\": 19, \"y\": 35, \"cursor\": \"pointer\"}"},
        {"GET", "/api/tooltip?x=311&y=75",
         "{\"gauge\": \"Fixture_AllKinds\", \"tooltip\": \"Fixture\", \"x\": 50, \"y\": 22, \"cursor\": \"n-resize\"}"},
        {"GET", "/api/tooltip?x=85&y=215",
         "{\"gauge\": \"Tarvek_EngRPM\", \"tooltip\": \"Engine RPM\", \"x\": 171, \"y\": 169, \"cursor\": \"default\"}"},
        {"GET", "/api/tooltip?x=5&y=5", "{\"gauge\": null, \"tooltip\": null, \"cursor\": \"default\"}"},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.path);
        auto answer = std::string(ask.method) == "POST" ? post(ask.path) : get(ask.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(json_of(answer->body), json_of(ask.answer)) << answer->body;
    }
    EXPECT_EQ(simulation.key_events(), (std::vector<sim::KeyEvent>{{0x11, 0}, {0x11, 0}, {0x12, 0}, {0x13, 50}}));
    auto events = get("/api/events");
    ASSERT_TRUE(events);
    EXPECT_EQ(json_of(events->body), json_of(
              "{\"total\": 4, \"recent\": [{\"id\": \"0x11\", \"value\": 0, \"text\": \"key event 0x11 value 0\"}, "
              "{\"id\": \"0x11\", \"value\": 0, \"text\": \"key event 0x11 value 0\"}, "
              "{\"id\": \"0x12\", \"value\": 0, \"text\": \"key event 0x12 value 0\"}, "
              "{\"id\": \"0x13\", \"value\": 50, \"text\": \"key event 0x13 value 50\"}]}"));
}

TEST_F(PanelServing, RefusesWhatItDoesNotServe) {
    const std::string own_host = "127.0.0.1:" + std::to_string(port);
    struct Bad {
        const char* method;
        std::string path;
        httplib::Headers headers;
        std::string body;
        int status;
        std::string allow = ""; // the methods a 405 names
    } requests[] = {
        {"GET", "/panel.cfg", {}, "", 404},
        {"GET", "/panelxcss", {}, "", 404},
        {"GET", "/etc/passwd", {}, "", 404},
        {"GET", "/../../../../etc/passwd", {}, "", 404},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", {}, "", 404},
        {"GET", "/api/", {}, "", 404},
        {"GET", "/api/click?x=1&y=1", {}, "", 405, "POST"},
        {"POST", "/", {}, "", 405, "GET, HEAD"},
        {"PUT", "/api/replay", {}, "", 405, "GET, HEAD, POST"},
        {"DELETE", "/api/events", {}, "", 405, "GET, HEAD"},
        {"PUT", "/api/nothing", {}, "", 404},
        {"POST", "/api/click", {}, "", 400},
        {"POST", "/api/click?x=abc&y=1", {}, "", 400},
        {"POST", "/api/click?x=1&y=99999999", {}, "", 400},
        {"POST", "/api/click?x=1&y=1&window=7", {}, "", 400},
        {"POST", "/api/drag?x=1&y=1", {}, "", 400},
        {"GET", "/api/panel.png?night=2", {}, "", 400},
        {"POST", "/api/click?x=1&y=1", {}, std::string(4096, 'x'), 413},
        {"GET", "/api/info?" + std::string(10000, 'a'), {}, "", 414},
        {"GET", "/", {{"Host", "panel.example.com"}}, "", 403},
        {"GET", "/api/panel.png", {{"Host", "192.168.1.20:" + std::to_string(port)}}, "", 403},
        {"POST", "/api/click?x=231&y=70", {{"Origin", "http://elsewhere.example"}}, "", 403},
        {"POST", "/api/click?x=231&y=70", {{"Origin", "http://" + own_host}}, "", 200},
        {"GET", "/", {{"Host", "localhost:" + std::to_string(port)}}, "", 200},
        // Names of other sites that merely look like loopback (DNS rebinding).
        {"GET", "/api/panel.png", {{"Host", "127.attacker.example:" + std::to_string(port)}}, "", 403},
        {"POST", "/api/click?x=231&y=70", {{"Host", "127.0.0.1.nip.io:" + std::to_string(port)}}, "", 403},
        {"GET", "/", {{"Host", "localhost.attacker.example"}}, "", 403},
        {"GET", "/", {{"Host", "[::1]:" + std::to_string(port)}}, "", 200},
        {"GET", "/", {{"Host", "127.0.0.2:" + std::to_string(port)}}, "", 200},
        {"GET", "/", {{"Host", "LocalHost:" + std::to_string(port)}}, "", 200},
    };
    for (const Bad& bad : requests) {
        SCOPED_TRACE(std::string(bad.method) + " " + bad.path.substr(0, 60));
        const std::string method = bad.method;
        auto answer = method == "POST"     ? post(bad.path, bad.headers, bad.body)
                      : method == "PUT"    ? client().Put(bad.path.c_str(), bad.headers, bad.body, "text/plain")
                      : method == "DELETE" ? client().Delete(bad.path.c_str(), bad.headers)
                                           : get(bad.path, bad.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, bad.status) << answer->body;
        if (bad.status >= 400 && bad.status != 413 && bad.status != 414) {
            const Json error = json_of(answer->body);
            EXPECT_TRUE(error.is_object() && error.size() == 1 && error.value("error", "") != "") << answer->body;
        }
        EXPECT_EQ(answer->get_header_value("Allow"), bad.allow);
        EXPECT_EQ(answer->body.find("root:"), std::string::npos);
    }
    EXPECT_EQ(simulation.key_events().size(), 1u) << "only the click from the panel's own origin";
}

TEST(PanelServerStop, EndsRunningAndRefusesAWindowThePanelLacks) {
    InstalledSoundLibrary sound;
    sim::State simulation;
    Panel panel(panel::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    panel::PanelPictures pictures(panel);
    EXPECT_THROW(PanelServer(panel, pictures, {"127.0.0.1", 0, 5, 0.01}), std::invalid_argument);

    // Stopped before, while and after it listens: run() returns each time.
    for (int delay_ms : {0, 1, 50}) {
        SCOPED_TRACE(delay_ms);
        PanelServer server(panel, pictures, {"127.0.0.1", 0, std::nullopt, 0.01});
        int port = server.bind();
        std::thread running([&] { server.run(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        server.stop();
        running.join();
        httplib::Client after("127.0.0.1", port);
        after.set_connection_timeout(1);
        EXPECT_FALSE(after.Get("/")) << "nothing listens any more";
    }
    EXPECT_THROW(PanelServer(panel, pictures, {"203.0.113.7", 0, std::nullopt, 0.01}).bind(), std::runtime_error);
}

// A raw connection to the server, for requests no polite client sends.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        // Both directions give up after 10 seconds, so a server that neither reads nor answers
        // makes a test fail instead of hanging it.
        timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A constructor cannot use ASSERT, so the outcome is kept for the caller, who has to check
        // connected() before sending.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(fd_); }
    // The object owns its descriptor. A copy would close the same number twice, and by then it
    // might belong to another connection.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // False once the server no longer takes what is sent.
    bool send_text(const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            // send() may take only part of the text, hence the loop. Without MSG_NOSIGNAL, writing
            // to a connection the server has closed would raise SIGPIPE and kill the test process
            // instead of returning an error.
            ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // What the server sends until it closes the connection (or the timeout).
    std::string answer() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;) out.append(buffer, static_cast<size_t>(n));
        return out;
    }
    // Whether the server has closed the connection (reading returns at once).
    bool closed_by_server() {
        char byte;
        // Zero means the server closed its side in order. With nothing to read, recv() gives -1 at
        // once and the connection counts as open. A waiting byte is taken and also counts as open,
        // so the close shows only after any answer has been read.
        return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

// A chunked body counts against the body's limit as a plain one does, and
// headers without end are cut off at the header limit: each is answered and
// the connection closed, and the server serves on.
TEST_F(PanelServing, BoundsChunkedBodiesAndHeaders) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    {
        RawConnection chunked(port);
        ASSERT_TRUE(chunked.connected());
        std::string request = "POST /api/click?x=231&y=70 HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n";
        // Chunk sizes are hexadecimal: 200 is 512 bytes, and eight of them make 4096, the size of
        // the plain body refused with 413 in the test above. No Content-Length announces the
        // total, so the server has to count as it reads.
        for (int i = 0; i < 8; ++i) request += "200\r\n" + std::string(512, 'x') + "\r\n";
        chunked.send_text(request + "0\r\n\r\n");
        EXPECT_TRUE(chunked.answer().starts_with("HTTP/1.1 413 ")) << "a chunked body of 4096 bytes";
    }
    {
        RawConnection headers(port);
        ASSERT_TRUE(headers.connected());
        // The blank line that would end the headers is never sent, so the server can only go on
        // reading or cut the connection.
        bool taken = headers.send_text("GET / HTTP/1.1\r\n" + host);
        const std::string lines = [] {
            std::string text;
            for (int i = 0; i < 4096; ++i) text += "X-" + std::to_string(i) + ": y\r\n";
            return text;
        }();
        size_t sent = 0;
        // The 256 MiB cap ends the loop for a server that would read for ever; taken is then still
        // true and the test fails. Sending goes on in blocks because the first writes after a
        // close can still succeed.
        while (taken && sent < (size_t{256} << 20)) {
            taken = headers.send_text(lines);
            sent += lines.size();
        }
        EXPECT_FALSE(taken) << "the server stopped reading headers (" << sent << " bytes sent)";
    }
    // The chunked request aimed at the click area, so a server that acted before it had checked
    // the body would have left an event here.
    EXPECT_EQ(simulation.key_events().size(), 0u);
    auto picture = get("/api/panel.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
}

// Fifty connections that send their requests a byte at a time hold no
// worker: the picture still comes at once; and a request that takes longer
// than the server grants is cut off.
TEST_F(PanelServing, SlowRequestsNeitherBlockOthersNorLastForever) {
    // RawConnection can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send_text("G");
    }
    auto started = std::chrono::steady_clock::now();
    // client() would wait up to 10 seconds for an answer; this one allows a single second, so a
    // picture held up by the slow connections counts as a failure.
    httplib::Client quick("127.0.0.1", port);
    quick.set_connection_timeout(1);
    quick.set_read_timeout(1);
    auto picture = quick.Get("/api/panel.png");
    ASSERT_TRUE(picture) << "no picture within a second beside 50 slow connections";
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(png_size(picture->body), (std::pair<uint32_t, uint32_t>{471, 300}));

    // One byte every 250 ms, never finishing: cut off after the time a
    // request may take.
    const std::string request = "ET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 'z');
    bool cut = false;
    // The text is 240 bytes, so the loop can last about 60 seconds. As a byte arrives every 250
    // ms, a limit on idle time alone would not fire; only a limit on the whole request cuts these
    // off. The last header has no line end, so the request is incomplete even after the final
    // byte.
    for (size_t i = 0; i < request.size() && !cut; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        for (auto& connection : slow) connection->send_text(request.substr(i, 1));
        cut = slow.front()->closed_by_server();
    }
    EXPECT_TRUE(cut);
    // The time counts from before the picture was fetched, with three seconds allowed beyond the
    // server's own limit for the sending steps and a busy machine.
    EXPECT_LE(std::chrono::steady_clock::now() - started, PanelServer::REQUEST_TIME + std::chrono::seconds(3));
}

// Window titles are UTF-8 in the page's JSON as in the panel.cfg, a control
// character escaped; a title in Latin-1 (a panel.cfg of another code page)
// comes as the same characters in UTF-8.
TEST(PanelServerTitles, KeepUtf8) {
    install_sound_library();
    sim::State simulation;
    Panel panel(panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/tests/fixtures/panels/titles.cfg"),
                simulation, {{GAUGE_MODULE_DIR}, ".so"});
    panel::PanelPictures pictures(panel);
    PanelServer server(panel, pictures, {"127.0.0.1", 0, std::nullopt, 0.01});
    int port = server.bind();
    std::thread running([&] { server.run(); });
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10);
    auto info = client.Get("/api/info");
    server.stop();
    running.join();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200) << info->body;
    EXPECT_NE(info->body.find("R\xC3\xA9glages \xE2\x80\x94 moteurs\\u001b[2J"), std::string::npos) << info->body;
    EXPECT_EQ(info->body.find('\x1b'), std::string::npos) << "a control character as it is";
    EXPECT_EQ(json_of(info->body).value("windows", Json()),
              json_of("[{\"number\": 0, \"title\": \"R\xC3\xA9glages \xE2\x80\x94 moteurs\\u001b[2J\"}, "
                      "{\"number\": 1, \"title\": \"Pr\xC3\xA9" "f\xC3\xA9rences \xC2\xB0" "C\"}]"));
    remove_sound_library();
}

// The live picture over a WebSocket: the whole picture first, then only the
// tiles of what changed, a click's lamp among them, each message once the
// last is drawn; a page of another origin gets none.
class LiveClient {
public:
    LiveClient(int port, const std::string& target, const std::string& origin = "") : ws_(io_) {
        namespace beast = boost::beast;
        auto endpoints = boost::asio::ip::tcp::resolver(io_).resolve("127.0.0.1", std::to_string(port));
        beast::get_lowest_layer(ws_).connect(endpoints);
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
        // The Origin header has to be set before the handshake, because it travels in the upgrade
        // request. Without an origin none is sent. A refused handshake throws from this
        // constructor, which the tests rely on.
        if (!origin.empty())
            ws_.set_option(beast::websocket::stream_base::decorator(
                [origin](beast::websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
        ws_.handshake("127.0.0.1:" + std::to_string(port), target);
    }

    struct Message {
        bool whole;
        uint32_t width, height, frame;
        std::vector<::Box> tiles;
        std::string status;
    };

    Message next() {
        boost::beast::flat_buffer buffer;
        boost::beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
        ws_.read(buffer);
        std::string data = boost::beast::buffers_to_string(buffer.data());
        auto u16 = [&](size_t at) { return uint32_t(uint8_t(data.at(at))) | uint32_t(uint8_t(data.at(at + 1))) << 8; };
        auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
        EXPECT_EQ(data.at(0), panel::LIVE_MESSAGE_VERSION);
        Message m{(data.at(1) & panel::LIVE_WHOLE) != 0, u16(2), u16(4), u32(6), {}, data.substr(14, u16(12))};
        size_t at = 14 + m.status.size();
        uint32_t packed_width = 0, packed_height = 0;
        for (uint32_t i = 0, tiles = u16(10); i < tiles; ++i, at += 12) {
            m.tiles.push_back({int32_t(u16(at)), int32_t(u16(at + 2)), int32_t(u16(at + 4)), int32_t(u16(at + 6))});
            packed_width = std::max(packed_width, u16(at + 8) + u16(at + 4));
            packed_height = std::max(packed_height, u16(at + 10) + u16(at + 6));
        }
        // One picture holds the tiles, packed.
        if (!m.tiles.empty())
            EXPECT_EQ(png_size(data.substr(at + 4)), (std::pair<uint32_t, uint32_t>(packed_width, packed_height)));
        EXPECT_EQ(at + 4 + u32(at), data.size());
        ws_.write(boost::asio::buffer(std::string("drawn")));
        return m;
    }

private:
    // The stream is built on this context, so the context has to be declared first and destroyed
    // last.
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
};

TEST_F(PanelServing, PushesTheWholePictureThenWhatChanged) {
    LiveClient live(port, "/api/live");
    LiveClient::Message first = live.next();
    EXPECT_TRUE(first.whole);
    EXPECT_EQ(first.width, 471u);
    EXPECT_EQ(first.height, 300u);
    int64_t covered = 0;
    for (const ::Box& tile : first.tiles) covered += int64_t{tile.width} * tile.height;
    EXPECT_EQ(covered, 471 * 300);

    LiveClient window(port, "/api/live?window=1&night=1");
    EXPECT_EQ(window.next().width, 300u);

    ASSERT_TRUE(post("/api/click?x=231&y=70"));
    // The lamp at panel (351, 40) to (390, 59) lights in a later message, in
    // tiles of what changed only.
    bool lamp = false;
    for (int i = 0; i < 20 && !lamp; ++i) {
        LiveClient::Message m = live.next();
        EXPECT_FALSE(m.whole);
        EXPECT_GT(m.frame, first.frame);
        for (const ::Box& tile : m.tiles) {
            EXPECT_LT(int64_t{tile.width} * tile.height, 471 * 300 / 2);
            lamp = lamp || panel::contains(tile, 370, 50);
        }
    }
    EXPECT_TRUE(lamp);

    EXPECT_THROW(LiveClient(port, "/api/live", "http://elsewhere.example"), boost::system::system_error);
    EXPECT_THROW(LiveClient(port, "/api/live?window=7"), boost::system::system_error);
}

// A click is seen at once, not at the next tick: with frames four seconds
// apart, the lamp it lights is pushed about two seconds after the frame
// before (half a period), well before the next tick.
TEST(PanelServerClicks, AreShownWithoutWaitingForTheNextFrame) {
    install_sound_library();
    sim::State simulation;
    Panel panel(panel::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    panel::PanelPictures pictures(panel);
    PanelServer server(panel, pictures, {"127.0.0.1", 0, std::nullopt, 4.0});
    const int port = server.bind();
    std::thread running([&] { server.run(); });
    {
        LiveClient live(port, "/api/live");
        live.next(); // the frame just drawn
        const auto clicked = std::chrono::steady_clock::now();
        httplib::Client c("127.0.0.1", port);
        ASSERT_TRUE(c.Post("/api/click?x=231&y=70", "", "text/plain"));
        bool lamp = false;
        while (!lamp)
            for (const ::Box& tile : live.next().tiles) lamp = lamp || panel::contains(tile, 370, 50);
        EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(3400));
    }
    server.stop();
    running.join();
    remove_sound_library();
}

// A replay's clock and controls through /api/replay: the state as the
// serving program gives it, each control passed on once, under the panel's
// lock; what the program refuses is a 400 with its reason, a page of another
// origin a 403, and a panel without a replay has no such page.
TEST(PanelServerReplay, PassesTheControlsOnAndAnswersWithTheState) {
    install_sound_library();
    sim::State simulation;
    Panel panel(panel::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    panel::PanelPictures pictures(panel);
    std::vector<std::string> controls;
    panel::ServerOptions options{"127.0.0.1", 0, std::nullopt, 0.01};
    options.replay_state = [&] { return "{\"controls\": " + std::to_string(controls.size()) + "}"; };
    options.replay_control = [&](const std::string& action, const std::string& value) {
        if (action == "speed" && value != "4") throw std::invalid_argument("speed wants 1, 2, 4, 8 or 16, not '" + value + "'");
        controls.push_back(action + " " + value);
    };
    PanelServer server(panel, pictures, options);
    const int port = server.bind();
    std::thread running([&] { server.run(); });
    httplib::Client c("127.0.0.1", port);
    struct Ask {
        const char* method;
        std::string path;
        httplib::Headers headers;
        int status;
        std::string body;
    } asks[] = {
        {"GET",  "/api/replay",          {}, 200, R"({"controls": 0})"},
        {"GET",  "/api/replay?pause",    {}, 200, R"({"controls": 0})"}, // a GET changes nothing
        {"POST", "/api/replay?pause",    {}, 200, R"({"controls": 1})"},
        {"POST", "/api/replay?speed=4",  {}, 200, R"({"controls": 2})"},
        {"POST", "/api/replay?speed=3",  {}, 400, R"({"error": "speed wants 1, 2, 4, 8 or 16, not '3'"})"},
        {"POST", "/api/replay?seek=10&play", {}, 400,
         R"({"error": "a replay takes one of play, pause, speed=N or seek=SECONDS"})"},
        {"POST", "/api/replay",          {}, 400, R"({"error": "a replay takes one of play, pause, speed=N or seek=SECONDS"})"},
        {"POST", "/api/replay?play",     {{"Origin", "http://elsewhere.example"}}, 403, ""},
        {"POST", "/api/replay?seek=12%2E5", {{"Origin", "http://127.0.0.1:" + std::to_string(port)}}, 200, R"({"controls": 3})"},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(std::string(ask.method) + " " + ask.path);
        auto answer = std::string(ask.method) == "POST" ? c.Post(ask.path.c_str(), ask.headers, "", "text/plain")
                                                        : c.Get(ask.path.c_str(), ask.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, ask.status) << answer->body;
        if (!ask.body.empty()) {
            EXPECT_EQ(json_of(answer->body), json_of(ask.body));
        }
    }
    EXPECT_EQ(controls, (std::vector<std::string>{"pause ", "speed 4", "seek 12.5"}));
    server.stop();
    running.join();

    panel::PanelPictures without_pictures(panel);
    PanelServer without(panel, without_pictures, {"127.0.0.1", 0, std::nullopt, 0.01});
    const int other = without.bind();
    std::thread serving([&] { without.run(); });
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        httplib::Client d("127.0.0.1", other);
        auto answer = std::string(method) == "GET" ? d.Get("/api/replay") : d.Post("/api/replay?pause", "", "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(json_of(answer->body), json_of(R"({"error": "the panel flies no replay"})"));
    }
    without.stop();
    serving.join();
    remove_sound_library();
}

// Arrays of plain numbers can be compared and printed by EXPECT_EQ, so a failure shows the
// rectangles as x, y, width and height.
std::vector<std::array<int32_t, 4>> rectangles(const std::vector<::Box>& boxes) {
    std::vector<std::array<int32_t, 4>> out;
    for (const ::Box& b : boxes) out.push_back({b.x, b.y, b.width, b.height});
    return out;
}

// The status line the serving program fills comes with the live picture,
// asked after each frame; a change of it alone is a message.
TEST(PanelServerStatus, ComesWithTheLivePicture) {
    install_sound_library();
    sim::State simulation;
    Panel panel(panel::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    panel::PanelPictures pictures(panel);
    std::atomic<int> asked{0};
    panel::ServerOptions options{"127.0.0.1", 0, std::nullopt, 0.01};
    options.status = [&] { return ++asked < 30 ? "data stale: 3 s" : "data stale: 4 s \xE2\x80\x94 reconnecting"; };
    PanelServer server(panel, pictures, options);
    int port = server.bind();
    std::thread running([&] { server.run(); });
    {
        LiveClient live(port, "/api/live");
        LiveClient::Message m = live.next();
        EXPECT_TRUE(m.status.starts_with("data stale: ")) << m.status;
        while (m.status == "data stale: 3 s") m = live.next();
        EXPECT_EQ(m.status, "data stale: 4 s \xE2\x80\x94 reconnecting");
        EXPECT_TRUE(m.tiles.empty()) << "the picture did not change";
    }
    server.stop();
    running.join();
    remove_sound_library();
}

// What changed since a frame: the cells that differ, merged into rectangles,
// cut at the picture's edges; all of it for a page that has nothing or a
// picture of another size.
TEST(LivePicture, SendsTheCellsChangedSinceTheFrameAPageHas) {
    using Box = std::array<int32_t, 4>;
    panel::LiveStream stream;
    const int32_t width = 70, height = 40; // 5 x 3 cells, the last ones cut
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF102030);
    auto first = stream.publish(pixels, width, height, "");
    EXPECT_EQ(rectangles(panel::changed_since(*first, 0)), (std::vector<Box>{{0, 0, 70, 40}}));
    EXPECT_EQ(stream.publish(pixels, width, height, ""), first) << "nothing changed: no frame";

    pixels[size_t(20) * width + 17] = 0xFFFFFFFF; // cell (1, 1)
    pixels[size_t(39) * width + 69] = 0xFFFFFFFF; // cell (4, 2), cut to 6 x 8
    auto second = stream.publish(pixels, width, height, "");
    EXPECT_EQ(second->number, 2u);
    EXPECT_EQ(rectangles(panel::changed_since(*second, 1)), (std::vector<Box>{{16, 16, 16, 16}, {64, 32, 6, 8}}));

    pixels[size_t(36) * width + 18] = 0xFF000000; // cell (1, 2): with (1, 1) one tile since frame 1
    auto third = stream.publish(pixels, width, height, "stale");
    EXPECT_EQ(rectangles(panel::changed_since(*third, 2)), (std::vector<Box>{{16, 32, 16, 8}}));
    EXPECT_EQ(rectangles(panel::changed_since(*third, 1)), (std::vector<Box>{{16, 16, 16, 24}, {64, 32, 6, 8}}));
    EXPECT_EQ(stream.publish(pixels, width, height, "").get()->number, 4u) << "the status changed";

    auto resized = stream.publish(std::vector<uint32_t>(size_t(20) * 20, 0xFF000000), 20, 20, "");
    EXPECT_EQ(rectangles(panel::changed_since(*resized, 4)), (std::vector<Box>{{0, 0, 20, 20}}));
    EXPECT_THROW(stream.publish(std::vector<uint32_t>(10), 5, 5, ""), std::invalid_argument);
}

// Areas the renderer says it painted again are all that is compared: a
// change outside them is not seen (the caller vouches for it), one inside is.
TEST(LivePicture, ComparesOnlyWhereThePictureWasPaintedAgain) {
    using Box = std::array<int32_t, 4>;
    panel::LiveStream stream;
    std::vector<uint32_t> pixels(size_t(64) * 64, 0xFF102030);
    stream.publish(pixels, 64, 64, "");
    pixels[size_t(5) * 64 + 5] = 0xFFFFFFFF;     // cell (0, 0), outside the areas
    pixels[size_t(40) * 64 + 50] = 0xFFFFFFFF;   // cell (3, 2), inside
    const std::vector<::Box> repainted{{40, 30, 20, 20}, {-10, 60, 5, 5}};
    auto frame = stream.publish(pixels, 64, 64, "", &repainted);
    EXPECT_EQ(rectangles(panel::changed_since(*frame, 1)), (std::vector<Box>{{48, 32, 16, 16}}));
    const std::vector<::Box> nothing;
    EXPECT_EQ(stream.publish(pixels, 64, 64, "", &nothing), frame) << "nothing repainted: no frame";
}

// A page whose frame is still kept gets the differences from its frame, which
// added to it give the new picture and are zero where nothing changed; a
// page further behind gets the tiles' pixels.
std::vector<uint32_t> decoded_png(const std::string& png, int32_t& width, int32_t& height) {
    struct Reading {
        const std::string& bytes;
        size_t at = 0;
    } reading{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reading*>(closure);
            if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes.data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reading);
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)],
                    cairo_image_surface_get_data(surface) + size_t(y) * size_t(cairo_image_surface_get_stride(surface)),
                    size_t(width) * 4);
    cairo_surface_destroy(surface);
    return pixels;
}

// Differences of any shape come back from the PNG as they went in (their
// alpha is not sent): a pixel, a long row, a tall column, the packed width
// with rows of every kind of run.
TEST(LivePicture, DifferencesDecodeAsTheyWere) {
    struct Size {
        int32_t width, height;
    } sizes[] = {{1, 1}, {4000, 1}, {3, 1000}, {panel::PACKED_WIDTH, 137}};
    uint32_t seed = 12345;
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::vector<uint32_t> differences(size_t(size.width) * size_t(size.height));
        for (size_t i = 0; i < differences.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly zero, in runs; now and then any value, alpha too.
            differences[i] = (i / 7) % 5 == 0 ? seed : (i % 97 == 0 ? seed >> 8 : 0u);
        }
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> decoded =
            decoded_png(standin::differences_png_bytes(differences.data(), size.width, size.height), width, height);
        ASSERT_EQ(width, size.width);
        ASSERT_EQ(height, size.height);
        size_t wrong = 0;
        for (size_t i = 0; i < differences.size(); ++i) wrong += (decoded[i] & 0xFFFFFF) != (differences[i] & 0xFFFFFF);
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(LivePicture, SendsDifferencesFromTheFrameAPageHas) {
    panel::LiveStream stream;
    const int32_t width = 40, height = 20;
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF102030);
    stream.publish(pixels, width, height, "");
    std::vector<std::vector<uint32_t>> published{pixels};
    for (uint32_t frame = 2; frame <= 2 + panel::LiveStream::KEPT; ++frame) {
        pixels[size_t(frame) * width + 3] = 0xFF00F000 + frame;  // cell (0, 0): a channel up, one down
        pixels[size_t(frame + 1) * width + 4] = 0xFF0F3050 - frame;
        stream.publish(pixels, width, height, "");
        published.push_back(pixels);
    }
    const auto latest = stream.latest();
    ASSERT_EQ(latest->number, 2 + panel::LiveStream::KEPT);
    auto tile_of = [&](uint64_t has, bool differences) {
        const std::string message = panel::live_message(*latest, has);
        EXPECT_EQ((message.at(1) & panel::LIVE_DIFFERENCES) != 0, differences);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> tile = decoded_png(message.substr(14 + 12 + 4), w, h);
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        return tile;
    };
    for (uint64_t has = latest->number - panel::LiveStream::KEPT; has < latest->number; ++has) {
        SCOPED_TRACE(has);
        const std::vector<uint32_t>& page = published[has - 1];
        const std::vector<uint32_t> differences = tile_of(has, true);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const uint32_t was = page[size_t(y) * width + x], now = pixels[size_t(y) * width + x];
                const uint32_t difference = differences[size_t(y) * 16 + x] & 0xFFFFFF;
                uint32_t added = 0xFF000000;
                for (int shift = 0; shift < 24; shift += 8)
                    added |= (((was >> shift) + (difference >> shift)) & 0xFF) << shift;
                EXPECT_EQ(added, now) << x << ", " << y;
                if (was == now) EXPECT_EQ(difference, 0u) << x << ", " << y;
            }
    }
    const std::vector<uint32_t> whole = tile_of(1, false); // no longer kept
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(whole[size_t(y) * 16 + x], pixels[size_t(y) * width + x]);
}

// HEAD answers as GET without the body; a transfer coding that does not end
// in chunked is refused and its body never read as a request of its own; the
// live picture's upgrade keeps to the target's limit; the picture goes only
// to the panel's own pages, a few a second to a client.
TEST_F(PanelServing, RefusesWhatCouldHideARequestOrCostTooMuch) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    {
        RawConnection head(port);
        ASSERT_TRUE(head.send_text("HEAD / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"));
        const std::string answer = head.answer();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
        const size_t end = answer.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(answer.size(), end + 4) << "no body";
        EXPECT_NE(answer.find("Content-Length: " + std::to_string(get("/")->body.size())), std::string::npos) << answer;
    }
    {
        RawConnection smuggled(port);
        const std::string hidden = "POST /api/click?x=231&y=70 HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n";
        ASSERT_TRUE(smuggled.send_text("POST /api/events HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n"
                                       "Content-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden));
        const std::string answer = smuggled.answer();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
        EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << "the body answered as a request";
        EXPECT_TRUE(simulation.key_events().empty()) << "the hidden click ran";
    }
    {
        RawConnection upgrade(port);
        ASSERT_TRUE(upgrade.send_text("GET /api/live?t=" + std::string(5000, 'a') + " HTTP/1.1\r\n" + host +
                                      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"));
        EXPECT_TRUE(upgrade.answer().starts_with("HTTP/1.1 414"));
    }
    struct Site {
        const char* header;
        std::string value;
        int status;
    } sites[] = {{"Sec-Fetch-Site", "cross-site", 403}, {"Sec-Fetch-Site", "same-site", 403},
                 {"Sec-Fetch-Site", "same-origin", 200}, {"Sec-Fetch-Site", "none", 200},
                 {"Origin", "http://elsewhere.example", 403}, {"Origin", "http://127.0.0.1:" + std::to_string(port), 200}};
    for (const Site& site : sites) {
        SCOPED_TRACE(std::string(site.header) + ": " + site.value);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        auto answer = get("/api/panel.png", {{site.header, site.value}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, site.status);
    }
    int refused = 0;
    for (int i = 0; i < 3 * PanelServer::MAX_PICTURES_PER_SECOND; ++i) {
        auto answer = get("/api/panel.png");
        ASSERT_TRUE(answer);
        refused += answer->status == 429;
    }
    EXPECT_GE(refused, PanelServer::MAX_PICTURES_PER_SECOND - 2) << "pictures a client may not have";
}

// A client that opens page after page: past its share, its quietest page
// gives way, and the newest is served.
TEST_F(PanelServing, APagePastItsClientsShareTakesTheQuietestPlace) {
    std::vector<std::unique_ptr<LiveClient>> pages;
    for (int i = 0; i < PanelServer::MAX_PAGES_PER_CLIENT; ++i) {
        pages.push_back(std::make_unique<LiveClient>(port, "/api/live"));
        pages.back()->next();
    }
    LiveClient newest(port, "/api/live");
    EXPECT_TRUE(newest.next().whole);
    // A click lights the lamp: pushed to every page still open.
    ASSERT_TRUE(post("/api/click?x=231&y=70"));
    EXPECT_NO_THROW(newest.next());
    EXPECT_NO_THROW(pages.back()->next());
    EXPECT_THROW(pages.front()->next(), boost::system::system_error) << "the first page, quiet longest, was closed";
}

// Listening on every address of the machine, the server lets in only a
// request that shows the pairing key, in its target or as the cookie the
// page gets from it, and answers only to the machine's own names.
TEST(PanelServerOnTheNetwork, LetsInOnlyARequestWithThePairingKey) {
    InstalledSoundLibrary sound;
    sim::State simulation;
    Panel panel(panel::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    panel::PanelPictures pictures(panel);
    PanelServer server(panel, pictures, {"0.0.0.0", 0, std::nullopt, 0.01});
    const int port = server.bind();
    EXPECT_FALSE(server.listens_on_loopback());
    const std::string key = server.key();
    ASSERT_EQ(key.size(), 22u) << "128 bits in URL-safe base 64";
    std::thread running([&] { server.run(); });
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const std::string wrong = key.substr(0, 21) + (key.back() == 'A' ? "B" : "A");
    struct Ask {
        const char* what;
        std::string target;
        httplib::Headers headers;
        int status;
        const char* location; // where a 303 sends the page
    } asks[] = {
        {"the page without the key", "/", {}, 403, nullptr},
        {"the page's data without the key", "/api/info", {}, 403, nullptr},
        {"a click without the key", "/api/events", {}, 403, nullptr},
        {"a wrong key", "/api/info?key=" + wrong, {}, 403, nullptr},
        {"a key cut short", "/api/info?key=" + key.substr(0, 10), {}, 403, nullptr},
        {"a wrong cookie", "/api/info", {{"Cookie", "panel_key=" + wrong}}, 403, nullptr},
        {"the key", "/api/info?key=" + key, {}, 200, nullptr},
        {"the cookie", "/api/info", {{"Cookie", "panel_key=" + key}}, 200, nullptr},
        {"the cookie among others", "/api/info", {{"Cookie", "theme=dark; panel_key=" + key + "; x=1"}}, 200, nullptr},
        {"the page with the key: its address without it", "/?view=Test&key=" + key + "&night=1", {}, 303,
         "/?view=Test&night=1"},
        {"the key, to another site's name", "/api/info?key=" + key, {{"Host", "panel.attacker.example"}}, 403, nullptr},
    };
    httplib::Client client("127.0.0.1", port);
    client.set_follow_location(false);
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.what);
        auto answer = client.Get(ask.target.c_str(), ask.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, ask.status) << answer->body;
        if (ask.status == 403) {
            EXPECT_NE(answer->body.find("error"), std::string::npos);
        }
        if (ask.location) {
            EXPECT_EQ(answer->get_header_value("Location"), ask.location);
        }
        if (ask.target.find("key=" + key) != std::string::npos && ask.status != 403) {
            EXPECT_EQ(answer->get_header_value("Set-Cookie"), "panel_key=" + key + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict");
        }
    }
    EXPECT_THROW(LiveClient(port, "/api/live"), boost::system::system_error) << "the live picture without the key";
    EXPECT_NO_THROW(LiveClient(port, "/api/live?key=" + key).next());
    server.stop();
    running.join();
}

// A target as the routes read it: the path and each parameter's first value,
// %XX decoded, and the target as it came less every key= parameter, however
// its name is written (the address a page is sent on to).
TEST(RequestTarget, ReadsThePathAndParametersAndLeavesOutTheKey) {
    struct Case {
        const char* target;
        std::string path;
        std::map<std::string, std::string> params;
        std::string without_key;
    } cases[] = {
        {"/", "/", {}, "/"},
        {"/api/info?view=Test&night=1", "/api/info", {{"night", "1"}, {"view", "Test"}}, "/api/info?view=Test&night=1"},
        {"/?key=abc", "/", {{"key", "abc"}}, "/"},
        {"/?view=A%20B&key=abc&night=1", "/", {{"key", "abc"}, {"night", "1"}, {"view", "A B"}}, "/?view=A%20B&night=1"},
        {"/?k%65y=abc&x=1", "/", {{"key", "abc"}, {"x", "1"}}, "/?x=1"},
        {"/?x=1&x=2&key=a&key=b", "/", {{"key", "a"}, {"x", "1"}}, "/?x=1&x=2"},
        {"/api/replay?play", "/api/replay", {{"play", ""}}, "/api/replay?play"},
        {"/%2e%2e/%2fetc?bad=%zz%4", "/..//etc", {{"bad", "%zz%4"}}, "/%2e%2e/%2fetc?bad=%zz%4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const panel::Target target(c.target);
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.params, c.params);
        EXPECT_EQ(target.without_key, c.without_key);
    }
    const panel::Target numbers("/?x=12&y=-7&far=1000001&word=1x&empty=&plus=%2B1&dot=1.5");
    EXPECT_EQ(numbers.number("x", -10, 20), 12);
    EXPECT_EQ(numbers.number("y", -10, 20), -7);
    EXPECT_EQ(numbers.number("absent", 0, 1), std::nullopt);
    EXPECT_THROW(numbers.number("x", 0, 11), panel::BadRequest);
    EXPECT_EQ(numbers.point("x", "y").x, 12);
    for (const char* bad : {"far", "word", "empty", "plus", "dot", "absent"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(numbers.point("x", bad), panel::BadRequest);
    }
}

TEST(PairingKey, IsNewEachTimeAndComparedWhole) {
    const std::string a = panel::new_pairing_key(), b = panel::new_pairing_key();
    EXPECT_NE(a, b);
    for (const std::string& key : {a, b}) {
        EXPECT_EQ(key.size(), 22u);
        EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
    }
    EXPECT_TRUE(panel::same_key(a, a));
    EXPECT_FALSE(panel::same_key(a.substr(0, 21), a));
    EXPECT_FALSE(panel::same_key("", ""));
    EXPECT_FALSE(panel::same_key(a + "x", a));
    struct Cookie {
        const char* header;
        const char* value;
    } cookies[] = {{"panel_key=abc", "abc"}, {"a=1; panel_key=abc", "abc"}, {"a=1;panel_key=abc ; b=2", "abc"},
                   {"xpanel_key=abc", ""},   {"panel_key", ""},             {"", ""},
                   {"panel_key=; b=2", ""}};
    for (const Cookie& c : cookies) EXPECT_EQ(panel::cookie_value(c.header, "panel_key"), c.value) << c.header;
}

// The address as a QR code: square, every line as wide, light all round.
TEST(PairingKey, AddressDrawnAsAQrCode) {
    for (bool ansi : {false, true}) {
        SCOPED_TRACE(ansi);
        const std::string code = panel::qr_code("http://192.168.1.20:8470/?key=" + panel::new_pairing_key(), ansi);
        std::vector<std::string> lines; // the characters of each line, colours left out
        for (size_t at = 0, end; (end = code.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = code.substr(at, end - at), characters;
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\x1b') {
                    i = line.find('m', i);
                    continue;
                }
                characters += line[i];
            }
            lines.push_back(characters);
        }
        auto width = [](const std::string& line) { // in characters
            return std::count_if(line.begin(), line.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; });
        };
        ASSERT_FALSE(lines.empty());
        const auto side = width(lines.front());
        EXPECT_GE(side, 25) << "21 modules at the least, and the light around them";
        EXPECT_EQ(lines.size(), size_t(side + 1) / 2) << "two rows of modules a line";
        for (const std::string& line : lines) EXPECT_EQ(width(line), side);
        // The light border: blocks drawn where the ground is dark, blanks on a light one.
        const std::string light = ansi ? " " : "\u2588";
        std::string border;
        for (int i = 0; i < side; ++i) border += light;
        EXPECT_EQ(lines.front(), border);
        if (ansi) {
            EXPECT_TRUE(code.starts_with("\x1b[30;107m"));
        }
    }
}

// Every page that asks for the same message gets the one encoding, however
// many ask at once (eight threads, released together, on fresh frames), and
// a page that has another frame gets its own.
TEST(LivePicture, EncodesEachMessageOnceForEveryPage) {
    panel::LiveStream stream;
    const int32_t width = 300, height = 200;
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF102030);
    stream.publish(pixels, width, height, "");
    for (uint32_t round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (int32_t y = 0; y < height; y += 3) pixels[size_t(y) * width + (y * 7 + round * 13) % width] += 0x010203;
        const auto frame = stream.publish(pixels, width, height, "");
        std::atomic<int> ready{0};
        std::vector<std::shared_ptr<const std::string>> got(8);
        std::vector<std::thread> pages;
        for (size_t page = 0; page < got.size(); ++page)
            pages.emplace_back([&, page] {
                ++ready;
                while (ready < int(got.size())) std::this_thread::yield();
                got[page] = frame->message_since(frame->number - 1);
            });
        for (std::thread& page : pages) page.join();
        for (const auto& message : got) EXPECT_EQ(message, got[0]);
        EXPECT_EQ(*got[0], panel::live_message(*frame, frame->number - 1));
        EXPECT_NE(frame->message_since(0), got[0]) << "a page that has nothing gets the whole picture";
    }
}

} // namespace
