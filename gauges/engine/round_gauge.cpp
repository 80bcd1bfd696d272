/*
 * Computes the value each needle shows from its own rule.
 */
#include "gauges/engine/round_gauge.h"

double GAUGE_CALL ruled_needle(ElementHeader* needle) {
    const NeedleRule& rule = rule_of<NeedleRule>(needle);
    // Runs even without power; only the result is dropped.
    const double x = held(rule.value(needle), rule.held_to);
    return power_flag == 0 ? 0.0 : x;
}
