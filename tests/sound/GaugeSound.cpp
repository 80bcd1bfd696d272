// A stand-in sound library: the three entry points the gauges look up, and
// counters of its loads, unloads and TerminateSounds calls, kept in the test
// program (gauge_sound_counters) so that they outlive the library.
#include <dlfcn.h>

#include "tests/support/sound_counters.h"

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
