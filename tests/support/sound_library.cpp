/*
 * Holds the counters the test sound library looks up by symbol name, and links the built libraries
 * into the loader's search directory.
 */
#include "tests/support/sound_library.h"

#include <dlfcn.h>

#include <filesystem>

#include "tests/support/test_paths.h"
#if STANDIN_LOADS_PE
#include "standin/pe/stand_ins.h"
#endif

GaugeSoundCounters gauge_sound_counters = {};

namespace {

namespace fs = std::filesystem;

// Each library the build has, as the file name its loader asks for.
struct Library {
    const char* built;
    const char* name;
};
const Library LIBRARIES[] = {
    {GAUGE_SOUND_LIBRARY, "GaugeSound.so"},
#ifdef GAUGE_SOUND_DLL
    {GAUGE_SOUND_DLL, "GaugeSound.dll"},
#endif
};

} // namespace

void install_sound_library() {
    // create_symlink fails on a name already there, so links left by an earlier run go first;
    // removing an absent one is no error.
    remove_sound_library();
    fs::create_directories(GAUGE_SOUND_SEARCH_DIR);
    for (const Library& library : LIBRARIES)
        fs::create_symlink(library.built, fs::path(GAUGE_SOUND_SEARCH_DIR) / library.name);
}

void remove_sound_library() {
    for (const Library& library : LIBRARIES) fs::remove(fs::path(GAUGE_SOUND_SEARCH_DIR) / library.name);
}

bool sound_library_loaded() {
#if STANDIN_LOADS_PE
    if (deliverables_build() != nullptr) return standin::pe::library_loaded("GaugeSound");
#endif
    // RTLD_NOLOAD yields a handle only when the library is already loaded, but that handle counts
    // as a reference, hence the dlclose.
    void* handle = dlopen("GaugeSound.so", RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}
