#include "tests/support/sound_library.h"

#include <dlfcn.h>

#include <filesystem>

GaugeSoundCounters gauge_sound_counters = {};

namespace {

std::filesystem::path installed() { return std::filesystem::path(GAUGE_SOUND_SEARCH_DIR) / "GaugeSound.so"; }

} // namespace

void install_sound_library() {
    remove_sound_library();
    std::filesystem::create_directories(GAUGE_SOUND_SEARCH_DIR);
    std::filesystem::create_symlink(GAUGE_SOUND_LIBRARY, installed());
}

void remove_sound_library() { std::filesystem::remove(installed()); }

bool sound_library_loaded() {
    void* handle = dlopen("GaugeSound.so", RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}
