// The manifest of the gauge modules as C++ data.
#pragma once

#include <cstdint>
#include <iterator>

struct ModuleInfo {
    const char* name;        // module file name without extension, and gauge name
    const char* group;       // directory under gauges/
    const char* description; // FileDescription of the version resource
    const char* version;     // FileVersion and ProductVersion
    const char* tooltip;     // nullptr: the gauge has no tooltip
    int32_t width;           // background size in pixels
    int32_t height;
};

namespace module_id {
enum ModuleId : int {
#define GAUGE_MODULE(name, ...) name,
#include "manifest/modules.def"
#undef GAUGE_MODULE
};
} // namespace module_id

inline constexpr ModuleInfo module_manifest[] = {
#define GAUGE_MODULE(name, group, description, version, tooltip, width, height) \
    {#name, #group, description, version, tooltip, width, height},
#include "manifest/modules.def"
#undef GAUGE_MODULE
};

static_assert(std::size(module_manifest) == 18);
