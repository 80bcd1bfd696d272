/*
 * Wraps the platform's dynamic loader behind one set of functions, with the implementation chosen
 * at compile time. Elsewhere than on Windows, loading and finding build the file name the same
 * way, so both refer to the same library.
 */
#include "framework/library_loader.h"

#if defined(_WIN32)

#include <windows.h>

LibraryHandle library_load(const char* name) { return LoadLibraryA(name); }

LibraryHandle library_find(const char* name) { return GetModuleHandleA(name); }

LibraryEntry library_entry(LibraryHandle library, const char* entry_name) {
    return reinterpret_cast<LibraryEntry>(
        GetProcAddress(static_cast<HMODULE>(library), entry_name));
}

void library_free(LibraryHandle library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

#include <dlfcn.h>

#include <cstdio>

namespace {

// name + ".so", or nothing when the name does not fit.
bool file_name_of(const char* name, char (&file)[256]) {
    int n = std::snprintf(file, sizeof file, "%s.so", name);
    // snprintf returns the untruncated length, so 252 characters plus ".so" fit and 253 do not.
    return n > 0 && static_cast<unsigned>(n) < sizeof file;
}

} // namespace

LibraryHandle library_load(const char* name) {
    char file[256];
    return file_name_of(name, file) ? dlopen(file, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

LibraryHandle library_find(const char* name) {
    char file[256];
    if (!file_name_of(name, file)) return nullptr;
    // RTLD_NOLOAD gives a handle only if the library is already loaded; the result stays valid
    // only while another reference holds it.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle); // drop the reference RTLD_NOLOAD took
    return handle;
}

LibraryEntry library_entry(LibraryHandle library, const char* entry_name) {
    return reinterpret_cast<LibraryEntry>(dlsym(library, entry_name));
}

void library_free(LibraryHandle library) { dlclose(library); }

#endif
