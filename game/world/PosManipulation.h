#pragma once
// game/world: getting the car back on its wheels — righted after a few seconds on its side or roof, a manual reset
// (the P key and the HUD's reset button), and in the stunt park the bounce off the side walls.
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioClip;
class AudioSource;
class RigidBody;

// On the player car's root, beside its rigid body.
class PosManipulation : public Component {
    SK_COMPONENT(PosManipulation)
public:
    float m_WaitTime = 3.0f;             // s a car may stay not upright and slow before it is righted
    float m_VelocityThreshold = 1.0f;    // m/s above which the car counts as moving
    float m_LastOkTime = 0.0f;           // game time of the last frame upright or moving
    Ref<RigidBody> m_CarBody;            // the car's body, taken at set-up
    float PlayerForce = 1e9f;            // the sideways shove off a "Left" or "Right" wall, per second of step
    Ref<AudioSource> Crash;              // made on the car at set-up
    std::shared_ptr<AudioClip> crashClip;  // played by the wall bounce

    static constexpr float kJumpLift = 2.0f;    // m, the automatic righting
    static constexpr float kResetLift = 3.0f;   // m, the manual reset and the wall bounce

    static void describe(Builder<PosManipulation>& t);

    void onStart() override;
    void onFrame() override;
    void onCollisionEnter(const Collision& collision) override;

    // The automatic righting: 2 m up, roll removed, heading and pitch kept.
    void Jump();
    // The manual reset: 3 m up, level, heading kept.
    void RePos();

    // The car's rotation with the roll taken out: looking along its forward axis with world up. A car pointing
    // straight up or down takes its heading from its roof instead.
    static glm::quat uprightKeepingPitch(glm::quat rotation);
    // Level: only the heading is kept.
    static glm::quat levelKeepingHeading(glm::quat rotation);
    // The side the bounce throws the car to (in the car's right axis units: +1 right, -1 left, 0 none), from the
    // wall's tag and the direction last recorded.
    static int bounceSide(bool wallLeft, bool wallRight, bool leftDirection, bool rightDirection);

private:
    void lift(float metres, glm::quat rotation);
    glm::vec3 bodyPosition() const;
    glm::quat bodyRotation() const;
};

}  // namespace sk
