// Where the build puts what the tests load. A test program of the 32-bit
// build runs on the deliverables themselves when its environment names their
// build tree (GAUGE_TEST_DELIVERABLES, set by its "gau." tests): the same
// cases, each module its .gau file, loaded by the PE loader.
#pragma once

#include <cstdlib>
#include <string>

// The deliverables' build tree, or nullptr when the tests run on this build's
// own shared objects.
inline const char* deliverables_build() { return std::getenv("GAUGE_TEST_DELIVERABLES"); }

inline std::string module_path(const std::string& name) {
    if (const char* gau = deliverables_build()) return std::string(gau) + "/modules/" + name + ".gau";
    return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so";
}

inline std::string fixture_path() {
    if (const char* gau = deliverables_build()) return std::string(gau) + "/fixtures/Fixture_AllKinds.gau";
    return std::string(GAUGE_FIXTURE_DIR) + "/Fixture_AllKinds.so";
}

// The small panel of two windows that the panel's tests share: the engine RPM
// gauge in one window and the test gauge, at twice its size, in the other.
inline std::string test_panel_path() { return GAUGE_TEST_PANEL; }
