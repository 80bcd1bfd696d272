/*
 * Makes the sound library findable by placing symlinks to the built copies in the running
 * program's own search directory, and asks the loader in use whether the library is loaded.
 */
#include "tests/support/sound_library.h"

#include <dlfcn.h>
#include <errno.h> // program_invocation_short_name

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

// The test program's own directory on its library path (tests/CMakeLists.txt).
fs::path sound_directory() { return fs::path(GAUGE_SOUND_SEARCH_DIR) / program_invocation_short_name; }

} // namespace

void install_sound_library() {
    // create_symlink throws when the name is already taken, so a link left behind must go first;
    // removing one that is not there does nothing.
    remove_sound_library();
    fs::create_directories(sound_directory());
    for (const Library& library : LIBRARIES) fs::create_symlink(library.built, sound_directory() / library.name);
}

void remove_sound_library() {
    for (const Library& library : LIBRARIES) fs::remove(sound_directory() / library.name);
}

bool sound_library_loaded() {
#if STANDIN_LOADS_PE
    if (deliverables_build() != nullptr) return standin::pe::library_loaded("GaugeSound");
#endif
    void* handle = dlopen("GaugeSound.so", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only for a library already loaded, but still adds a reference,
    // which would keep the library from unloading.
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}
