// A module file as the stand-in host runs it: the system's loader for a
// shared object of this build (.so), the PE32 loader for a deliverable (.gau,
// 32-bit x86 builds only). The host reaches the module's exports, gives it
// its host table and calls its routines only through this interface, so that
// each image calls in its module's own convention.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/records.h"

namespace standin {

class LoadError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the host table's two functions do, in whatever convention a module
// calls them: reach the simulation state of the module this thread calls.
int32_t host_trigger_key_event(uint32_t id, uint32_t value);
void host_lookup_var(MODULE_VAR* var);

// Addresses the module's own image spans in this process: [begin, end), and
// whether its code lies there.
struct ImageRange {
    uintptr_t begin;
    uintptr_t end;
    bool code;
};

class ModuleImage {
public:
    virtual ~ModuleImage() = default;

    // The address of an export, or nullptr.
    virtual void* find_export(const char* name) const = 0;
    // The host function table in the module's calling convention.
    virtual GaugeHostTable* host_table() const = 0;
    // A picture the module carries itself (a bitmap resource), as BMP file
    // bytes; empty when the image carries none by that id.
    virtual std::vector<uint8_t> bitmap(uint32_t id) const = 0;
    // What the image spans (a shared object's loaded segments, a PE image's
    // SizeOfImage and its code sections): where every record it gives lies.
    virtual std::span<const ImageRange> ranges() const = 0;

    // The module's routines, called in its convention. A routine that breaks
    // the convention (a callback that does not pop its arguments) throws
    // LoadError naming it.
    virtual void call(ModuleRoutine routine) = 0;
    virtual void call(ServiceRoutine routine, GaugeHeader* gauge, int32_t phase, uint32_t extra) = 0;
    virtual double call(UpdateCallback update, ElementHeader* element) = 0;
    virtual int32_t call(MouseCallback callback, MousePosition* position, uint32_t event) = 0;
};

// Opens a module file: checks it and loads it by what it is. Throws LoadError
// with a clear message naming the file.
std::unique_ptr<ModuleImage> open_module_image(const std::string& path);

} // namespace standin
