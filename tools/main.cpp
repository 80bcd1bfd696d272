// gau-inspect FILE: prints what a gauge module file holds, as JSON.
// gau-inspect --check EXPECTED FILE: compares it with the module's expected values,
// one line per difference.
//
// The file is read as data, never loaded. Exit codes: 0 read (and matching),
// 1 differences from the expected values, 2 bad usage or expected values, 3 the file cannot
// be read or is not a valid module file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/expectations.h"
#include "tools/inspect.h"

namespace {

enum Exit { MATCHES = 0, DIFFERS = 1, USAGE = 2, BAD_FILE = 3 };

constexpr long MAX_FILE_BYTES = 64L << 20;

constexpr const char* USAGE_TEXT =
    "usage: gau-inspect FILE\n"
    "       gau-inspect --check EXPECTED FILE\n";

// The whole file, or nullopt with a message on stderr.
std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot open: %s\n", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > MAX_FILE_BYTES) break;
    }
    const bool failed = std::ferror(f);
    const int error = errno;
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "%s: cannot read: %s\n", path.c_str(), std::strerror(error));
        return std::nullopt;
    }
    if (bytes.size() > MAX_FILE_BYTES) {
        std::fprintf(stderr, "%s: larger than %ld bytes, not a gauge module\n", path.c_str(), MAX_FILE_BYTES);
        return std::nullopt;
    }
    return bytes;
}

// Prints each error of the inspection on stderr, prefixed with the file name.
void report_errors(const std::string& path, const gau::Inspection& inspection) {
    for (const std::string& e : inspection.errors) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
}

int print_report(const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) return BAD_FILE;
    const gau::Inspection inspection = gau::inspect(*bytes, path);
    std::fputs(gau::to_json(inspection.report).c_str(), stdout);
    report_errors(path, inspection);
    return inspection.errors.empty() ? MATCHES : BAD_FILE;
}

int check(const std::string& expected_path, const std::string& path) {
    const auto expected_bytes = read_file(expected_path);
    if (!expected_bytes) return USAGE;
    std::vector<gau::Expectation> expectations;
    try {
        expectations = gau::parse_expectations(
            std::string_view(reinterpret_cast<const char*>(expected_bytes->data()), expected_bytes->size()),
            expected_path);
    } catch (const gau::ExpectationsError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return USAGE;
    }
    const auto bytes = read_file(path);
    if (!bytes) return BAD_FILE;
    const gau::Inspection inspection = gau::inspect(*bytes, path);
    if (!inspection.errors.empty()) {
        report_errors(path, inspection);
        return BAD_FILE;
    }
    const std::vector<std::string> differences = gau::compare(inspection, expectations);
    for (const std::string& d : differences) std::printf("%s: %s\n", path.c_str(), d.c_str());
    if (!differences.empty()) return DIFFERS;
    std::printf("%s: OK, matches %s (%zu values)\n", path.c_str(), expected_path.c_str(), expectations.size());
    return MATCHES;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0].rfind("-", 0) != 0) return print_report(args[0]);
    if (args.size() == 3 && args[0] == "--check") return check(args[1], args[2]);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(USAGE_TEXT, stdout);
        return MATCHES;
    }
    std::fputs(USAGE_TEXT, stderr);
    return USAGE;
}
