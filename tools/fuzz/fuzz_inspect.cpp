// Any bytes as a module file (inspected, written as JSON, compared with a
// expected values) and as expected values: no crash, no sanitizer finding, no hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/expectations.h"

namespace {

const std::vector<gau::Expectation>& expectations() {
    static const std::vector<gau::Expectation> entries = gau::parse_expectations(
        "gauge.name = \"Tarvek_EngRPM\"\nelements[1].table[1].value = 4000.0\nbitmaps[0].width = 342\n", "fuzz");
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const gau::Inspection inspection = gau::inspect({data, size}, "fuzz.gau");
    (void)gau::to_json(inspection.report);
    (void)gau::compare(inspection, expectations());
    try {
        (void)gau::parse_expectations(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const gau::ExpectationsError&) {
    }
    return 0;
}
