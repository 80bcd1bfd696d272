/*
 * Turns the text of a panel.cfg into windows with their gauges and a list of messages; a bad line
 * costs a message, not the whole panel. read_panel_config() checks and loads the file, and
 * parse_panel_config() runs a Reader over its text. The Reader passes rows to line(), which sends
 * headers to section() and key=value rows to key(), and these collect titles, windows and gauges
 * in maps by number. What is kept is decided in finish(), after the last row, because titles,
 * sections and gauges may come in any order.
 */
#include "panel/panel_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace panel {

namespace {

std::string_view trim(std::string_view text) {
    const char* blanks = " \t\v\f";
    auto first = text.find_first_not_of(blanks);
    // Text of blanks alone has to return early, since substr() throws when it is given npos as its
    // start. Line ends are not in the set because read() has already split the text there.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower() is undefined for negative values other than EOF, which bytes above 0x7F can be
    // where char is signed; the cast keeps them in range.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The text as a message shows it: cut short, control bytes as '?'.
std::string shown(std::string_view text) {
    std::string out(text.substr(0, 80));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text.size() > 80 ? out + "..." : out;
}

std::optional<int32_t> to_int(std::string_view text) {
    text = trim(text);
    // from_chars() accepts neither blanks nor a leading +, so both are removed first. The whole
    // text must then be used up: 12 and +12 are read, 12px is not, and a number beyond int32_t
    // gives nothing instead of a clipped value.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "gauge07" -> 7 for the prefix "gauge". The simulator looks keys up as
// prefix plus a number of at least two digits, so only that spelling counts.
struct Numbered {
    bool matches = false; // the prefix followed by digits only
    int number = -1;
    bool canonical = false; // spelled as the simulator looks it up
};

// Expects the key in lower case. For the prefix "gauge", gauge07 gives 7 and is canonical; gauge7
// and gauge007 also give 7 but are not, since 7 prints as 07; gauge100 is canonical, and gauge
// alone does not match.
Numbered numbered(const std::string& key, std::string_view prefix) {
    Numbered n;
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return n;
    std::string_view digits(key.data() + prefix.size(), key.size() - prefix.size());
    // At most four digits keep the number well within int, so the result of from_chars() below
    // needs no check.
    if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos) return n;
    n.matches = true;
    std::from_chars(digits.data(), digits.data() + digits.size(), n.number);
    char canonical[16];
    std::snprintf(canonical, sizeof canonical, "%02d", n.number);
    n.canonical = digits == canonical;
    return n;
}

std::string key_name(std::string_view prefix, int number) {
    char text[32];
    // A string_view need not end in a zero byte, hence the explicit length with %.*s.
    std::snprintf(text, sizeof text, "%.*s%02d", int(prefix.size()), prefix.data(), number);
    return text;
}

// A section's name in brackets, as panel.cfg writes it.
std::string section_of(const std::string& name) {
    std::string section;
    section.reserve(name.size() + 2);
    section.append(1, '[').append(name).append(1, ']');
    return section;
}

// A module's file name: letters, digits, '_', '-', '.', blanks inside; never a
// path, so a panel.cfg can only name files of the module folder.
bool plain_file_name(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' ';
    });
}

// Holds the state of reading one text. Use a fresh Reader for each text: read() moves config_ out
// at its end and does not clear the maps.
class Reader {
public:
    PanelConfig read(std::string_view text);

private:
    struct Section {
        int line = 0;
        std::string name;     // lower case
        bool ignored = false; // a second section of the same name
    };
    // A window as its section gave it, before finish() decides whether it is shown. gauge_keys has
    // the numbers seen and gauges those whose line could be read; the difference lets finish()
    // tell a bad line from a missing number.
    struct PendingWindow {
        WindowSection window;
        std::map<std::string, int> keys; // key -> line of its first appearance
        std::map<int, int> gauge_keys; // gauge number -> line, readable or not
        std::map<int, GaugeLine> gauges;
    };
    struct Title {
        int line;
        std::string text;
    };

    // Returns void, as warning() does, so callers can report and leave in one statement. The flag
    // is what separates the two: errors make has_errors() true, warnings do not.
    void error(int line, std::string text) { config_.messages.push_back({line, true, std::move(text)}); }
    void warning(int line, std::string text) { config_.messages.push_back({line, false, std::move(text)}); }

    void line(int number, std::string_view text);
    void section(int number, std::string_view name);
    void key(int number, const std::string& key, std::string_view value, std::string_view text);
    void window_key(PendingWindow& window, int number, const std::string& key, std::string_view value,
                    std::string_view text);
    std::optional<GaugeLine> gauge(int number, int gauge_number, std::string_view value, std::string_view text);
    void finish();

    PanelConfig config_;
    Section section_;
    std::map<std::string, int> sections_seen_;
    std::map<int, Title> titles_;
    // Ordered by number, which finish() relies on to find gaps in a single walk.
    std::map<int, PendingWindow> windows_;
};

PanelConfig Reader::read(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        // Checked before the row is handled, so the message carries the number of the first row
        // left out. finish() still runs on what was read up to there.
        if (++number > MAX_PANEL_LINES) {
            error(number, "more than " + std::to_string(MAX_PANEL_LINES) + " lines; the rest is not read");
            break;
        }
        auto end = text.find_first_of("\r\n");
        std::string_view row = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // \n, \r\n and a lone \r end a row. \r\n is removed as a pair, otherwise it would
            // count as an extra empty row and shift the line numbers in messages.
            text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
        }
        line(number, row);
    }
    finish();
    // finish() adds messages about earlier lines, so the list has to be put in line order. A
    // stable sort keeps messages on the same line in the order they arose.
    std::stable_sort(config_.messages.begin(), config_.messages.end(),
                     [](const PanelMessage& a, const PanelMessage& b) { return a.line < b.line; });
    return std::move(config_);
}

void Reader::line(int number, std::string_view text) {
    std::string_view content = text;
    // npos is the largest value, so min() picks the comment mark that comes first and stays npos
    // when there is none. A mark inside a value cuts it too: a title A//B is read as A.
    auto comment = std::min(content.find("//"), content.find(';'));
    if (comment != std::string_view::npos) content = content.substr(0, comment);
    content = trim(content);
    if (content.empty()) return;
    if (content.front() == '[') {
        // A lone [ is refused here as well, since its last character is also its first. What
        // passes has at least two characters, so the size - 2 below cannot wrap.
        if (content.back() != ']') return error(number, "cannot read '" + shown(trim(text)) + "': no closing ]");
        return section(number, trim(content.substr(1, content.size() - 2)));
    }
    auto equals = content.find('=');
    if (equals == std::string_view::npos || trim(content.substr(0, equals)).empty())
        return error(number, "cannot read '" + shown(trim(text)) + "': neither [section] nor key=value");
    if (section_.name.empty())
        return warning(number, "'" + shown(content) + "' lies before any [section]; ignored");
    // Silent, because section() has already reported the repeated header.
    if (section_.ignored) return;
    // The key is lowered for comparing while the value keeps its case; the full row goes along for
    // use in messages.
    key(number, lower(trim(content.substr(0, equals))), trim(content.substr(equals + 1)), trim(text));
}

void Reader::section(int number, std::string_view name) {
    section_ = {number, lower(name), false};
    // try_emplace() leaves an existing entry alone, so seen->second is still the first line when a
    // name comes again. Names are compared in lower case: [WINDOW00] repeats [Window00].
    auto [seen, first] = sections_seen_.try_emplace(section_.name, number);
    if (!first) {
        section_.ignored = true;
        return warning(number, "[" + shown(name) + "] again (first at line " + std::to_string(seen->second) +
                                   "); the simulator reads the first one, so this one is ignored");
    }
    Numbered window = numbered(section_.name, "window");
    if (!window.matches || section_.name == "window titles") return;
    if (!window.canonical)
        return error(number, "[" + shown(name) + "] should be [" + key_name("Window", window.number) +
                                 "]: the simulator looks windows up by two-digit numbers");
    // The entry is made by the header alone, so a titled window with an empty section is still
    // kept and opens no gap.
    windows_[window.number].window.line = number;
    windows_[window.number].window.number = window.number;
}

void Reader::key(int number, const std::string& key, std::string_view value, std::string_view text) {
    if (section_.name == "window titles") {
        Numbered title = numbered(key, "window");
        if (!title.matches) return;
        if (!title.canonical)
            return error(number, "'" + shown(text) + "': should be " + key_name("Window", title.number) +
                                     "=...: the simulator looks windows up by two-digit numbers");
        auto [it, first] = titles_.try_emplace(title.number, Title{number, std::string(value)});
        if (!first)
            warning(number, key_name("Window", title.number) + " named again (first at line " +
                                std::to_string(it->second.line) + "); the first name counts");
        return;
    }
    Numbered window = numbered(section_.name, "window");
    // A section such as [Window5] already had its error in section(), so its keys are passed over
    // without one each. For a section that gets past this, section() has created the entry looked
    // up below.
    if (!window.matches || !window.canonical) return; // a section this host does not use
    window_key(windows_[window.number], number, key, value, text);
}

void Reader::window_key(PendingWindow& window, int number, const std::string& key, std::string_view value,
                        std::string_view text) {
    Numbered gauge_key = numbered(key, "gauge");
    if (gauge_key.matches) {
        if (!gauge_key.canonical)
            return error(number, "'" + shown(text) + "': should be " + key_name("gauge", gauge_key.number) +
                                     "=...: the simulator looks gauges up by two-digit numbers");
        // Recorded before the value is read, so the number is taken even when gauge() refuses the
        // line: a second gauge03 does not replace a broken first one.
        auto [before, first] = window.gauge_keys.try_emplace(gauge_key.number, number);
        if (!first)
            return error(number, key_name("gauge", gauge_key.number) + " given twice (first at line " +
                                     std::to_string(before->second) + "); this line is not used");
        if (auto g = gauge(number, gauge_key.number, value, text)) window.gauges.emplace(gauge_key.number, *g);
        return;
    }
    static const char* const KNOWN[] = {"size_mm", "position", "visible", "ident"};
    // Other keys are skipped without a message.
    if (std::none_of(std::begin(KNOWN), std::end(KNOWN), [&](const char* k) { return key == k; })) return;
    // Here too the first appearance counts even if its value is refused below; the field then
    // keeps its initial value from WindowSection.
    auto [it, first] = window.keys.try_emplace(key, number);
    if (!first)
        return warning(number, key + " given again (first at line " + std::to_string(it->second) +
                                   "); the first one counts");
    WindowSection& w = window.window;
    if (key == "ident") {
        w.ident = std::string(value);
    } else if (key == "size_mm") {
        auto comma = value.find(',');
        auto width = comma == std::string_view::npos ? std::nullopt : to_int(value.substr(0, comma));
        // 100,200,300 is split at its first comma, which leaves 200,300 as the height, and
        // to_int() refuses that. Without a comma both sizes stay empty and the same error results.
        auto height = comma == std::string_view::npos ? std::nullopt : to_int(value.substr(comma + 1));
        if (!width || !height || *width < 1 || *height < 1 || *width > MAX_DESIGN_SIZE || *height > MAX_DESIGN_SIZE)
            return error(number, "cannot read '" + shown(text) + "': size_mm wants W,H, each 1 to " +
                                     std::to_string(MAX_DESIGN_SIZE));
        w.width = width;
        w.height = height;
    } else if (key == "position") {
        auto position = to_int(value);
        if (!position || *position < 0 || *position > 8)
            return error(number, "cannot read '" + shown(text) + "': position wants 0 to 8");
        w.position = *position;
    } else {
        auto visible = to_int(value);
        if (!visible || (*visible != 0 && *visible != 1))
            return error(number, "cannot read '" + shown(text) + "': visible wants 0 or 1");
        w.visible = *visible == 1;
    }
}

std::optional<GaugeLine> Reader::gauge(int number, int gauge_number, std::string_view value, std::string_view text) {
    auto fail = [&](const std::string& why) {
        error(number, "cannot read '" + shown(text) + "': " + why);
        return std::nullopt;
    };
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        auto comma = value.find(',', start);
        // With no comma left, comma - start reaches far beyond the end and substr() clips it to
        // the rest. A trailing comma yields an empty last field, which the number check below
        // refuses.
        fields.push_back(trim(value.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fields.size() < 3 || fields.size() > 5) return fail("wants Module!Gauge, x, y, w, h (h or w, h may be left out)");
    GaugeLine g{number, gauge_number, {}, {}, 0, 0, std::nullopt, std::nullopt};
    std::string_view name = fields[0];
    auto bang = name.find('!');
    g.module = std::string(trim(name.substr(0, bang)));
    // Without a ! the gauge name stays empty and is accepted; a ! with nothing after it is refused
    // below.
    if (bang != std::string_view::npos) g.gauge = std::string(trim(name.substr(bang + 1)));
    if (!plain_file_name(g.module)) return fail("'" + shown(g.module) + "' is not a module file name");
    if (bang != std::string_view::npos && !plain_file_name(g.gauge))
        return fail("'" + shown(g.gauge) + "' is not a gauge name");
    // The limit of five fields keeps i - 1 within these four slots, and the minimum of three
    // ensures that x and y are set. Clock!Main,10,20,100 fills 10, 20 and 100, so w is 100 and h
    // is left out.
    std::optional<int32_t> numbers[4];
    for (size_t i = 1; i < fields.size(); ++i) {
        numbers[i - 1] = to_int(fields[i]);
        if (!numbers[i - 1]) return fail("'" + shown(fields[i]) + "' is not a whole number");
    }
    g.x = *numbers[0];
    g.y = *numbers[1];
    // Compared as they are: the magnitude of INT32_MIN is no int32_t.
    if (g.x < -MAX_DESIGN_OFFSET || g.x > MAX_DESIGN_OFFSET || g.y < -MAX_DESIGN_OFFSET || g.y > MAX_DESIGN_OFFSET)
        return fail("x and y must lie within " + std::to_string(MAX_DESIGN_OFFSET) + " of the window's corner");
    g.width = numbers[2];
    g.height = numbers[3];
    for (const auto& size : {g.width, g.height})
        if (size && (*size < 1 || *size > MAX_DESIGN_SIZE))
            return fail("w and h must be 1 to " + std::to_string(MAX_DESIGN_SIZE));
    return g;
}

// Windows and gauges in number order, up to the first gap: the simulator
// stops reading there, so what follows a gap is reported, not shown.
void Reader::finish() {
    for (auto& [number, title] : titles_)
        if (!windows_.count(number))
            error(title.line, key_name("Window", number) + " has no " + section_of(key_name("Window", number)) + " section");
    int expected_window = 0;
    for (auto& [number, pending] : windows_) {
        auto title = titles_.find(number);
        if (title == titles_.end()) {
            error(pending.window.line, section_of(key_name("Window", number)) +
                                           " is not named in [Window Titles]; the simulator does not show it");
            continue;
        }
        // expected_window advances just for windows that are kept. If Window01 has no title, a
        // titled Window02 is therefore reported as following a gap, and so are titled windows
        // after it.
        if (number != expected_window) {
            error(pending.window.line, section_of(key_name("Window", number)) + " follows a gap (no " +
                                           key_name("Window", expected_window) +
                                           "); the simulator stops reading windows at the gap");
            continue;
        }
        ++expected_window;
        WindowSection window = pending.window;
        window.title = title->second.text;
        // A gauge key whose line could not be read still counts as there.
        int expected_gauge = 0;
        for (auto& [gauge_number, line] : pending.gauge_keys) {
            // With gauge00 and gauge02 but no gauge01, gauge02 is reported and dropped. If gauge01
            // is there but unreadable, it is merely missing from window.gauges, and gauge02 is
            // kept.
            if (gauge_number != expected_gauge) {
                error(line, key_name("gauge", gauge_number) + " follows a gap (no " +
                                key_name("gauge", expected_gauge) + "); the simulator stops reading gauges at the gap");
                continue;
            }
            ++expected_gauge;
            auto gauge = pending.gauges.find(gauge_number);
            if (gauge != pending.gauges.end()) window.gauges.push_back(gauge->second);
        }
        config_.windows.push_back(std::move(window));
    }
}

} // namespace

bool PanelConfig::has_errors() const {
    return std::any_of(messages.begin(), messages.end(), [](const PanelMessage& m) { return m.error; });
}

std::string describe(const PanelMessage& message, const std::string& file_name) {
    std::string where = message.line > 0 ? file_name + ":" + std::to_string(message.line) : file_name;
    return where + ": " + (message.error ? "error: " : "") + message.text;
}

PanelConfig parse_panel_config(std::string_view text) { return Reader().read(text); }

PanelConfig read_panel_config(const std::string& path) {
    auto failed = [](const std::string& why) {
        PanelConfig config;
        config.messages.push_back({0, true, "cannot read the file: " + why});
        return config;
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return failed(error ? error.message() : "not a file");
    auto size = std::filesystem::file_size(path, error);
    if (error) return failed(error.message());
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > MAX_PANEL_FILE_BYTES) return failed("larger than " + std::to_string(MAX_PANEL_FILE_BYTES) + " bytes");
    std::ifstream file(path, std::ios::binary);
    std::string text(size, '\0');
    if (!file.read(text.data(), static_cast<std::streamsize>(size))) return failed(std::strerror(errno));
    return parse_panel_config(text);
}

} // namespace panel
