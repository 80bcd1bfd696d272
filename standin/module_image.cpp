#include "standin/module_image.h"

#include <dlfcn.h>

#include <fstream>

#include "standin/module_file.h"
#if STANDIN_LOADS_PE
#include "standin/pe/pe_module.h"
#endif

namespace standin {

namespace {

GaugeHostTable native_host_table = [] {
    GaugeHostTable table{};
    table.trigger_key_event = host_trigger_key_event;
    table.lookup_var = host_lookup_var;
    return table;
}();

// A shared object of this build, through the system's loader: the host calls
// its routines directly, in the platform's own convention.
class SharedObject : public ModuleImage {
public:
    explicit SharedObject(const std::string& path) {
        // The loader would crash on a damaged file: look at it first.
        if (std::string fault = module_file_fault(path); !fault.empty())
            throw LoadError(path + ": cannot load as a module: " + fault);
        // A name without a slash would make dlopen search the library path.
        std::string file = path.find('/') == std::string::npos ? "./" + path : path;
        library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) {
            const char* why = dlerror();
            throw LoadError(path + ": cannot load as a module: " + (why ? why : "unknown error"));
        }
    }
    ~SharedObject() override { dlclose(library_); }

    void* find_export(const char* name) const override { return dlsym(library_, name); }
    GaugeHostTable* host_table() const override { return &native_host_table; }
    std::vector<uint8_t> bitmap(uint32_t) const override { return {}; }

    void call(ModuleRoutine routine) override { routine(); }
    void call(ServiceRoutine routine, GaugeHeader* gauge, int32_t phase, uint32_t extra) override {
        routine(gauge, phase, extra);
    }
    double call(UpdateCallback update, ElementHeader* element) override { return update(element); }
    int32_t call(MouseCallback callback, MousePosition* position, uint32_t event) override {
        return callback(position, event);
    }

private:
    void* library_ = nullptr;
};

bool starts_with_mz(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

} // namespace

std::unique_ptr<ModuleImage> open_module_image(const std::string& path) {
    if (starts_with_mz(path)) {
#if STANDIN_LOADS_PE
        return open_pe_module(path);
#else
        throw LoadError(path + ": cannot load as a module: a Windows DLL; this build loads .so files "
                               "(the i386 build loads .gau files, through qemu-i386)");
#endif
    }
    return std::make_unique<SharedObject>(path);
}

} // namespace standin
