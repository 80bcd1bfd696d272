// A module's commands of the standin program: runs a gauge module in the
// stand-in host and prints what it sees.
//
//   standin frame <module file> [--var ID=VALUE ...] [--frames N] [--click X,Y ...]
//   standin click <module file> X Y [--var ID=VALUE ...] [--frames N]
//   standin render <module file> [--var ID=VALUE ...] [--frames N] [--click X,Y ...] [--scale S]
//                  [--night] [--artwork DIR|FILE.gau] -o out.png
//
// --click clicks at gauge pixel (X, Y) after the frames and runs one more frame.
// "--" ends the options: what follows is positional (negative coordinates).
// An option a command does not use is an error, not silently ignored.
// A .gau runs in the 32-bit build's standin (its PE loader): the other builds
// hand their command line to that program, through qemu-i386.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/quoted.h"
#include "sim/tokens.h"
#include "standin/cli.h"
#include "standin/host.h"
#if STANDIN_RENDERS
#include "standin/png.h"
#include "standin/render.h"
#endif

const char standin::cli::MODULE_USAGE[] =
    "usage: standin frame <module file> [--var ID=VALUE ...] [--frames N] [--click X,Y ...]\n"
    "       standin click <module file> [--var ID=VALUE ...] [--frames N] [--] X Y\n"
    "       standin render <module file> [--var ID=VALUE ...] [--frames N] [--click X,Y ...] [--scale S]\n"
    "                      [--night] [--artwork DIR|FILE.gau] -o out.png\n";

namespace {

using standin::cli::is_negative_number;
using standin::cli::parse_double;
using standin::cli::parse_integer;
using standin::cli::UsageError;

// The checked command line: parse fills it, and the rest of the program only reads it. The module
// path and the click coordinates stay text here, so run turns the coordinates into numbers before
// it loads the module.
struct Options {
    std::string command;
    std::string module;
    std::vector<std::string> positional;
    // In command-line order, repeats included. run sets them before it makes the module, so they
    // already stand when the module's init routine is called.
    std::vector<std::pair<uint32_t, double>> variables;
    std::vector<std::pair<int32_t, int32_t>> clicks; // after the frames, each followed by a frame
    int frames = 1;
    double scale = 1.0;
    bool night = false;
    std::string artwork; // default: beside the module's build directory
    std::string output;
};

// Works in two passes: the loop reads every argument without regard to the command, then the
// checks after it refuse what that command does not use. So an option may stand before or after
// the positional arguments. The first fault ends the parse with a UsageError.
Options parse(int argc, char** argv) {
    if (argc < 3) throw UsageError("missing command or module file");
    Options options;
    options.command = argv[1];
    options.module = argv[2];
    if (options.command != "frame" && options.command != "click" && options.command != "render")
        throw UsageError("unknown command '" + options.command + "'");
    bool options_end = false;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_end) {
            options.positional.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--night") {
            options.night = true;
        } else if (arg == "--var" || arg == "--frames" || arg == "--scale" || arg == "--artwork" ||
                   arg == "--click" || arg == "-o") {
            // The next argument is taken as the value whatever it looks like, so "--click -5,3"
            // works without "--". Moving i here keeps the loop from reading the value as an
            // argument of its own.
            if (i + 1 == argc) throw UsageError(arg + " needs a value");
            std::string value = argv[++i];
            if (arg == "-o") {
                options.output = value;
                continue;
            }
            if (arg == "--artwork") {
                options.artwork = value;
                continue;
            }
            if (arg == "--scale") {
                options.scale = parse_double(value, "scale");
                // Written as a negated range so that a NaN, for which both comparisons are false,
                // would be refused too.
                if (!(options.scale >= 0.1 && options.scale <= 16.0))
                    throw UsageError("scale must be 0.1 to 16, not " + value);
                continue;
            }
            if (arg == "--frames") {
                options.frames = parse_integer<int>(value, "frame count");
                if (options.frames < 1 || options.frames > 1000000)
                    throw UsageError("frame count must be 1 to 1000000, not " + value);
                continue;
            }
            if (arg == "--click") {
                // Splits at the first comma: "12,-7" gives x 12 and y -7. A second comma would
                // stay in the y text, for parse_integer to judge.
                auto comma = value.find(',');
                if (comma == std::string::npos) throw UsageError("--click wants X,Y, not '" + value + "'");
                options.clicks.emplace_back(parse_integer<int32_t>(value.substr(0, comma), "x coordinate"),
                                            parse_integer<int32_t>(value.substr(comma + 1), "y coordinate"));
                continue;
            }
            // Only --var is left here, since each other option that takes a value has ended in
            // continue. "100=2.5" becomes id 100 and value 2.5.
            auto equals = value.find('=');
            if (equals == std::string::npos) throw UsageError("--var wants ID=VALUE, not '" + value + "'");
            options.variables.emplace_back(
                parse_integer<uint32_t>(value.substr(0, equals), "token variable id"),
                parse_double(value.substr(equals + 1), "token variable value"));
        } else if (arg.starts_with("-") && !is_negative_number(arg)) {
            throw UsageError("unknown option '" + arg + "'");
        } else {
            // Outside "--", a word with a leading minus gets here only when is_negative_number
            // accepts it, so click can take plain negative coordinates.
            options.positional.push_back(arg);
        }
    }
    // Which options each command uses.
    const bool render = options.command == "render", click = options.command == "click";
    // Throws for an option that does not fit the command. --var and --frames have no check below,
    // because all three commands use them.
    auto refuse = [&](bool given, const char* option) {
        if (given) throw UsageError(options.command + " does not take " + option);
    };
    refuse(!render && !options.output.empty(), "-o");
    refuse(!render && options.night, "--night");
    refuse(!render && options.scale != 1.0, "--scale");
    refuse(!render && !options.artwork.empty(), "--artwork");
    refuse(click && !options.clicks.empty(), "--click (its point is X Y)");
    // Only click has positional arguments, exactly X and Y. run indexes both without looking at
    // the size again, so this check must come first.
    size_t wanted = click ? 2 : 0;
    if (options.positional.size() != wanted)
        throw UsageError(options.command + " takes " + std::to_string(wanted) +
                         " position argument(s) after the module file");
    if (options.command == "render" && options.output.empty())
        throw UsageError("render needs -o out.png");
    return options;
}

// Tells by the first two bytes alone. A missing file, a directory or a file of one byte fails the
// read and counts as no DLL. Builds that neither draw nor hand over to the 32-bit program have no
// caller for it, hence maybe_unused.
[[maybe_unused]] bool is_windows_dll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 prints as "0.1", not as a long run of digits.
std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "?";
}

// One line per element: kind, bitmap, position, kind fields, values, flags.
void print_elements(const standin::Module& module) {
    std::printf("%s: %zu elements, tooltip %s\n", module.name().c_str(), module.elements().size(),
                module.tooltip() ? quoted_text(module.tooltip()).c_str() : "none");
    int order = 0;
    for (const standin::ElementView& element : module.elements()) {
        const ElementHeader& e = *element.record;
        std::string line = std::to_string(++order) + " " + element.kind_info().name();
        // A negative id means the element has no bitmap; 0 is an id like any other and is printed.
        if (e.bitmap >= 0) line += " bitmap " + std::to_string(e.bitmap);
        line += " at (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
        // Needles and sprites use the same two offset fields; only the word printed for them
        // differs.
        if (element.kind() == ELEMENT_NEEDLE)
            line += " pivot (" + std::to_string(e.offset_x) + ", " + std::to_string(e.offset_y) + ")";
        if (element.kind() == ELEMENT_SPRITE)
            line += " centre (" + std::to_string(e.offset_x) + ", " + std::to_string(e.offset_y) + ")";
        static constexpr const char* axes[] = {"x", "y", "rotation"};
        // How many of the three values this kind uses: 1 prints as "value", 2 as "x" and "y", 3
        // adds "rotation". A kind with more than three would read past both arrays.
        int n = static_cast<int>(element.kind_info().values);
        for (int i = 0; i < n; ++i)
            line += std::string(" ") + (n == 1 ? "value" : axes[i]) + " " + number(element.values[i]);
        // Room to spare: the label takes 9 characters, the eight hex digits 8 and the terminator
        // 1, 18 in all.
        char flags[32];
        std::snprintf(flags, sizeof flags, " flags 0x%08X", element.flags());
        line += flags;
        if (element.hidden()) line += " hidden";
        if (element.bright()) line += " bright";
        if (element.kind() == ELEMENT_STRING) line += " text " + quoted_text(element.text);
        std::printf("  %s\n", line.c_str());
    }
}

// Draws the module as its last frame left it and returns the exit status; failures leave as
// exceptions. Builds without STANDIN_RENDERS keep the function, so that run needs no condition of
// its own, and it throws there.
int render(const standin::Module& module, const Options& options) {
#if STANDIN_RENDERS
    std::string directory = options.artwork.empty()
                                ? standin::artwork_directory(options.module, module.name())
                                : options.artwork;
    // --artwork names a directory of <id>.bmp, or a .gau whose pictures are those that ship.
    standin::Bitmaps bitmaps;
    // A path that cannot be read counts as a directory here, so it is load_directory that fails on
    // it and leads to the error below.
    const bool from_module_file = is_windows_dll(directory);
    if (!(from_module_file ? bitmaps.load_module_file(directory) : bitmaps.load_directory(directory)))
        throw std::runtime_error("no pictures of " + module.name() + " in " + directory);
    standin::Surface image = standin::render_gauge(module, bitmaps, {options.scale, options.night});
    standin::write_png(image.get(), options.output);
    return 0;
#else
    (void)module;
    (void)options;
    throw std::runtime_error("this build does not draw (render is in the dev build)");
#endif
}

#if !STANDIN_LOADS_PE && defined(STANDIN_I386_PROGRAM)
// Runs the same command in the 32-bit standin under qemu-i386; returns only
// when that cannot start.
void run_in_the_32_bit_build(const Options& options, char** argv) {
    if (options.command == "render")
        throw std::runtime_error(options.module + ": render draws .so modules (a .gau runs in the 32-bit build, "
                                                  "which does not draw)");
    // For "standin frame x.gau --frames 3" the list becomes qemu-i386, the 32-bit program, frame,
    // x.gau, --frames, 3 and a null pointer. The casts are there because execvp takes pointers to
    // non-const char; it does not write through them.
    std::vector<char*> arguments = {const_cast<char*>("qemu-i386"), const_cast<char*>(STANDIN_I386_PROGRAM)};
    for (char** arg = argv + 1; *arg != nullptr; ++arg) arguments.push_back(*arg);
    arguments.push_back(nullptr);
    // A successful exec drops this process's stdio buffers, so text still waiting in them would be
    // lost.
    std::fflush(stdout);
    execvp("qemu-i386", arguments.data());
    // Reached only when execvp failed, as a successful call does not return.
    throw std::runtime_error(options.module + ": a .gau runs in the 32-bit build's standin, " STANDIN_I386_PROGRAM
                                              ", through qemu-i386, which did not start (cmake --preset i386 && "
                                              "cmake --build --preset i386 --target standin)");
}
#endif

int run(const Options& options) {
    int32_t x = 0, y = 0;
    if (options.command == "click") {
        x = parse_integer<int32_t>(options.positional[0], "x coordinate");
        y = parse_integer<int32_t>(options.positional[1], "y coordinate");
    }
    // Declared before the module, which keeps a reference to it, and so destroyed after it: the
    // state still exists while the module's destructor runs its closing routines.
    sim::State simulation;
    for (auto [id, value] : options.variables) simulation.set_variable(id, value);
    standin::Module module(options.module, simulation);
    if (options.command == "frame" || options.command == "render") {
        for (int i = 0; i < options.frames; ++i) module.run_frame();
        for (auto [click_x, click_y] : options.clicks) {
            if (module.click(click_x, click_y) == 0) std::printf("no mouse area at (%d, %d)\n", click_x, click_y);
            // Each click gets a frame of its own, even one that hit nothing, so the next click and
            // the output see its effect. With --frames 2 and two clicks, four frames run.
            module.run_frame();
        }
        if (options.command == "render") return render(module, options);
        print_elements(module);
        return 0;
    }
    // The click command runs no frame after its click and prints no elements; it reports the key
    // events instead.
    for (int i = 0; i < options.frames; ++i) module.run_frame();
    if (module.click(x, y) == 0)
        std::printf("no mouse area at (%d, %d)\n", x, y);
    else if (simulation.key_events().empty())
        std::printf("clicked; no key event\n");
    // Stands outside the chain above, so it also runs after a click that hit no area. An id that
    // find_key_event does not know prints its number and value alone.
    for (const sim::KeyEvent& event : simulation.key_events())
        std::printf("key event 0x%X value %u%s%s\n", event.id, event.value, sim::find_key_event(event.id) ? ": " : "",
                    sim::find_key_event(event.id) ? sim::describe_key_event(event.id, event.value).c_str() : "");
    return 0;
}

} // namespace

// Parses first, so a wrong command line is refused before the module file is opened. Errors pass
// to the caller as exceptions.
int standin::cli::run_module_command(int argc, char** argv) {
    Options options = parse(argc, argv);
#if !STANDIN_LOADS_PE && defined(STANDIN_I386_PROGRAM)
    // Does not come back for such a file: either the other program takes over this process or an
    // exception leaves, so run never gets it here.
    if (is_windows_dll(options.module)) run_in_the_32_bit_build(options, argv);
#endif
    return run(options);
}
