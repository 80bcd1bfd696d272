// standin: the stand-in host's command line. A module's commands (frame,
// click, render: standin/module_command.cpp) and the whole panel's (`standin
// panel <panel.cfg> ...`: panel_command.cpp). Bad arguments exit 2 with the
// usage; a failure exits 1 with its message.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "panel/panel_command.h"
#include "standin/cli.h"

int main(int argc, char** argv) {
    using namespace standin::cli;
    using panel::cli::PANEL_USAGE, panel::cli::run_panel_command;
    bool panel = argc >= 2 && std::strcmp(argv[1], "panel") == 0;
    // --help (standin --help, standin panel --help): the usage on stdout.
    const char* last = argv[argc - 1];
    if (argc == 2 + panel && (std::strcmp(last, "--help") == 0 || std::strcmp(last, "-h") == 0)) {
        std::printf("%s%s", panel ? "usage: " : MODULE_USAGE, PANEL_USAGE + (panel ? 7 : 0));
        return 0;
    }
    try {
        if (panel) return run_panel_command(std::vector<std::string>(argv + 2, argv + argc));
        return run_module_command(argc, argv);
    } catch (const UsageError& e) {
        // The panel's lines follow the module commands' under one "usage:".
        std::fprintf(stderr, "standin: %s\n%s%s", e.what(), panel ? "usage: " : MODULE_USAGE,
                     PANEL_USAGE + (panel ? 7 : 0));
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "standin: %s\n", e.what());
        return 1;
    }
}
