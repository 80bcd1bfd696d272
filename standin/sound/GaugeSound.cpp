// The stand-in host's sound library: the three entry points the gauges look
// up, playing nothing. A program that defines gauge_sound_counters (the tests)
// gets its loads, unloads and TerminateSounds calls counted there, so that the
// counts outlive the library. The Windows build (GaugeSound.dll, for the PE
// loader) says each of them on the debug output, where the loader counts them.
#if defined(_WIN32)

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) OutputDebugStringA("GaugeSound: loaded");
    if (reason == DLL_PROCESS_DETACH) OutputDebugStringA("GaugeSound: unloaded");
    return TRUE;
}

extern "C" {

__declspec(dllexport) void GaugePlaySound() {}
__declspec(dllexport) void GaugeStopSound() {}
__declspec(dllexport) void TerminateSounds() { OutputDebugStringA("GaugeSound: TerminateSounds"); }

} // extern "C"

#else

#include <dlfcn.h>

#include "standin/sound/sound_counters.h"

namespace {

GaugeSoundCounters* counters() {
    return static_cast<GaugeSoundCounters*>(dlsym(RTLD_DEFAULT, "gauge_sound_counters"));
}

__attribute__((constructor)) void loaded() {
    if (GaugeSoundCounters* c = counters()) ++c->loads;
}

__attribute__((destructor)) void unloaded() {
    if (GaugeSoundCounters* c = counters()) ++c->unloads;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void GaugePlaySound() {}
__attribute__((visibility("default"))) void GaugeStopSound() {}
__attribute__((visibility("default"))) void TerminateSounds() {
    if (GaugeSoundCounters* c = counters()) ++c->terminates;
}

} // extern "C"

#endif
