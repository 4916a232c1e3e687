#pragma once
// game/world: a movable ramp on its own rigid body, which the car's RampDetection freezes while it is on it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class RigidBody;

class StuntRamp : public Component {
    SK_COMPONENT(StuntRamp)
public:
    Ref<RigidBody> rb;   // its own rigid body, taken at set-up
    Ref<Object> refs;    // a reference point set in the scene

    static void describe(Builder<StuntRamp>& t);

    void onStart() override;
};

}  // namespace sk
