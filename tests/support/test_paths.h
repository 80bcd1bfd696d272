// Where the build puts what the tests load.
#pragma once

#include <string>

inline std::string module_path(const std::string& name) {
    return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so";
}

inline std::string fixture_path() { return std::string(GAUGE_FIXTURE_DIR) + "/Fixture_AllKinds.so"; }

// The small panel of two windows that the panel's tests share: the engine RPM
// gauge in one window and the test gauge, at twice its size, in the other.
inline std::string test_panel_path() { return GAUGE_TEST_PANEL; }
