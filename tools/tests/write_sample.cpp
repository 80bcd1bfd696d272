// write-sample-gau OUT: writes the test's sample module file (a fuzzing seed).
#include <cstdio>
#include <fstream>

#include "tools/tests/sample_gau.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write-sample-gau OUT\n", stderr);
        return 2;
    }
    const sample::SampleFile f = sample::build();
    // Binary mode keeps each byte as built; text mode may rewrite line-end bytes on some
    // platforms.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    // A failed open also ends here, since the stream stays failed and the write does nothing.
    if (!out) {
        std::fprintf(stderr, "write-sample-gau: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
