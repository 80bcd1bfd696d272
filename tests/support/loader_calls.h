// How often the modules asked the loader for the sound library (a find or a
// load each), in a test program that links tests/support/loader_calls.cpp:
// the system loader's calls, and the PE loader's LoadLibraryA and
// GetModuleHandleA calls in the 32-bit build.
#pragma once

int sound_library_requests();
