#include "framework/text_writer.h"

#include <cstdio>

#include "host/gauge_host.h"

std::size_t write_text(char* buffer, const char* format, double value) {
    if (buffer == nullptr) return 0;
    int wanted = std::snprintf(buffer, GAUGE_STRING_BUFFER_BYTES, format, narrow_to_float(value));
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t written = static_cast<std::size_t>(wanted);
    return written < GAUGE_STRING_BUFFER_BYTES ? written : GAUGE_STRING_BUFFER_BYTES - 1;
}
