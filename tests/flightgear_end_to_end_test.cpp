// The panel flying from the real FlightGear: fgfs started under xvfb-run in
// the air near KSFO with its default aircraft, sending the panel's protocol
// to the link and answering on its property server. Once its engine runs,
// the panel's altimeter, airspeed, heading and engine RPM show what
// FlightGear's own properties say, and a power lever dragged on the panel
// moves FlightGear's throttle. Needs fgfs, xvfb-run, dbus-run-session and the
// protocol installed in FlightGear's data folder (scripts/test-flightgear).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "panel/panel.h"
#include "sim/simulation.h"
#include "sim/tokens.h"
#include "tests/support/panel_points.h"
#include "tests/support/sound_library.h"

namespace {

using Clock = std::chrono::steady_clock;
using panel::Panel;

// A port nobody listens on now (the kernel's choice).
uint16_t free_tcp_port() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// FlightGear's property server, asked one property at a time in its data
// mode, where "get PATH" answers with the bare value on a line.
class Properties {
public:
    explicit Properties(uint16_t port) : port_(port) {}
    ~Properties() {
        if (socket_ >= 0) close(socket_);
    }
    std::optional<double> get(const std::string& path) {
        if (socket_ < 0 && !connect_()) return std::nullopt;
        std::string question = "get " + path + "\r\n";
        if (send(socket_, question.data(), question.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(question.size()))
            return reset();
        std::string line;
        char c;
        while (line.size() < 256) {
            if (recv(socket_, &c, 1, 0) != 1) return reset();
            if (c == '\n') break;
            if (c != '\r') line += c;
        }
        char* end = nullptr;
        double v = std::strtod(line.c_str(), &end);
        if (end == line.c_str()) return std::nullopt;
        return v;
    }

private:
    bool connect_() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (connect(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            send(socket_, "data\r\n", 6, MSG_NOSIGNAL) != 6) {
            reset();
            return false;
        }
        return true;
    }
    std::nullopt_t reset() {
        if (socket_ >= 0) close(socket_);
        socket_ = -1;
        return std::nullopt;
    }
    uint16_t port_;
    int socket_ = -1;
};

class RealFlightGear : public WithSoundLibrary {
protected:

    RealFlightGear()
        : telnet(free_tcp_port()),
          simulation(state, options(telnet)),
          panel(panel::read_panel_config(std::string(GAUGE_SOURCE_DIR) + "/panel/panel.cfg"), state,
                {{GAUGE_MODULE_DIR}, ".so"}),
          view(panel.view()),
          properties(telnet) {
        panel.set_frame_hook([this](double seconds) { simulation.advance(seconds); });
    }
    ~RealFlightGear() override { stop_flightgear(); }

    static sim::Simulation::Options options(uint16_t telnet) {
        sim::flightgear::LinkOptions link;
        link.port = 0;
        link.property_port = telnet;
        return {.start = sim::Model::Start::cruise, .flightgear = link};
    }

    void start_flightgear() {
        const std::string generic =
            "--generic=socket,out,20,127.0.0.1," + std::to_string(simulation.flightgear()->port()) + ",udp,tarvek-panel";
        const std::string telnet_option = "--telnet=" + std::to_string(telnet);
        std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 800x600x24", "dbus-run-session", "--",
                                         "fgfs", "--airport=KSFO", "--aircraft=c172p", "--in-air",
                                         "--altitude=3000", "--vc=100", "--heading=280", "--disable-sound",
                                         "--disable-ai-traffic", "--disable-real-weather-fetch",
                                         "--disable-terrasync", "--timeofday=noon", "--geometry=320x240",
                                         "--disable-splash-screen", telnet_option, generic};
        fgfs = fork();
        ASSERT_GE(fgfs, 0);
        if (fgfs == 0) {
            setpgid(0, 0); // a group of its own: xvfb-run, Xvfb and fgfs stop together
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        setpgid(fgfs, fgfs);
    }

    void stop_flightgear() {
        if (fgfs <= 0) return;
        kill(-fgfs, SIGTERM);
        for (int i = 0; i < 50 && waitpid(fgfs, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(-fgfs, SIGKILL);
        waitpid(fgfs, nullptr, 0);
        fgfs = -1;
    }

    // Frames at the panel's own rate for a while of real time.
    void fly(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            panel.run_frame();
            std::this_thread::sleep_for(std::chrono::duration<double>(Panel::FRAME_SECONDS));
        }
    }

    const standin::ElementView& element(const char* module, size_t index) const {
        return points.module(module).elements().at(index);
    }
    static double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

    uint16_t telnet;
    sim::State state;
    sim::Simulation simulation;
    Panel panel;
    panel::PanelView view;
    PanelPoints points{view};
    Properties properties;
    pid_t fgfs = -1;
};

TEST_F(RealFlightGear, ThePanelShowsFlightGearsFlightAndMovesItsThrottle) {
    start_flightgear();
    // Start-up: scenery, then the aircraft's own start-up runs its engine.
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    bool running = false;
    while (Clock::now() < deadline && !running) {
        fly(1.0);
        auto rpm = properties.get("/engines/engine[0]/rpm");
        running = !simulation.flightgear()->stale(simulation.time()) && rpm && *rpm > 1000;
    }
    ASSERT_TRUE(running) << simulation.status() << "; packets " << simulation.flightgear()->counts().applied;
    fly(2.0);

    // Readouts against FlightGear's own properties, read just before: the
    // aircraft moves between the two (and FlightGear draws a few frames a
    // second), hence the tolerances and the best of a few tries.
    struct Reading {
        const char* what;
        const char* property;
        double tolerance;
        std::function<double()> shown;
    } readings[] = {
        {"altimeter", "/instrumentation/altimeter/indicated-altitude-ft", 60.0,
         [&] { return number(element("Tarvek_GG_Altimeter", 4).text); }},
        {"airspeed", "/instrumentation/airspeed-indicator/indicated-speed-kt", 4.0,
         [&] { return number(element("Tarvek_GG_Airspeed", 2).text); }},
        {"heading", "/orientation/heading-deg", 3.0, [&] { return number(element("Tarvek_GG_HSI", 8).text); }},
        {"engine RPM", "/engines/engine[0]/rpm", 60.0, [&] { return element("Tarvek_EngRPM", 1).values[0]; }},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.what);
        double closest = 1e300, shown = 0, theirs = 0;
        for (int attempt = 0; attempt < 5 && closest > r.tolerance; ++attempt) {
            auto value = properties.get(r.property);
            ASSERT_TRUE(value) << r.property;
            fly(0.2);
            double difference = r.shown() - *value;
            if (std::string(r.what) == "heading") difference = std::remainder(difference, 360.0);
            if (std::abs(difference) < closest) closest = std::abs(difference), shown = r.shown(), theirs = *value;
        }
        const sim::flightgear::Counts counts = simulation.flightgear()->counts();
        EXPECT_LE(closest, r.tolerance) << "panel " << shown << ", FlightGear " << theirs << "; "
                                        << simulation.status() << ", packets " << counts.applied << " applied, "
                                        << counts.out_of_order << " late or repeated, " << counts.malformed
                                        << " malformed";
    }

    // The power pair's middle area dragged to idle: FlightGear's throttle follows.
    auto before = properties.get("/controls/engines/engine[0]/throttle");
    ASSERT_TRUE(before);
    Point start = points.on_panel("Tarvek_ThrottlePanel", {69, 200});
    Point idle = points.on_panel("Tarvek_ThrottlePanel", {69, 1000});
    const MousePosition steps[] = {{start.x, start.y + 60}, {idle.x, idle.y}};
    EXPECT_EQ(panel.drag(view, {start.x, start.y}, steps), 2);
    const double lever = state.variable(sim::token::power_lever_1);
    std::optional<double> after;
    for (int i = 0; i < 20; ++i) {
        fly(0.5);
        after = properties.get("/controls/engines/engine[0]/throttle");
        if (after && std::abs(*after - lever) < 0.01) break;
    }
    ASSERT_TRUE(after);
    EXPECT_NEAR(*after, lever, 0.01) << "from " << *before;
    EXPECT_GT(std::abs(*after - *before), 0.1) << "the lever moved FlightGear's throttle";
}

} // namespace
