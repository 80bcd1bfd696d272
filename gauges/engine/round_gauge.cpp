#include "gauges/engine/round_gauge.h"

double as_is(double token_value) { return token_value; }

double GAUGE_CALL ruled_needle(ElementHeader* needle) {
    const NeedleRule& rule = reinterpret_cast<RuledNeedle*>(needle)->rule;
    double x = rule.convert(rule.token->value);
    if (x > rule.top) x = rule.top;
    if (x < rule.bottom) x = rule.bottom;
    return power_flag == 0 ? 0.0 : x;
}
