// The panel's web page, the files of panel/web/ embedded at build time
// (cmake/embed_files.cmake): served as the files hold them, byte for byte,
// without reading the file system.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace panel {

struct EmbeddedFile {
    const char* name; // the file's name in panel/web/: its path on the server
    const unsigned char* data;
    size_t size;

    std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

std::span<const EmbeddedFile> embedded_files();

} // namespace panel
