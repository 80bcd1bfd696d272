// How often the modules asked the loader for the sound library (a find or a
// load each), in a test program that links tests/support/loader_calls.cpp.
#pragma once

extern int sound_library_opens;
