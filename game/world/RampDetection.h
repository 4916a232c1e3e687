#pragma once
// game/world: the movable stunt ramps — frozen while the car is on one, free again when it leaves.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class RigidBody;

// On the player's car. A ramp's volume is tagged "StuntRamp" and belongs to the ramp's rigid body.
class RampDetection : public Component {
    SK_COMPONENT(RampDetection)
public:
    Ref<RigidBody> rb;  // the ramp the car is on

    static void describe(Builder<RampDetection>& t);

    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;
};

}  // namespace sk
