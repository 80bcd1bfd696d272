// Puts the test sound library where the modules' loader finds it by name (a
// directory on the test's library path), or takes it away.
#pragma once

#include "standin/sound/sound_counters.h"

void install_sound_library();
void remove_sound_library();
// Whether the process has the library loaded, without taking a reference.
bool sound_library_loaded();
