// The operating system's library loader, as the sound binding uses it.
// Windows: LoadLibraryA / GetModuleHandleA / GetProcAddress / FreeLibrary.
// Elsewhere: dlopen of name + ".so"; "find" takes no reference, as
// GetModuleHandleA does; dlsym; dlclose.
#pragma once

using LibraryHandle = void*;
using LibraryEntry = void (*)();

LibraryHandle library_load(const char* name);
LibraryHandle library_find(const char* name);
LibraryEntry library_entry(LibraryHandle library, const char* entry_name);
void library_free(LibraryHandle library);
