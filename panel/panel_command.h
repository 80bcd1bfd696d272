// `standin panel <panel.cfg> <command> ...`: the whole panel from the command
// line (panel_command.cpp).
#pragma once

#include <string>
#include <vector>

namespace panel::cli {

// The arguments after "panel". Throws UsageError (standin/cli.h) for bad
// arguments; returns 1 when a line of panel.cfg could not be used.
int run_panel_command(const std::vector<std::string>& args);
extern const char PANEL_USAGE[]; // its lines, indented to follow "usage: "

} // namespace panel::cli
