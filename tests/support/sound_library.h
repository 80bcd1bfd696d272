// Puts the test sound library where the modules' loader finds it by name (a
// directory on the test's library path), or takes it away: GaugeSound.so for
// the shared objects and, in the 32-bit build, GaugeSound.dll from the
// deliverables' build for the PE loader.
#pragma once

#include <gtest/gtest.h>

#include "standin/sound/sound_counters.h"

void install_sound_library();
void remove_sound_library();
// Whether the process has the library loaded, without taking a reference.
bool sound_library_loaded();

// The library installed for as long as the object lives.
struct InstalledSoundLibrary {
    InstalledSoundLibrary() { install_sound_library(); }
    ~InstalledSoundLibrary() { remove_sound_library(); }
    InstalledSoundLibrary(const InstalledSoundLibrary&) = delete;
    InstalledSoundLibrary& operator=(const InstalledSoundLibrary&) = delete;
};

// A suite whose modules find the sound library: installed for the suite.
class WithSoundLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() { install_sound_library(); }
    static void TearDownTestSuite() { remove_sound_library(); }
};
