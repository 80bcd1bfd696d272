/*
 * Formats a value at single precision into a fixed-size buffer, skipping null.
 */
#include "framework/conversion.h"

#include <cstdio>

#include "host/gauge_host.h"

void write_text(char* buffer, const char* format, double value) {
    if (buffer == nullptr) return;
    std::snprintf(buffer, GAUGE_STRING_BUFFER_BYTES, format, narrow_to_float(value));
}
