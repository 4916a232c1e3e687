#pragma once
// engine/physics: a tyre friction curve — friction coefficient as a function of slip, in two Hermite pieces.
// Object.h brings Reflect.h with what its object references need.
#include "engine/core/Object.h"

namespace sk {

// Rises from (0, 0) to (extremumSlip, extremumValue) with zero slope there, falls (or rises) to
// (asymptoteSlip, asymptoteValue) with zero slope, and stays flat beyond. stiffness scales the whole curve.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    static void describe(Builder<WheelFrictionCurve>& t);
};

// The friction coefficient at a slip (forward: slip ratio; sideways: slip angle in radians). The curve is even in
// slip: the caller gives the force its sign.
float evaluateFriction(const WheelFrictionCurve& curve, float slip);

}  // namespace sk
