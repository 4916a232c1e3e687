#pragma once
#include <vector>
// game/vehicle: suspension tuning — every wheel's spring and damper from a natural frequency and a damping ratio.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsWheel.h"

namespace sk {

class PhysicsWheel;
class RigidBody;

// Retunes every physics wheel at or below its object each frame, so a change to these values shows at once.
class EasySuspension : public Component {
    SK_COMPONENT(EasySuspension)
public:
    float naturalFrequency = 10.0f;     // rad/s of each wheel's spring with its sprung mass (0..20)
    float dampingRatio = 0.8f;          // fraction of critical damping (0..3)
    float forceShift = 0.03f;           // m, force application point relative to the centre of mass height (-1..1)
    bool setSuspensionDistance = true;  // also derive the suspension travel

    static void describe(Builder<EasySuspension>& t);

    void onStart() override;
    void onFrame() override;

private:
    void tune(PhysicsWheel& wheel, const RigidBody& body) const;
    void tuneAll();
    std::vector<Ref<PhysicsWheel>> wheels_;
    bool wheelsFound_ = false;
};

}  // namespace sk
