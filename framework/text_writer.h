// The text writer of every module, on the system's one float-to-integer
// conversion and its single-precision narrowing.
#pragma once

#include <cstddef>

#include "host/conversion.h"

// Formats value, narrowed to single precision, with a printf format of one
// conversion into a host text buffer of GAUGE_STRING_BUFFER_BYTES. Longer text
// is cut at the buffer's end. Returns the characters written, NUL not
// counted: 0 for a null buffer, which gets nothing.
std::size_t write_text(char* buffer, const char* format, double value);
