// A module file checked before the system's loader sees it: the loader trusts
// what the file says of itself and dies on a truncated or foreign file.
#pragma once

#include <string>

namespace standin {

// What keeps the file from being a module this host can load (an ELF shared
// object of this build's class and machine whose program headers and
// segments lie inside the file), or an empty string when nothing does.
std::string module_file_fault(const std::string& path);

} // namespace standin
