// Where the build puts what the tests load.
#pragma once

#include <string>

inline std::string module_path(const std::string& name) {
    return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so";
}

inline std::string fixture_path() { return std::string(GAUGE_FIXTURE_DIR) + "/Fixture_AllKinds.so"; }
