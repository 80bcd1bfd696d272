// What the stand-in sound library counts, in a program that defines the
// counters (the tests).
#pragma once

struct GaugeSoundCounters {
    int loads;
    int unloads;
    int terminates;
    bool operator==(const GaugeSoundCounters&) const = default;
};

extern "C" __attribute__((visibility("default"))) GaugeSoundCounters gauge_sound_counters;
