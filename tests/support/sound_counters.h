// What the test sound library counts, in the test program that loads it.
#pragma once

struct GaugeSoundCounters {
    int loads;
    int unloads;
    int terminates;
    bool operator==(const GaugeSoundCounters&) const = default;
};

extern "C" __attribute__((visibility("default"))) GaugeSoundCounters gauge_sound_counters;
