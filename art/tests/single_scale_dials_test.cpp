// Dial pictures of the round gauges (to be filled in).
#include <gtest/gtest.h>
