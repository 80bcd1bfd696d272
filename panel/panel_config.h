// Reading panel.cfg, the simulator's description of a panel: an INI file whose
// [Window Titles] names the windows and whose [WindowNN] sections give each
// window's design size, screen position and visibility and one line per gauge,
//
//   gaugeNN=Module!Gauge, x, y, w, h
//
// in the window's design pixels (h left out: the gauge keeps its aspect; w
// left out as well: the gauge header's default width). `//` and `;` start a
// comment. Keys and sections this host does not use are ignored; a line it
// cannot read is reported with its number, as is anything the simulator would
// not show as written (a gauge numbered after a gap, a window without title).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// A message about one line of panel.cfg; errors are lines that could not be
// used as written, warnings are the rest.
struct PanelMessage {
    int line; // 1-based; 0 for the file as a whole
    bool error;
    std::string text;
};

// "panel.cfg:12: error: ..." for the user.
std::string describe(const PanelMessage& message, const std::string& file_name);

struct GaugeLine {
    int line;
    int number;          // NN of gaugeNN
    std::string module;  // file name without extension
    std::string gauge;   // the gauge's name inside the module; empty: its only gauge
    int32_t x, y;
    std::optional<int32_t> width, height;
};

struct WindowSection {
    int line;    // of the [WindowNN] header
    int number;  // NN
    std::string title;
    std::optional<int32_t> width, height; // size_mm
    int position = 0;                     // 0 top left ... 4 centre ... 8 bottom right
    bool visible = true;
    std::string ident;
    std::vector<GaugeLine> gauges; // by gauge number, up to the first gap
};

struct PanelConfig {
    std::vector<WindowSection> windows; // by window number
    std::vector<PanelMessage> messages; // in line order
    bool has_errors() const;
};

// Limits of what a panel may ask for, so that a mistyped number gives a
// message instead of a picture of gigabytes.
inline constexpr int32_t MAX_DESIGN_SIZE = 16384;  // a window's or a gauge's width or height
inline constexpr int32_t MAX_DESIGN_OFFSET = 65536; // a gauge's x or y, either sign
inline constexpr int MAX_PANEL_LINES = 100000;
inline constexpr std::uintmax_t MAX_PANEL_FILE_BYTES = 4 << 20;

PanelConfig parse_panel_config(std::string_view text);

// Reads and parses the file; a file that cannot be read gives one error at line 0.
PanelConfig read_panel_config(const std::string& path);

} // namespace panel
