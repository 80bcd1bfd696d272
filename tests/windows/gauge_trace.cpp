// gauge-trace: a small console host that loads gauge modules through the
// system's own loader (LoadLibraryA on Windows, dlopen elsewhere), writes
// ImportTable, runs init and the service phases, walks each chain over
// random states and clicks and drags every mouse area, printing everything
// the host sees as one trace. Built with the deliverables' toolchain it runs
// the .gau files under Windows' (or Wine's) loader; built natively it runs
// the same sources' shared objects: the two traces must be the same, byte
// for byte. It depends on host/ alone.
//
//   gauge-trace [--frames N] [--seed S] [--relocate] [--x87-24|--x87-64] [--locale NAME] MODULE...
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/element_kinds.h"
#include "host/tokens.h"

namespace {

// Control runs from the command line into one load, check, run and unload per module, in the order
// given. The modules reach back through a host table of two functions: one reads the simulated
// variables and notes which ids were asked for, the other collects key events. Those noted ids
// decide which variables get random values on the next frame, so a module's own reads steer its
// test. Trace text gathers in one shared string and goes to stdout in blocks, while messages about
// refusals go to stderr and stay out of the comparison.
const char USAGE[] =
    "usage: gauge-trace [--frames N] [--seed S] [--relocate] [--x87-24|--x87-64] [--locale NAME] MODULE...\n"
    "  loads each module through the system's loader, runs N random frames (default 1000) and\n"
    "  every mouse area, and prints what the host sees. Windows only: --relocate loads each\n"
    "  module away from its preferred base, --x87-24 and --x87-64 set the x87 unit's precision,\n"
    "  --locale sets the C runtime's locale (a decimal comma, say) before the modules run.\n";

// ---- the simulation the host table reaches ---------------------------------

std::map<uint32_t, double> variables;
// Ids the module has asked for, kept sorted. The frame loop draws random values in this order, so
// the numbers given out do not depend on the order of the lookups within a frame.
std::set<uint32_t> looked_up;
std::vector<std::pair<uint32_t, uint32_t>> key_events;

// The cap bounds memory for a module that sends events on frames where no mouse area is used, as
// the list is emptied only before an area is tried.
int32_t GAUGE_CALL trigger_key_event(uint32_t id, uint32_t value) {
    if (key_events.size() < 4096) key_events.push_back({id, value});
    return 0;
}

// A variable that has no value yet reads as 0.0 and is not added to the map. Its id is noted all
// the same, so it gets a random value from the next frame on.
void GAUGE_CALL lookup_var(MODULE_VAR* var) {
    if (var == nullptr) return;
    looked_up.insert(var->id);
    auto it = variables.find(var->id);
    var->value = it == variables.end() ? 0.0 : it->second;
}

// Built once, before main, with the entries not set here left zero. Modules receive its address,
// so it has to outlive them all.
GaugeHostTable host_table = [] {
    GaugeHostTable table{};
    table.trigger_key_event = trigger_key_event;
    table.lookup_var = lookup_var;
    return table;
}();

// ---- the system's loader -----------------------------------------------------

#if defined(_WIN32)
using Library = HMODULE;
Library load(const std::string& path) { return LoadLibraryA(path.c_str()); }
void* find(Library library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}
void unload(Library library) { FreeLibrary(library); }
// GetModuleHandleA takes no reference, so asking does not keep the library loaded and there is
// nothing to release.
bool sound_library_held() { return GetModuleHandleA("GaugeSound") != nullptr; }

// Reserves the module's preferred base so that the loader must relocate it.
// Returns the reservation (released after the load), or nullptr.
void* reserve_preferred_base(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    unsigned char header[4096] = {};
    const size_t n = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    // Reads four bytes of the header, or gives 0 where they would pass the end of what was read,
    // so a short file fails the checks below.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        if (at + 4 <= n) std::memcpy(&v, header + at, 4);
        return v;
    };
    // The word at 0x3C is the offset of the PE signature. Testing n first keeps n - 0x60 from
    // wrapping, and that margin covers the last field read, which ends at pe + 84.
    const uint32_t pe = u32(0x3C);
    if (n < 0x100 || pe > n - 0x60 || u32(pe) != 0x00004550) return nullptr;
    // 24 bytes of signature and file header come before the optional header, where a 32-bit image
    // has its base at 28 and its size at 56.
    const uint32_t image_base = u32(pe + 24 + 28), image_size = u32(pe + 24 + 56);
    // Gives nullptr when part of the range is already in use; the caller then refuses the module.
    return VirtualAlloc(reinterpret_cast<void*>(uintptr_t{image_base}), image_size, MEM_RESERVE, PAGE_NOACCESS);
}
#else
using Library = void*;
Library load(const std::string& path) {
    // dlopen searches the library path for a name without a slash; "./" makes it take the file in
    // the current directory.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a run. RTLD_LOCAL
    // keeps one module's symbols, such as Linkage, from serving another.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* find(Library library, const char* name) { return dlsym(library, name); }
void unload(Library library) { dlclose(library); }
bool sound_library_held() {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, but that handle counts as
    // a reference. Without the dlclose, the question itself would keep the library in memory.
    void* handle = dlopen("GaugeSound.so", RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}
#endif

// ---- random states -----------------------------------------------------------

// splitmix64: the same numbers from every compiler and runtime.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, as many as a double holds exactly, scaled to the range from 0 up to but not
    // including 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // n must not be 0.
    uint64_t below(uint64_t n) { return next() % n; }
};

double from_bits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Values a simulation gives and values none gives: NaN of both signs,
// infinities, both zeros, huge and tiny values, halves at rounding edges.
const uint64_t SPECIAL_BITS[] = {
    0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull, 0x7FF0000000000000ull,
    0xFFF0000000000000ull, 0x0000000000000000ull, 0x8000000000000000ull, 0x7FEFFFFFFFFFFFFFull,
    0xFFEFFFFFFFFFFFFFull, 0x0010000000000000ull, 0x0000000000000001ull,
};
// Many sit just past a limit: 1e39 is too large for a float, 2147483648 is one above the int32
// range, and 16777217 is the first whole number a float cannot hold. Reordering or adding entries
// changes the trace of a given seed.
const double SPECIAL_VALUES[] = {
    1e300, -1e300, 3.4e38, 1e39, -1e39, 2147483648.0, -2147483649.0, 4294967296.0, 16777217.0,
    0.5, -0.5, 1.0, 359.5, 99999.5, 0.125, 2.675, 1e-7, 9.5, -9.5,
};

// One draw picks the kind of value and a second picks the value, so the sequence does not hang on
// the order a compiler evaluates operands.
double random_value(Random& random) {
    switch (random.below(6)) {
    case 0: return from_bits(SPECIAL_BITS[random.below(std::size(SPECIAL_BITS))]);
    case 1: return SPECIAL_VALUES[random.below(std::size(SPECIAL_VALUES))];
    case 2: return -1e6 + 2e6 * random.unit();
    case 3: return -2.0 + 4.0 * random.unit();
    // Steps of one half from -720 to 720: a draw of 1441 gives 0.5. The cast to a signed type
    // comes before the subtraction, which would otherwise wrap for draws below 1440.
    case 4: return static_cast<double>(static_cast<int64_t>(random.below(2881)) - 1440) / 2;
    default: return 5000.0 * random.unit();
    }
}

// ---- the trace -----------------------------------------------------------------

std::string out;

// Writes the lowest digits of v, highest first and padded with zeros: 0xA in two digits is "0a".
void put_hex(uint64_t v, int digits) {
    static const char HEX[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) out += HEX[(v >> (4 * i)) & 15];
}

void put_number(int64_t v) { out += std::to_string(v); }

// A value by its bits, any NaN as "nan" (its payload is the FPU's, not the module's).
void put_value(double v) {
    if (v != v) {
        out += "nan";
        return;
    }
    // 1.0 comes out as 3ff0000000000000. Bits show a difference in the last place and owe nothing
    // to the locale's decimal point.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_hex(bits, 16);
}

void put_text(const char* text, size_t length) {
    out += '\'';
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Quote and backslash are escaped too, so the closing quote is unambiguous; a byte 0xB0
        // prints as \xb0.
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            put_hex(c, 2);
        }
    }
    out += '\'';
}

void flush() {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

// ---- one module ------------------------------------------------------------------

constexpr size_t GUARD_BYTES = 64;
// Fills the whole text buffer at first; after the run of an update, a changed byte beyond the text
// part shows an overrun.
constexpr unsigned char GUARD = 0xA5;
// Bounds for lists that end by a marker: without them a chain that loops back on itself would be
// walked forever.
constexpr int MAX_ELEMENTS = 1024, MAX_AREAS = 1024;

struct Options {
    long frames = 1000;
    uint64_t seed = 1;
    bool relocate = false;
};

// Copies the bytes out, so the field at that offset needs no particular alignment. T must match
// what the element kind keeps there.
template <class T> T field_at(const ElementHeader* e, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(e) + offset, sizeof value);
    return value;
}

// The pointers lead into the loaded module's memory and are valid until it is unloaded. The text
// buffers belong to this struct, and the module writes into them, so the struct must outlive the
// module's run.
struct Gauge {
    GaugeLinkage* linkage;
    GaugeHeader* header;
    std::vector<ElementHeader*> elements;
    std::vector<const MouseArea*> areas;
    // Each string element's buffer, with guard bytes after it.
    std::vector<std::vector<char>> buffers;
};

void service(Gauge& gauge, int32_t phase) { gauge.header->service(gauge.header, phase, 0); }

// Refreshes each element's own source variables, calls its update callbacks
// and prints the element: kind, flags, values, text.
void walk_chain(Gauge& gauge) {
    // Counts string elements only, in chain order, which is the order the buffers were made in.
    size_t text = 0;
    for (size_t i = 0; i < gauge.elements.size(); ++i) {
        ElementHeader* e = gauge.elements[i];
        // The index is in range because check_records refuses a module with an unknown kind.
        const ElementKindInfo& kind = ELEMENT_KINDS[e->kind];
        for (uint32_t s = 0; s < kind.source_count; ++s) {
            auto* source = reinterpret_cast<MODULE_VAR*>(reinterpret_cast<char*>(e) + kind.sources[s]);
            // An id of 0 marks a source that is not in use. Looking the others up here also notes
            // their ids for the random values.
            if (source->id != 0) lookup_var(source);
        }
        out += " e";
        put_number(static_cast<int64_t>(i + 1));
        for (uint32_t v = 0; v < kind.values; ++v) {
            auto update = field_at<UpdateCallback>(e, kind.callbacks[v]);
            out += ' ';
            // A slot without a callback prints as 0.0, so the number of values per kind stays
            // fixed.
            put_value(update != nullptr ? update(e) : 0.0);
        }
        // Flags and text are read after the callbacks, so changes made by them show in the same
        // frame.
        out += " f";
        put_hex(e->image_flags, 8);
        if (e->kind == ELEMENT_STRING) {
            const std::vector<char>& buffer = gauge.buffers[text++];
            out += ' ';
            put_text(buffer.data(), strnlen(buffer.data(), GAUGE_STRING_BUFFER_BYTES));
            // An overrun is marked in the trace and the run goes on.
            for (size_t g = GAUGE_STRING_BUFFER_BYTES; g < buffer.size(); ++g)
                if (static_cast<unsigned char>(buffer[g]) != GUARD) {
                    out += " OVERRUN";
                    break;
                }
        }
    }
}

const MouseArea* area_at(const Gauge& gauge, int32_t x, int32_t y, uint32_t event) {
    for (const MouseArea* a : gauge.areas) {
        // Sums are made in 64 bits, as a corner near the int32 limit plus a width would overflow.
        // The right and bottom edges are outside: x = 1 with width 40 holds 1 to 40. Where areas
        // overlap, the first in the list wins, and it must have every bit of the event.
        const int64_t left = a->x, top = a->y;
        if ((a->flags & event) == event && x >= left && x < left + a->width && y >= top && y < top + a->height)
            return a;
    }
    return nullptr;
}

// A coordinate held to the int32 range (a record's corner may lie anywhere).
int32_t held(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The callback gets the pointer relative to the area's corner, so a pointer at y = 162 on an area
// at y = 42 arrives as 120.
void call_area(const MouseArea& area, int32_t x, int32_t y, uint32_t event) {
    MousePosition position{held(int64_t{x} - area.x), held(int64_t{y} - area.y)};
    area.target.callback(&position, event);
}

// Every area, at one of its corners (turning with the frame): a press held
// for two repeats, or a drag to its middle; then the key events it sent.
void use_mouse_areas(Gauge& gauge, long frame) {
    for (size_t k = 0; k < gauge.areas.size(); ++k) {
        const MouseArea& a = *gauge.areas[k];
        // Called on multiples of 50, this gives top left at frame 0, top right at 50, bottom left
        // at 100, bottom right at 150, then again from the start. The minus 1 keeps the point on
        // the last column inside.
        const int32_t x = held(int64_t{a.x} + (frame / 50 % 2 == 0 ? 0 : int64_t{a.width} - 1));
        const int32_t y = held(int64_t{a.y} + (frame / 100 % 2 == 0 ? 0 : int64_t{a.height} - 1));
        key_events.clear();
        if (a.flags & MOUSE_LEFT_DRAG) {
            // The area hit may be an earlier one that covers this corner; its events are still
            // printed under the number of area k.
            if (const MouseArea* hit = area_at(gauge, x, y, MOUSE_LEFT_DRAG)) {
                call_area(*hit, x, y, MOUSE_LEFT_DRAG);
                // The second step goes to the area the drag began in, without a new search,
                // wherever the pointer now is.
                call_area(*hit, x, held(int64_t{a.y} + a.height / 2), MOUSE_LEFT_DRAG);
            }
        } else if (const MouseArea* hit = area_at(gauge, x, y, MOUSE_LEFT_SINGLE)) {
            call_area(*hit, x, y, MOUSE_LEFT_SINGLE);
            for (int r = 0; r < 2; ++r)
                if (const MouseArea* held = area_at(gauge, x, y, MOUSE_LEFT_SINGLE | MOUSE_REPEAT))
                    call_area(*held, x, y, MOUSE_LEFT_SINGLE | MOUSE_REPEAT);
        }
        out += "area ";
        put_number(static_cast<int64_t>(k + 1));
        out += " at ";
        put_number(x);
        out += ',';
        put_number(y);
        out += ':';
        for (auto [id, value] : key_events) {
            out += ' ';
            put_number(id);
            out += '=';
            // Values are unsigned here: a lever value of -181 prints as 4294967115.
            put_number(value);
        }
        out += '\n';
    }
}

// Checks the records the host walks; a message naming what is wrong, or "".
std::string check_records(Gauge& gauge) {
    // The id is checked before the rest of the record is read. The tests below stop at the first
    // that fails, so no null pointer is followed.
    if (gauge.linkage->module_id != LINKAGE_MODULE_ID) return "Linkage has another module id";
    gauge.header = gauge.linkage->gauges[0];
    if (gauge.header == nullptr || gauge.header->chain_root == nullptr || *gauge.header->chain_root == nullptr ||
        gauge.header->service == nullptr || gauge.header->mouse_areas == nullptr)
        return "incomplete gauge header";
    // Follows the first element of each linked list, from the root on.
    for (ElementHeader* e = *gauge.header->chain_root; e != nullptr;
         e = e->next != nullptr ? e->next->elements[0] : nullptr) {
        if (gauge.elements.size() == MAX_ELEMENTS) return "element chain without end";
        if (e->kind >= ELEMENT_KIND_COUNT) return "an element of unknown kind";
        gauge.elements.push_back(e);
    }
    for (const MouseArea* a = gauge.header->mouse_areas;; ++a) {
        // Tested before the entry is read, so at most MAX_AREAS entries are looked at, the end
        // marker included.
        if (a - gauge.header->mouse_areas == MAX_AREAS) return "mouse area list without end";
        if (a->type == MOUSE_END_OF_LIST) break;
        if (a->type == MOUSE_CHILD && a->target.callback == nullptr) return "child area without a callback";
        // Entries of other types are passed over, so area numbers in the trace count child areas
        // alone.
        if (a->type == MOUSE_CHILD) gauge.areas.push_back(a);
    }
    return "";
}

// Drops folder and last extension, so that the .gau and the .so of one gauge print the same name.
std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Loads, runs and unloads one module; false when it cannot be run.
bool trace_module(const std::string& path, const Options& options) {
#if defined(_WIN32)
    void* reserved = nullptr;
    if (options.relocate && (reserved = reserve_preferred_base(path)) == nullptr) {
        std::fprintf(stderr, "gauge-trace: %s: cannot reserve its preferred base\n", path.c_str());
        return false;
    }
#endif
    Library library = load(path);
#if defined(_WIN32)
    // The reservation has done its work once the loader has placed the module. From here on the
    // pointer serves only as an address to compare.
    if (reserved != nullptr) VirtualFree(reserved, 0, MEM_RELEASE);
    if (library != nullptr && options.relocate && reinterpret_cast<void*>(library) == reserved) {
        std::fprintf(stderr, "gauge-trace: %s: loaded at its preferred base all the same\n", path.c_str());
        return false;
    }
#endif
    if (library == nullptr) {
        std::fprintf(stderr, "gauge-trace: %s: the system's loader refuses it\n", path.c_str());
        return false;
    }
    Gauge gauge{};
    gauge.linkage = static_cast<GaugeLinkage*>(find(library, "Linkage"));
    auto* import_table = static_cast<GaugeImportTable*>(find(library, "ImportTable"));
    std::string fault = gauge.linkage == nullptr || import_table == nullptr ? "no Linkage or ImportTable export"
                                                                          : check_records(gauge);
    // The run writes the host table's address into entry 0, so that entry must be the one meant
    // for it.
    if (fault.empty() && import_table->entries[0].id != GAUGE_IMPORT_HOST_TABLE_ID) fault = "no host table entry";
    if (!fault.empty()) {
        std::fprintf(stderr, "gauge-trace: %s: %s\n", path.c_str(), fault.c_str());
        // module_init has not been called yet, so there is no module_deinit to match.
        unload(library);
        return false;
    }

    out += "module ";
    out += base_name(path);
    out += " gauge ";
    out += gauge.header->name != nullptr ? gauge.header->name : "(no name)";
    out += " elements ";
    put_number(static_cast<int64_t>(gauge.elements.size()));
    out += " areas ";
    put_number(static_cast<int64_t>(gauge.areas.size()));
    out += '\n';

    // Starting empty, and with the seed set anew below, makes a module's trace independent of the
    // modules run before it.
    variables.clear();
    looked_up.clear();
    // Set before module_init, so that init and the first service call can already reach the host.
    import_table->entries[0].host_table = &host_table;
    for (ElementHeader* e : gauge.elements) {
        if (e->kind != ELEMENT_STRING) continue;
        gauge.buffers.emplace_back(GAUGE_STRING_BUFFER_BYTES + GUARD_BYTES, static_cast<char>(GUARD));
        // A module that has written no text yet prints '' and not a run of guard bytes.
        gauge.buffers.back()[0] = '\0';
        // This pointer survives later growth of the outer vector, which moves the inner vectors
        // without moving their bytes. A container that stores short text inside itself would break
        // that.
        reinterpret_cast<StringElement*>(e)->text_buffer = gauge.buffers.back().data();
    }
    if (gauge.linkage->module_init != nullptr) gauge.linkage->module_init();
    service(gauge, PANEL_SERVICE_PRE_INITIALIZE);

    // A first powered frame finds what the module reads.
    variables[token::electrical_power] = 1;
    Random random{options.seed};
    // Frame -1 runs with power at 1 and the other variables at 0, to collect the ids; --frames
    // 1000 therefore prints 1001 frames.
    for (long frame = -1; frame < options.frames; ++frame) {
        if (frame >= 0) {
            for (uint32_t id : looked_up) variables[id] = random_value(random);
            // Comes after the random values so that it overrides them: power is 0 at frames 0 and
            // 10, 1 at frames 5 and 15.
            if (frame % 5 == 0) variables[token::electrical_power] = static_cast<double>(frame % 2);
        }
        service(gauge, PANEL_SERVICE_PRE_UPDATE);
        out += "frame ";
        put_number(frame);
        out += ':';
        walk_chain(gauge);
        service(gauge, PANEL_SERVICE_PRE_DRAW);
        out += '\n';
        // Frame -1 is left out, since -1 % 50 is -1. Mouse use follows the draw, so what it
        // changes in the module shows from the next frame.
        if (frame % 50 == 0) use_mouse_areas(gauge, frame);
        if (out.size() > (1u << 20)) flush();
    }
    out += "sound library held while running: ";
    out += sound_library_held() ? "yes" : "no";

    service(gauge, PANEL_SERVICE_PRE_KILL);
    if (gauge.linkage->module_deinit != nullptr) gauge.linkage->module_deinit();
    // Cleared after module_deinit, which may still call the host.
    import_table->entries[0].host_table = nullptr;
    unload(library);
    out += ", after unloading: ";
    out += sound_library_held() ? "yes" : "no";
    out += '\n';
    flush();
    return true;
}

// The whole text must be a number in range: "12x" fails because end stops at the x, an empty text
// because end does not move. errno is cleared first, as strtoll sets it on overflow but does not
// reset it. value is written even when the answer is false.
bool parse_number(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY); // the trace's lines end as the native one's
#endif
    Options options;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long long n = 0;
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if ((arg == "--frames" || arg == "--seed" || arg == "--locale") && i + 1 >= argc) {
            std::fprintf(stderr, "gauge-trace: %s needs a value\n%s", arg.c_str(), USAGE);
            return 2;
        } else if (arg == "--frames") {
            // Taking the next argument is in bounds, because the branch above has refused an
            // option that comes last.
            if (!parse_number(argv[++i], 0, 100000000, n)) {
                std::fprintf(stderr, "gauge-trace: --frames takes 0 to 100000000, not '%s'\n", argv[i]);
                return 2;
            }
            // The limit of 100000000 also fits a long of 32 bits, as on Windows.
            options.frames = static_cast<long>(n);
        } else if (arg == "--seed") {
            if (!parse_number(argv[++i], 0, INT64_MAX, n)) {
                std::fprintf(stderr, "gauge-trace: --seed takes a number from 0, not '%s'\n", argv[i]);
                return 2;
            }
            options.seed = static_cast<uint64_t>(n);
        } else if (arg == "--relocate") {
            options.relocate = true;
        } else if (arg == "--x87-24" || arg == "--x87-64") {
#if defined(_WIN32)
            // Takes effect while the arguments are read, so it covers modules named before it too.
            // Elsewhere the option is accepted and does nothing.
            _controlfp(arg == "--x87-24" ? _PC_24 : _PC_64, _MCW_PC);
#endif
        } else if (arg == "--locale") {
            // The name is consumed on every platform, or it would be taken for a module path.
            const char* name = argv[++i];
#if defined(_WIN32)
            if (std::setlocale(LC_ALL, name) == nullptr) {
                std::fprintf(stderr, "gauge-trace: no locale '%s'\n", name);
                return 2;
            }
            std::fprintf(stderr, "gauge-trace: locale %s, decimal point '%s'\n", name, std::localeconv()->decimal_point);
#else
            (void)name;
#endif
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "gauge-trace: unknown argument '%s'\n%s", arg.c_str(), USAGE);
            return 2;
        } else {
            modules.push_back(arg);
        }
    }
    if (modules.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    int status = 0;
    // A refused module sets the exit status to 1 and the rest still run; 2 is kept for a bad
    // command line.
    for (const std::string& module : modules)
        if (!trace_module(module, options)) status = 1;
    std::fflush(stdout);
    return status;
}
