/*
 * Reads a friction coefficient off a two-piece curve by the size of the slip, then scales it by
 * the stiffness.
 */
#include "engine/physics/WheelFrictionCurve.h"

#include <cmath>

namespace sk {

void WheelFrictionCurve::describe(Builder<WheelFrictionCurve>& t) {
    t.field("extremumSlip", &WheelFrictionCurve::extremumSlip, 0, 1e3)
        .field("extremumValue", &WheelFrictionCurve::extremumValue, 0, 1e3)
        .field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip, 0, 1e3)
        .field("asymptoteValue", &WheelFrictionCurve::asymptoteValue, 0, 1e3)
        .field("stiffness", &WheelFrictionCurve::stiffness, 0, 1e3);
}

float evaluateFriction(const WheelFrictionCurve& c, float slip) {
    float v = std::fabs(slip);
    // A NaN or infinite slip is read as the asymptote's, so it doesn't spread into the result.
    if (!std::isfinite(v)) v = c.asymptoteSlip;
    float f;
    if (v < c.extremumSlip) {
        float a = v / c.extremumSlip;
        f = c.extremumValue * ((-a + 1.0f) * a * a + a);  // -a^3 + a^2 + a: slope 1 at 0, 0 at the extremum
    } else if (v < c.asymptoteSlip) {
        // The branch tests keep this divisor above zero. With the default curve, slip 0.6 gives a
        // = 0.5 and friction 0.75, midway between 1 and 0.5.
        float a = (v - c.extremumSlip) / (c.asymptoteSlip - c.extremumSlip);
        f = c.extremumValue + (c.asymptoteValue - c.extremumValue) * a * a * (3.0f - 2.0f * a);
    } else {
        f = c.asymptoteValue;
    }
    return c.stiffness * f;
}

}  // namespace sk
