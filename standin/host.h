// The stand-in host: loads a gauge module, drives its service routine and
// element chain frame by frame against a simulation state (sim/), and
// dispatches mouse events to its child areas.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/element_kinds.h"
#include "standin/module_image.h"
#include "sim/state.h"

namespace standin {

// An element as the host sees it after the last chain walk.
struct ElementView {
    ElementHeader* record = nullptr;
    std::array<double, 3> values{}; // by kind: value; x, y; or x, y, rotation
    std::string text;                // string elements

    ElementKind kind() const { return static_cast<ElementKind>(record->kind); }
    const ElementKindInfo& kind_info() const { return ELEMENT_KINDS[record->kind]; }
    uint32_t flags() const { return record->image_flags; }
    bool hidden() const { return (flags() & IMAGE_HIDDEN) != 0; }
    bool bright() const { return (flags() & IMAGE_BRIGHT) != 0; }
};

struct LoadOptions {
    // A host that never writes ImportTable: the module must make no call.
    bool write_import_table = true;
};

// One module file loaded in this process, shared by every Module made of it.
struct LoadedImage;

class Module {
public:
    // Loads the module file, checks its records, writes the host table,
    // calls init and PRE_INITIALIZE. Throws LoadError with a clear message.
    // As the system's loader does, a file already loaded in this process
    // (by this path or another) is not loaded again: the Modules of one file
    // share its one image, which init and PRE_INITIALIZE reach when the
    // first is made and PRE_KILL and deinit when the last is destroyed. A
    // copy of a file is a file of its own.
    Module(const std::string& path, sim::State& simulation, LoadOptions options = {});
    // PRE_KILL, deinit, unload: when no other Module shares the image.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const GaugeLinkage& linkage() const;
    const GaugeImportTable& import_table() const;
    GaugeHeader& header() const;
    std::string name() const { return header().name; }
    // The gauge state word right after the header.
    int32_t first_draw_flag() const;
    // The tooltip text, or nullptr when the gauge has none.
    const char* tooltip() const;
    const std::vector<const MouseArea*>& child_areas() const;
    // A picture the module file carries (a .gau's bitmap resource), as BMP
    // file bytes; empty for a shared object, which carries none.
    std::vector<uint8_t> bitmap(uint32_t id) const;

    void service(int32_t phase, uint32_t extra = 0);
    // Runs call as the host runs the module's own code: its calls through the
    // host table reach this module's simulation state.
    void as_module(const std::function<void()>& call);
    // Visits the chain: refreshes each element's own source variable when it
    // names one, then calls its update callbacks.
    void update_elements();
    // One frame: PRE_UPDATE, the chain walk, PRE_DRAW.
    void run_frame();
    const std::vector<ElementView>& elements() const { return elements_; }

    // Mouse events at gauge pixels; a callback gets the pointer relative to
    // its area's top-left corner. Each returns the number of callback calls.
    int click(int32_t x, int32_t y);
    int press_and_hold(int32_t x, int32_t y, int repeats);
    // One repeat of a button held down: reaches only an area that repeats.
    int repeat(int32_t x, int32_t y);
    int drag(MousePosition start, std::span<const MousePosition> steps);

private:
    template <class Call> void call_module(Call call);
    const MouseArea* area_at(int32_t x, int32_t y, uint32_t event) const;
    int32_t call_area(const MouseArea& area, int32_t x, int32_t y, uint32_t event);
    void start(LoadOptions options);

    sim::State& simulation_;
    std::shared_ptr<LoadedImage> image_;
    std::vector<ElementView> elements_;
};

// Where the build puts a module file's pictures: <module dir>/../artwork/<Name>.
std::string artwork_directory(const std::string& module_path, const std::string& gauge_name);

} // namespace standin
