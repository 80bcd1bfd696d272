// The functions and data of KERNEL32.dll and msvcrt.dll that the loaded
// images import, standing in for Windows' own where a module can tell the
// difference; and the list of the images loaded, as the library functions
// (LoadLibraryA, GetModuleHandleA, GetProcAddress, FreeLibrary) see them.
#pragma once

#include <string>

namespace standin::pe {

class MappedImage;

// The stand-in bound to an import, or nullptr when the loader has none.
// Names of DLLs compare without regard to case, as Windows does.
const void* stand_in(const std::string& dll, const std::string& function);

// An image that the host loaded itself: found by GetModuleHandleA and
// GetProcAddress, never shared with or freed by a module's LoadLibraryA.
void register_image(MappedImage& image);
void unregister_image(MappedImage& image);

// Whether a library of this name is loaded (as GetModuleHandleA finds it),
// and how often the images asked for it by name (LoadLibraryA and
// GetModuleHandleA calls).
bool library_loaded(const char* name);
int library_requests(const char* name);

// The decimal point that the runtime's localeconv() reports (".", or ","
// as under a host that set a comma locale).
void set_decimal_point(const char* point);

} // namespace standin::pe
