// Any bytes as a module file (inspected, written as JSON, compared with a
// manifest) and as a manifest: no crash, no sanitizer finding, no hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manifest_check.h"

namespace {

const std::vector<gau::ManifestEntry>& manifest() {
    static const std::vector<gau::ManifestEntry> entries = gau::parse_manifest(
        "gauge.name = \"Tarvek_EngRPM\"\nelements[1].table[1].value = 4000.0\nbitmaps[0].width = 342\n", "fuzz");
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const gau::Inspection inspection = gau::inspect({data, size}, "fuzz.gau");
    (void)gau::to_json(inspection.report);
    (void)gau::compare(inspection, manifest());
    try {
        (void)gau::parse_manifest(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const gau::ManifestError&) {
    }
    return 0;
}
