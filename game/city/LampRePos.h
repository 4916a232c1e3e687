#pragma once
// game/city: a street lamp that can be knocked over and stands up again 10 s after the first hit.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

// The lamp has its own rigid body. A hit by anything not tagged "City" (the streets and buildings it stands on
// and against) starts the wait; hits during the wait start nothing new. The lamp's velocities are left as they are.
// Hiding the lamps (the panels do, while the car is on terrain) stops the wait; shown again, the lamp still
// stands up at its time.
class LampRePos : public Component {
    SK_COMPONENT(LampRePos)
public:
    Ref<Object> Lamp;       // marker of the standing pose
    bool collided = false;  // from a qualifying hit until the lamp is back

    static void describe(Builder<LampRePos>& t);

    void onEnable() override;
    void onDisable() override;
    void onCollisionEnter(const Collision& c) override;

    static constexpr float kStandUpSeconds = 10.0f;
    static constexpr const char* kSceneryTag = "City";

private:
    Routine standUp(double seconds);

    double standUpAt = 0.0;  // game time the lamp is due back
    bool waiting = false;    // the wait is running (it stops while the lamp is hidden)
};

}  // namespace sk
