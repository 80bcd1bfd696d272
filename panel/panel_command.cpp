// standin panel <panel.cfg> <command>: the whole panel in the stand-in host.
// Messages about panel.cfg go to stderr with their line numbers; the command
// still does its work with what it could read, and exits 1 when a line could
// not be used as written (a module that is not built yet only gets a note).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <functional>
#include <cstdio>
#include <optional>
#include <pthread.h>
#include <thread>

#include "host/quoted.h"
#include "panel/panel.h"
#include "panel/panel_command.h"
#include "sim/navdata.h"
#include "sim/replay_summary.h"
#include "sim/simulation.h"
#include "standin/cli.h"
#if STANDIN_RENDERS
#include "panel/access.h"
#include "panel/panel_render.h"
#include "panel/server.h"
#include "standin/png.h"
#endif

namespace panel::cli {

// The program's own: its usage errors and its reading of numbers.
using standin::cli::is_negative_number, standin::cli::parse_double, standin::cli::parse_integer,
    standin::cli::UsageError;

// A const at namespace scope is private to its source file in C++. The extern declaration in
// panel_command.h, included above, is what lets other files link against this text.
const char PANEL_USAGE[] =
    "       standin panel <panel.cfg> render [--night] -o out.png\n"
    "       standin panel <panel.cfg> click X Y [-o out.png]\n"
    "       standin panel <panel.cfg> drag X Y X1 Y1 [X2 Y2 ...] [-o out.png]\n"
    "       standin panel <panel.cfg> list\n"
    "       standin panel <panel.cfg> serve [--port N] [--bind ADDR | --lan]\n"
    "         each also [--window N | --view NAME] [--modules DIR ...] [--var ID=VALUE ...] [--frames N]\n"
    "         and the simulation: [--model ground|cruise|none] [--nav1 AID] [--nav2 AID] [--record FILE.csv]\n"
    "                             [--navdata FLIGHTGEAR_DATA_DIR|none]\n"
    "                             [--replay FILE [--start SECONDS] [--speed N]] [--flightgear PORT]\n"
    "         (AID: vor:LAT,LON[,ELEV] or loc:LAT,LON,COURSE[,ELEV[,GLIDE]]; or from the navigation database\n"
    "          AIRPORT/RUNWAY, IDENT, FREQUENCY or IDENT/FREQUENCY, e.g. EBBR/25L, BUB, 110.35)\n";

namespace {

// What parse() makes of the arguments, read by run_panel_command() and serve(). Once parse() has
// returned, window and view are not both set, replay and flightgear are not both set, and
// module_dirs holds at least one folder.
struct PanelOptionsFromArgs {
    std::string config;
    std::string command;
    std::vector<int32_t> numbers; // click and drag coordinates
    std::vector<std::string> module_dirs;
    // Kept and applied in the order given, so with --var 7=1 --var 7=2 the value set last is 2.
    std::vector<std::pair<uint32_t, double>> variables;
    int frames = 1;
    std::optional<int> window;
    std::string view; // a view by its name (a window's title, a gauge's name)
    bool night = false;
    bool lan = false; // serve on the machine's addresses, with a pairing key
    std::string output;
    std::string bind = "127.0.0.1";
    int port = 8470;
    // The simulation: a model answering the panel, a replay driving it.
    std::optional<sim::Model::Start> model;
    bool no_model = false; // --model none: the panel shows what --var sets, nothing flies
    bool model_by_default = false; // serve without a source: the model, on the ground
    // Index 0 is --nav1 and index 1 is --nav2, here and in nav_names: a receiver given by
    // coordinates lands here, one given by name lands there.
    std::array<std::optional<sim::NavAid>, 2> nav_aids;
    std::array<std::string, 2> nav_names; // from the navigation database
    std::optional<std::string> navdata;   // its folder; "none" for none; else found
    std::string replay;
    double start = 0.0; // seconds into the replay
    double speed = 1.0;
    std::string record;
    std::optional<uint16_t> flightgear; // its packets' UDP port; its property server one above
};

// Turns the parser's empty result into a UsageError with the parser's reason, so parse() can
// assign the result directly.
sim::NavAid nav_aid_of(const std::string& text) {
    std::string error;
    std::optional<sim::NavAid> aid = sim::parse_nav_aid(text, error);
    if (!aid) throw UsageError("bad navigation aid '" + text + "': " + error);
    return *aid;
}

// The module folder of this build: beside the program's own folder.
std::string default_module_dir() {
    char self[4096];
    // readlink() does not end what it writes with a zero byte, so the string below is built from
    // the returned length. On failure the relative folder "modules" is used, which depends on the
    // working directory.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "modules";
    std::string path(self, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    // For a program at /opt/standin/bin/standin the cut at the last slash leaves /opt/standin/bin,
    // and the result is /opt/standin/bin/../modules.
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/../modules";
}

// Works in two stages: the loop reads the arguments and checks values on their own, then the
// checks below it compare options with each other and with the command, so options may come in any
// order. Defaults that depend on several options are filled in during the second stage.
PanelOptionsFromArgs parse(const std::vector<std::string>& args) {
    if (args.size() < 2) throw UsageError("panel wants a panel.cfg and a command");
    PanelOptionsFromArgs o;
    o.config = args[0];
    o.command = args[1];
    static const char* const COMMANDS[] = {"render", "click", "drag", "list", "serve"};
    if (std::find(std::begin(COMMANDS), std::end(COMMANDS), o.command) == std::end(COMMANDS))
        throw UsageError("unknown panel command '" + o.command + "'");
    // These tell an option given with its default value from one not given: serve --frames 1 is
    // refused although frames is 1 either way.
    bool port_given = false, bind_given = false, frames_given = false, options_end = false;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--" && !options_end) {
            options_end = true; // what follows are coordinates
            continue;
        }
        if (options_end) {
            o.numbers.push_back(parse_integer<int32_t>(arg, "coordinate"));
            continue;
        }
        if (arg == "--night") {
            o.night = true;
            continue;
        }
        if (arg == "--lan") {
            o.lan = true;
            continue;
        }
        // -5 has to be recognised as a number here, before the option table below would refuse it
        // as unknown.
        if (!arg.starts_with("-") || is_negative_number(arg)) {
            o.numbers.push_back(parse_integer<int32_t>(arg, "coordinate"));
            continue;
        }
        static const char* const WITH_VALUE[] = {"--modules", "--var",   "--frames", "--window", "-o",
                                                 "--port",    "--bind",  "--model",  "--nav1",   "--nav2",
                                                 "--replay",  "--start", "--speed",  "--record", "--flightgear",
                                                 "--view",    "--navdata"};
        // The name is checked before its value is asked for, so a misspelt last option is reported
        // as unknown. The final else of the chain below handles --var: a name added to this table
        // needs a branch of its own, or its value is read as ID=VALUE.
        if (std::find(std::begin(WITH_VALUE), std::end(WITH_VALUE), arg) == std::end(WITH_VALUE))
            throw UsageError("unknown option '" + arg + "'");
        if (i + 1 == args.size()) throw UsageError(arg + " needs a value");
        // Takes the next argument whatever it looks like and moves i past it, so a value may start
        // with a minus sign without being read as an option.
        const std::string& value = args[++i];
        if (arg == "--model") {
            if (value != "ground" && value != "cruise" && value != "none")
                throw UsageError("--model wants ground, cruise or none, not '" + value + "'");
            // The last --model wins: none clears an earlier ground or cruise, and a later ground
            // or cruise clears no_model, so the two do not contradict each other.
            o.no_model = value == "none";
            if (!o.no_model) o.model = value == "ground" ? sim::Model::Start::ground_idle : sim::Model::Start::cruise;
            else o.model.reset();
        } else if (arg == "--view") {
            o.view = value;
        } else if (arg == "--nav1" || arg == "--nav2") {
            // The coordinates form, else a name the navigation database resolves.
            std::size_t receiver = arg == "--nav1" ? 0 : 1;
            if (value.starts_with("vor:") || value.starts_with("loc:")) o.nav_aids[receiver] = nav_aid_of(value);
            else o.nav_names[receiver] = value;
        } else if (arg == "--navdata") {
            o.navdata = value;
        } else if (arg == "--replay") {
            o.replay = value;
        } else if (arg == "--record") {
            o.record = value;
        } else if (arg == "--flightgear") {
            const int port = parse_integer<int>(value, "FlightGear port");
            // The limit is 65534 because flightgear_options() uses the port one above as well, and
            // 65535 + 1 would wrap to 0 in 16 bits.
            if (port < 1 || port > 65534) throw UsageError("FlightGear port must be 1 to 65534, not " + value);
            o.flightgear = static_cast<uint16_t>(port);
        } else if (arg == "--start") {
            o.start = parse_double(value, "start time");
            // Written as a negated range so that a NaN, for which these comparisons are false, is
            // refused too; testing start < 0 || start >= 1e7 would let it pass. The speed check
            // below has the same form.
            if (!(o.start >= 0.0 && o.start < 1e7)) throw UsageError("start must be 0 to 10000000 seconds, not " + value);
        } else if (arg == "--speed") {
            o.speed = parse_double(value, "replay speed");
            if (!(o.speed >= 0.01 && o.speed <= 1000.0)) throw UsageError("speed must be 0.01 to 1000, not " + value);
        } else if (arg == "--modules") {
            o.module_dirs.push_back(value);
        } else if (arg == "-o") {
            o.output = value;
        } else if (arg == "--bind") {
            o.bind = value;
            bind_given = true;
        } else if (arg == "--window") {
            o.window = parse_integer<int>(value, "window number");
        } else if (arg == "--port") {
            o.port = parse_integer<int>(value, "port");
            // 0 is allowed: the system then picks a free port, and serve() prints the number that
            // bind() returns instead of this one.
            if (o.port < 0 || o.port > 65535) throw UsageError("port must be 0 to 65535, not " + value);
            port_given = true;
        } else if (arg == "--frames") {
            o.frames = parse_integer<int>(value, "frame count");
            frames_given = true;
            if (o.frames < 1 || o.frames > 1000000)
                throw UsageError("frame count must be 1 to 1000000, not " + value);
        } else {
            // The split is at the first =, so 12=0.5 gives id 12 and value 0.5.
            auto equals = value.find('=');
            if (equals == std::string::npos) throw UsageError("--var wants ID=VALUE, not '" + value + "'");
            o.variables.emplace_back(parse_integer<uint32_t>(value.substr(0, equals), "token variable id"),
                                     parse_double(value.substr(equals + 1), "token variable value"));
        }
    }
    if (o.command == "click" && o.numbers.size() != 2) throw UsageError("click wants X Y");
    // Four numbers are the start and one step, and an odd count would leave an X without its Y.
    // run_panel_command() indexes the numbers in pairs without checking again.
    if (o.command == "drag" && (o.numbers.size() < 4 || o.numbers.size() % 2 != 0))
        throw UsageError("drag wants X Y where it starts and X Y of each step");
    if ((o.command == "render" || o.command == "list" || o.command == "serve") && !o.numbers.empty())
        throw UsageError(o.command + " takes no coordinates");
    if (o.command == "render" && o.output.empty()) throw UsageError("render needs -o out.png");
    if ((o.command == "list" || o.command == "serve") && !o.output.empty())
        throw UsageError(o.command + " writes no picture (-o)");
    if (o.command != "serve" && (port_given || bind_given || o.lan)) throw UsageError("--port, --bind and --lan are for serve");
    if (o.lan && bind_given) throw UsageError("--lan listens on every address of the machine: no --bind");
    if (o.lan) o.bind = "0.0.0.0";
    if (o.window && !o.view.empty()) throw UsageError("--window or --view: one view at a time");
    if ((o.command == "list" || o.command == "serve") && o.night) throw UsageError(o.command + " does not take --night");
    if (o.command == "serve" && frames_given) throw UsageError("serve runs its frames itself: no --frames");
    if (o.replay.empty() && (o.start != 0.0 || o.speed != 1.0)) throw UsageError("--start and --speed are for --replay");
    if (!o.replay.empty() && o.flightgear) throw UsageError("--replay and --flightgear: one flight at a time");
    if (o.no_model && (!o.replay.empty() || o.flightgear)) throw UsageError("--model none flies nothing: no --replay or --flightgear");
    // Has to come before the serve default below: with the model set here, serving a replay or a
    // FlightGear link does not count as having nothing to fly. Without a model no simulation would
    // be created at all.
    if ((!o.replay.empty() || o.flightgear) && !o.model) o.model = sim::Model::Start::cruise;
    // A panel served with nothing behind it would only stand still: the
    // model flies it, from the ground.
    if (o.command == "serve" && !o.model && !o.no_model) {
        o.model = sim::Model::Start::ground_idle;
        o.model_by_default = true;
    }
    // Checked after the defaults, so serve --nav1 BUB works without --model, while the same option
    // with render is refused.
    if (!o.model && (o.nav_aids[0] || o.nav_aids[1] || !o.nav_names[0].empty() || !o.nav_names[1].empty() ||
                     !o.record.empty() || o.navdata))
        throw UsageError("--nav1, --nav2, --navdata and --record need the simulation (--model or --replay)");
    // FlightGear's data where it is installed, unless told, for what reads it:
    // a replay's runways, a receiver tuned by name.
    bool reads_navdata = !o.replay.empty() || !o.nav_names[0].empty() || !o.nav_names[1].empty() || o.navdata;
    // navdata changes its meaning here: until now it holds what was typed, afterwards the folder
    // found or nothing. An option not given is looked up with an empty name. With --model ground
    // and no receiver named, nothing is looked up.
    if (o.model && reads_navdata)
        o.navdata = o.navdata == "none" ? std::nullopt : sim::navdata::find_directory(o.navdata.value_or(""));
    // A fallback, not an addition: with --modules given, the build's own folder is not searched.
    if (o.module_dirs.empty()) o.module_dirs.push_back(default_module_dir());
    return o;
}

// No port means no link, which the empty optional passes on to the simulation.
std::optional<sim::flightgear::LinkOptions> flightgear_options(const PanelOptionsFromArgs& o) {
    if (!o.flightgear) return std::nullopt;
    sim::flightgear::LinkOptions link;
    link.port = *o.flightgear;
    link.property_port = static_cast<uint16_t>(*o.flightgear + 1);
    return link;
}

// Prints the events that arrived since before was read from key_event_count(). With before at 10,
// a count of 13 and 8 events held, 3 are new and indexes 5 to 7 are printed; min() covers a list
// that holds fewer than have arrived.
void print_key_events(const sim::State& simulation, uint64_t before) {
    std::vector<sim::KeyEvent> events = simulation.key_events();
    uint64_t fresh = simulation.key_event_count() - before;
    for (size_t i = events.size() - std::min<uint64_t>(fresh, events.size()); i < events.size(); ++i)
        std::printf("key event 0x%X value %u%s%s\n", events[i].id, events[i].value, sim::find_key_event(events[i].id) ? ": " : "",
                    sim::find_key_event(events[i].id) ? sim::describe_key_event(events[i].id, events[i].value).c_str() : "");
}

std::string where(const GaugeHit& hit) {
    return hit.gauge->line.module + " at gauge pixel (" + std::to_string(hit.at.x) + ", " +
           std::to_string(hit.at.y) + ")";
}

// Follows view.windows, so the chosen view decides which windows are listed, while the last line
// counts the modules of the whole panel.
void list(const Panel& panel, const PanelView& view) {
    std::printf("panel %d x %d\n", view.size.width, view.size.height);
    for (const PanelView::Shown& shown : view.windows) {
        const PlacedWindow& w = *shown.window;
        std::printf("Window%02d %s at (%d, %d), %d x %d, position %d%s\n", w.number,
                    quoted_text(w.title, QuoteStyle::command_line_utf8).c_str(),
                    shown.origin.x, shown.origin.y, w.size.width, w.size.height, w.position,
                    w.visible ? "" : ", hidden");
        for (const PlacedGauge& g : w.gauges)
            std::printf("  gauge%02d %s (%d x %d) at (%d, %d), %d x %d\n", g.line.number, g.line.module.c_str(),
                        g.native.width, g.native.height, g.box.x, g.box.y, g.box.width, g.box.height);
    }
    std::printf("%zu modules\n", panel.modules().size());
}

#if STANDIN_RENDERS
void write_png(Panel& panel, const PanelView& view, bool night, const std::string& output) {
    PanelPictures pictures(panel);
    // Printed before drawing, so these messages are seen even when rendering or writing the file
    // throws.
    for (const std::string& message : pictures.messages()) std::fprintf(stderr, "standin: %s\n", message.c_str());
    Surface image = pictures.render(view, night);
    standin::write_png(image.get(), output);
}

// Serves until SIGINT or SIGTERM, which a thread of its own waits for, so
// that the server stops cleanly: requests finish, modules are unloaded.
void serve(Panel& panel, const PanelOptionsFromArgs& o, sim::Simulation* flight, const std::string& source) {
    PanelPictures pictures(panel);
    for (const std::string& message : pictures.messages()) std::fprintf(stderr, "standin: %s\n", message.c_str());
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked before the waiter thread is started, since a new thread inherits the mask of its
    // creator. A thread without it could receive the signal, whose default action ends the process
    // before server.stop() is called.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    ServerOptions options;
    options.bind = o.bind;
    options.port = o.port;
    options.window = o.window;
    options.view = o.view;
    options.source = source;
    // The lambdas hold the bare pointer, so the simulation must outlive the server. It does,
    // because run_panel_command() owns it and waits for this function to return.
    if (flight && flight->replay()) {
        options.replay_summary_json = sim::summary_json(*flight->replay());
        options.replay_state = [flight] { return sim::replay_state_json(*flight); };
        options.replay_control = [flight](const std::string& action, const std::string& value) {
            flight->control_replay(action, value);
        };
    }
    // The page's status line: where the data comes from (FlightGear, live or
    // stale), a replay paused or ended.
    if (flight && (flight->flightgear() || flight->replay())) options.status = [flight] { return flight->status(); };
    PanelServer server(panel, pictures, std::move(options));
    // Binding comes before an address is printed, because with port 0 the real number is known
    // only from here on.
    int port = server.bind();
    // A colon in the host marks an IPv6 address, which needs brackets in a URL: ::1 becomes [::1],
    // so that its colons are not taken for the one before the port.
    auto url = [&](const std::string& host) {
        return "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) +
               "/" + (server.key().empty() ? "" : "?key=" + server.key());
    };
    if (server.listens_on_loopback()) {
        std::printf("serving the panel on %s (Ctrl-C stops)\n", url(o.bind).c_str());
    } else {
        // The key goes to whoever reads this terminal, and no one else.
        const bool everywhere = o.bind == "0.0.0.0" || o.bind == "::";
        // A wildcard address is nothing a browser on another device can open, so the machine's own
        // addresses are listed in its place; a specific bind address is printed as given.
        std::vector<std::string> addresses = everywhere ? network_addresses() : std::vector<std::string>{o.bind};
        std::printf("serving the panel on the network, port %d (Ctrl-C stops); a page needs the pairing key, "
                    "new at each start\n", port);
        if (addresses.empty()) std::printf("this machine has no network address yet\n");
        for (const std::string& address : addresses)
            std::printf("open on the tablet: %s\n", url(address).c_str());
        if (!addresses.empty()) {
            // The address is already printed as text, so a failure to make the QR code is reported
            // and serving goes on.
            try {
                std::printf("%s", qr_code(url(addresses.front()), isatty(STDOUT_FILENO) == 1).c_str());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "standin: %s\n", e.what());
            }
        }
        if (everywhere) std::printf("on this machine: %s\n", url("127.0.0.1").c_str());
    }
    // stdout is usually fully buffered when it goes to a pipe or a file, and run() blocks, so
    // without this the address could stay unseen.
    std::fflush(stdout);
    // sigwait() takes the signal in an ordinary thread, so stop() is called free of the limits on
    // signal handlers. The thread borrows locals by reference, hence the join before this function
    // returns.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        server.stop();
    });
    server.run();
    waiter.join();
    std::printf("stopped\n");
}
#else
// Same signature as the drawing version, so run_panel_command() compiles unchanged. list, and
// click or drag without -o, do not come here and still work in such a build.
[[noreturn]] void write_png(Panel&, const PanelView&, bool, const std::string&) {
    throw std::runtime_error("this build does not draw (render is in the dev build)");
}
[[noreturn]] void serve(Panel&, const PanelOptionsFromArgs&, sim::Simulation*, const std::string&) {
    throw std::runtime_error("this build does not serve (serve is in the dev build)");
}
#endif

} // namespace

// Arguments are parsed before a file is touched, then come the config, the simulation, the panel
// built on both, and the view; only then do the commands part ways.
int run_panel_command(const std::vector<std::string>& args) {
    PanelOptionsFromArgs o = parse(args);
    // A file that cannot be read does not throw here: the result has a message and no windows, and
    // the window check further down ends the command.
    PanelConfig config = read_panel_config(o.config);
    // Locals are destroyed in reverse order: panel first, then flight, then simulation. The other
    // two are built on simulation, and the panel's frame hook uses flight, so these declarations
    // must keep their order.
    sim::State simulation;
    std::optional<sim::Simulation> flight; // the model, or a replay, answering the panel
    if (o.model) {
        flight.emplace(simulation, sim::Simulation::Options{.start = *o.model,
                                                            .nav_aids = o.nav_aids,
                                                            .nav_names = o.nav_names,
                                                            .navdata = o.navdata,
                                                            .replay = o.replay,
                                                            .replay_start = o.start,
                                                            .speed = o.speed,
                                                            .record = o.record,
                                                            .flightgear = flightgear_options(o)});
        flight->model().on_unknown_key_event([](uint32_t id) {
            std::fprintf(stderr, "standin: the simulation does not know key event 0x%X\n", id);
        });
        if (const sim::Replay* replay = flight->replay())
            std::fprintf(stderr, "standin: replay of %s:\n%s", o.replay.c_str(), sim::describe(*replay).c_str());
    }
    // Set before the panel is constructed, so the values are in place when it is.
    for (auto [id, value] : o.variables) simulation.set_variable(id, value);
    Panel panel(config, simulation, {o.module_dirs, ".so"});
    // A recording that fails ends the command with its reason; a server
    // stops as Ctrl-C stops it.
    std::atomic<bool> record_failed = false;
    // The captured shown lives in the lambda, which is mutable for that reason: it remembers the
    // last status between frames, so a message appears on a change and not in each frame.
    if (flight)
        panel.set_frame_hook([&, shown = std::string()](double seconds) mutable {
            // The simulation moves on first, so the status and the recording error read below
            // belong to this frame.
            flight->advance(seconds);
            // Where the data comes from, when it changes: live, stale, back;
            // a replay paused, ended, playing again.
            if (std::string status = flight->status(); sim::flightgear::status_changed(shown, status)) {
                std::fprintf(stderr, "standin: %s\n", status.empty() ? "replay playing" : status.c_str());
                shown = std::move(status);
            }
            if (record_failed || flight->record_error().empty()) return;
            // Makes the message and the signal come once, although the error is still there in
            // later frames. Commands other than serve run on to their end and then return 1.
            record_failed = true;
            std::fprintf(stderr, "standin: %s; the recording stops here\n", flight->record_error().c_str());
            // Sent to the whole process: serve() has SIGTERM blocked, and its waiter thread picks
            // it up with sigwait().
            if (o.command == "serve") ::kill(::getpid(), SIGTERM);
        });
    if (flight && flight->flightgear()) {
        const sim::flightgear::Link& link = *flight->flightgear();
        std::fprintf(stderr, "standin: listening for FlightGear on 127.0.0.1 port %d (its property server: port %d)\n",
                     link.port(), *o.flightgear + 1);
    }
    for (const PanelMessage& message : panel.messages())
        std::fprintf(stderr, "standin: %s\n", describe(message, o.config).c_str());
    // Comes after the messages are printed, so the reasons why no window was left are already on
    // stderr.
    if (config.windows.empty()) throw std::runtime_error(o.config + ": the panel has no window");
    PanelView view = o.view.empty() ? panel.view(o.window) : panel.view(std::string_view(o.view));

    if (o.command == "list") {
        list(panel, view);
    } else if (o.command == "serve") {
        std::string source;
        if (o.model_by_default) {
            source = "the model, on the ground with its engines idling";
            std::fprintf(stderr, "standin: nothing given to fly (--model, --replay, --flightgear): %s "
                                 "(--model none for a still panel)\n", source.c_str());
        }
        serve(panel, o, flight ? &*flight : nullptr, source);
    } else {
        // click and drag act on a panel that has already run its frames, one unless --frames says
        // more.
        for (int i = 0; i < o.frames; ++i) panel.run_frame();
        if (o.command == "click" || o.command == "drag") {
            // Read after those frames and before the click, so print_key_events() leaves out what
            // the frames themselves sent.
            uint64_t before = simulation.key_event_count();
            MousePosition start{o.numbers[0], o.numbers[1]};
            // Looked up before the click, so the report names the gauge that was under the
            // starting point even if the click changes what is there.
            auto hit = panel.gauge_at(view, start.x, start.y);
            int calls = 0;
            if (o.command == "click") {
                calls = panel.click(view, start.x, start.y);
            } else {
                std::vector<MousePosition> steps;
                // drag 10 20 30 40 50 60 starts at (10, 20) and steps to (30, 40) and (50, 60);
                // the even count checked in parse() keeps i + 1 in range.
                for (size_t i = 2; i < o.numbers.size(); i += 2) steps.push_back({o.numbers[i], o.numbers[i + 1]});
                calls = panel.drag(view, start, steps);
            }
            std::printf("%s at (%d, %d): %s, %d callback call%s\n", o.command.c_str(), start.x, start.y,
                        hit ? where(*hit).c_str() : "no gauge there", calls, calls == 1 ? "" : "s");
            print_key_events(simulation, before);
            // One more frame lets the gauges react before the picture is taken. It runs after
            // print_key_events(), so key events sent in it are not listed.
            panel.run_frame();
        }
        if (!o.output.empty()) write_png(panel, view, o.night, o.output);
    }
    if (record_failed) return 1;
    // Messages without the error flag, such as warnings, leave the result at 0.
    return panel.messages().end() != std::find_if(panel.messages().begin(), panel.messages().end(),
                                                   [](const PanelMessage& m) { return m.error; })
               ? 1
               : 0;
}

} // namespace panel::cli
