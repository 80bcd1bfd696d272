// Counts the test program's calls of the loader for the sound library: the
// program's own dlopen, which the modules' calls reach first (the program
// exports its symbols), passes every call on to the real one.
#include "tests/support/loader_calls.h"

#include <dlfcn.h>

#include <cstring>

#if STANDIN_LOADS_PE
#include "standin/pe/stand_ins.h"
#endif

namespace {

int sound_library_opens = 0;

} // namespace

int sound_library_requests() {
#if STANDIN_LOADS_PE
    return sound_library_opens + standin::pe::library_requests("GaugeSound");
#else
    return sound_library_opens;
#endif
}

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int flags) {
    using Dlopen = void* (*)(const char*, int);
    static Dlopen real = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && std::strcmp(file, "GaugeSound.so") == 0) ++sound_library_opens;
    return real(file, flags);
}
