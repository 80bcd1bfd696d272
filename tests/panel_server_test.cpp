// The panel's web server on the loopback address: the page, the live picture,
// mouse events and tooltips in panel pixels, bad requests refused with a
// clear status (no path reaches a file), and a clean stop.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "panel/server.h"
#include "tests/support/sound_library.h"
#include "tests/support/test_paths.h"

namespace {

using standin::Panel;
using standin::PanelServer;

// The test panel (tests/fixtures/panels/test_panel.cfg): the engines' window
// (171 x 169) and the test gauge's (300 x 300, the gauge at (40, 30) twice its
// size) side by side: 471 x 300 panel pixels. The test gauge's click area lies
// at panel (231, 70) to (290, 149), its drag area at (351, 70) to (390, 269).
class PanelServing : public WithSoundLibrary {
protected:
    void SetUp() override {
        port = server.bind();
        running = std::thread([this] { server.run(); });
    }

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
    httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }

    sim::State simulation;
    Panel panel{standin::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"}};
    standin::PanelPictures pictures{panel};
    PanelServer server{panel, pictures, {"127.0.0.1", 0, std::nullopt, 0.01, R"({"text": "what a replay derived"})"}};
    int port = 0;
    std::thread running;
};

// A PNG's size from its header chunk.
std::pair<uint32_t, uint32_t> png_size(const std::string& png) {
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    return png.size() > 24 && png.starts_with("\x89PNG\r\n\x1a\n") ? std::pair{word(16), word(20)} : std::pair{0u, 0u};
}

TEST_F(PanelServing, ServesThePageAndTheLivePicture) {
    auto page = get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<img id=\"panel\""), std::string::npos);

    auto info = get("/api/info");
    ASSERT_TRUE(info);
    EXPECT_NE(info->body.find("\"width\": 471, \"height\": 300, \"window\": null"), std::string::npos) << info->body;
    EXPECT_NE(info->body.find("{\"number\": 1, \"title\": \"Test\"}"), std::string::npos) << info->body;
    EXPECT_NE(info->body.find("\"replay\": {\"text\": \"what a replay derived\"}}"), std::string::npos) << info->body;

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
        ASSERT_TRUE(types.count(entry.path().extension().string()));
        EXPECT_EQ(served->get_header_value("Content-Type"), types.at(entry.path().extension().string()));
        ++files;
    }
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
        EXPECT_EQ(answer->body, ask.answer);
    }
    EXPECT_EQ(simulation.key_events(), (std::vector<sim::KeyEvent>{{0x11, 0}, {0x11, 0}, {0x12, 0}, {0x13, 50}}));
    auto events = get("/api/events");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->body, "{\"total\": 4, \"recent\": [{\"id\": \"0x11\", \"value\": 0}, {\"id\": \"0x11\", "
                            "\"value\": 0}, {\"id\": \"0x12\", \"value\": 0}, {\"id\": \"0x13\", \"value\": 50}]}");
}

TEST_F(PanelServing, RefusesWhatItDoesNotServe) {
    const std::string own_host = "127.0.0.1:" + std::to_string(port);
    struct Bad {
        const char* method;
        std::string path;
        httplib::Headers headers;
        std::string body;
        int status;
    } requests[] = {
        {"GET", "/panel.cfg", {}, "", 404},
        {"GET", "/panelxcss", {}, "", 404},
        {"GET", "/etc/passwd", {}, "", 404},
        {"GET", "/../../../../etc/passwd", {}, "", 404},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", {}, "", 404},
        {"GET", "/api/", {}, "", 404},
        {"GET", "/api/click?x=1&y=1", {}, "", 404},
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
    };
    for (const Bad& bad : requests) {
        SCOPED_TRACE(std::string(bad.method) + " " + bad.path.substr(0, 60));
        auto answer = std::string(bad.method) == "POST" ? post(bad.path, bad.headers, bad.body) : get(bad.path, bad.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, bad.status) << answer->body;
        if (bad.status >= 400 && bad.status != 413 && bad.status != 414) {
            EXPECT_TRUE(answer->body.starts_with("{\"error\": ")) << answer->body;
        }
        EXPECT_EQ(answer->body.find("root:"), std::string::npos);
    }
    EXPECT_EQ(simulation.key_events().size(), 1u) << "only the click from the panel's own origin";
}

TEST(PanelServerStop, EndsRunningAndRefusesAWindowThePanelLacks) {
    InstalledSoundLibrary sound;
    sim::State simulation;
    Panel panel(standin::read_panel_config(test_panel_path()), simulation, {{GAUGE_MODULE_DIR, GAUGE_FIXTURE_DIR}, ".so"});
    standin::PanelPictures pictures(panel);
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

} // namespace
