/*
 * Chooses the loader for a module file by its first two bytes. A file that starts with MZ goes to
 * the PE loader where the build has one and is refused elsewhere; anything else must pass
 * module_file_fault and is then opened with dlopen. A shared object's segments are recorded once
 * at load, and its library handle is held until the image is destroyed. Addresses from find_export
 * therefore must not be used after that.
 */
#include "standin/module_image.h"

#include <dlfcn.h>
#include <link.h>

#include <fstream>
#include <string_view>

#include "standin/module_file.h"
#if STANDIN_LOADS_PE
#include "standin/pe/pe_module.h"
#endif

namespace standin {

namespace {

// One table serves all shared objects in the process. The braces zero it first, so an entry not
// set here is null.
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
        // RTLD_NOW resolves every function at load, so a missing symbol fails here and not in the
        // middle of a frame. RTLD_LOCAL keeps one module's symbols from serving another's lookups.
        library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) {
            // Read once and kept, because dlerror clears its message when read and would return
            // null the second time.
            const char* why = dlerror();
            throw LoadError(path + ": cannot load as a module: " + (why ? why : "unknown error"));
        }
        find_segments();
    }
    ~SharedObject() override { dlclose(library_); }

    void* find_export(const char* name) const override { return dlsym(library_, name); }
    GaugeHostTable* host_table() const override { return &native_host_table; }
    std::vector<uint8_t> bitmap(uint32_t) const override { return {}; }
    std::span<const ImageRange> ranges() const override { return segments_; }

    void call(ModuleRoutine routine) override { routine(); }
    void call(ServiceRoutine routine, GaugeHeader* gauge, int32_t phase, uint32_t extra) override {
        routine(gauge, phase, extra);
    }
    double call(UpdateCallback update, ElementHeader* element) override { return update(element); }
    int32_t call(MouseCallback callback, MousePosition* position, uint32_t event) override {
        return callback(position, event);
    }

private:
    // The library's loadable segments, from the program headers of the one
    // object the loader lists at its load address under its name.
    void find_segments() {
        link_map* map = nullptr;
        // Failing to get the link map does not fail the load; the ranges just stay empty.
        if (dlinfo(library_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return;
        struct Search {
            const link_map* map;
            std::vector<ImageRange>* segments;
        } search{map, &segments_};
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                auto* s = static_cast<Search*>(data);
                // Returning 0 moves on to the next loaded object; the 1 below ends the walk once
                // the match is recorded.
                if (info->dlpi_addr != s->map->l_addr || info->dlpi_name == nullptr ||
                    std::string_view(info->dlpi_name) != s->map->l_name)
                    return 0;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD) continue;
                    // Segment addresses are relative to the load address: 0x1000 in an object
                    // loaded at 0x70000000 begins at 0x70001000. The end uses the size in memory,
                    // not in the file, so zero-filled data counts too.
                    const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                    s->segments->push_back({begin, begin + segment.p_memsz, (segment.p_flags & PF_X) != 0});
                }
                return 1;
            },
            &search);
    }

    void* library_ = nullptr;
    std::vector<ImageRange> segments_;
};

// A missing or shorter file gives false and so goes on to SharedObject, whose check comes before
// dlopen.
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
