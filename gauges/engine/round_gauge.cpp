/*
 * Computes a needle's reading from its own rule.
 */
#include "gauges/engine/round_gauge.h"

double GAUGE_CALL ruled_needle(ElementHeader* needle) {
    const NeedleRule& rule = rule_of<NeedleRule>(needle);
    double x = rule.convert(rule.token != nullptr ? rule.token->value : 0.0);
    // With power, 4500 on a 0 to 4000 scale reads 4000.
    if (x > rule.top) x = rule.top;
    if (x < rule.bottom) x = rule.bottom;
    return power_flag == 0 ? 0.0 : x;
}
