#include "game/world/PosManipulation.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "game/world/ParticleEffects.h"

namespace sk {

namespace {
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr float kLevelEpsilon = 1e-4f;  // a direction this close to vertical has no heading of its own

// The heading of a car: its nose on the ground plane, or when the nose points straight up or down, the way its
// roof (nose down) or its floor (nose up) faces.
glm::vec3 headingOf(glm::quat rotation) {
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    glm::vec3 h{f.x, 0.0f, f.z};
    if (glm::length(h) > kLevelEpsilon) return glm::normalize(h);
    const glm::vec3 u = rotation * glm::vec3(0, 1, 0);
    h = f.y < 0.0f ? glm::vec3(u.x, 0.0f, u.z) : glm::vec3(-u.x, 0.0f, -u.z);
    if (glm::length(h) > kLevelEpsilon) return glm::normalize(h);
    return {0.0f, 0.0f, 1.0f};
}
}  // namespace

void PosManipulation::describe(Builder<PosManipulation>& t) {
    t.field("m_WaitTime", &PosManipulation::m_WaitTime)
        .field("m_VelocityThreshold", &PosManipulation::m_VelocityThreshold)
        .field("m_LastOkTime", &PosManipulation::m_LastOkTime)
        .field("m_CarBody", &PosManipulation::m_CarBody)
        .field("PlayerForce", &PosManipulation::PlayerForce)
        .field("Crash", &PosManipulation::Crash)
        .field("crashClip", &PosManipulation::crashClip)
        .method("Jump", &PosManipulation::Jump)
        .method("RePos", &PosManipulation::RePos);
}

void PosManipulation::onStart() {
    m_CarBody.reset(getComponent<RigidBody>());
    auto* crash = object().addComponent<AudioSource>();
    crash->playOnAwake = false;
    crash->clip = crashClip;
    Crash.reset(crash);
}

void PosManipulation::onFrame() {
    if (Input::getKeyDown("P")) RePos();
    const float now = static_cast<float>(Time::time());
    const bool upright = (bodyRotation() * kWorldUp).y > 0.0f;
    if (upright || glm::length(m_CarBody->velocity()) > m_VelocityThreshold) m_LastOkTime = now;
    if (now > m_LastOkTime + m_WaitTime) Jump();
}

void PosManipulation::onCollisionEnter(const Collision& collision) {
    const Object* other = collision.other.get();
    if (!other) return;
    const int side = bounceSide(other->compareTag("Left"), other->compareTag("Right"), ParticleEffects::leftDirection,
                                ParticleEffects::rightDirection);
    if (side == 0) return;
    lift(kResetLift, bodyRotation());
    Crash->play();
    const glm::vec3 axis = bodyRotation() * glm::vec3(static_cast<float>(side), 0.0f, 0.0f);
    // Inside this callback the time step is the physics step.
    m_CarBody->addForce(axis * (PlayerForce * Time::deltaTime()), ForceMode::Force);
}

void PosManipulation::Jump() { lift(kJumpLift, uprightKeepingPitch(bodyRotation())); }

void PosManipulation::RePos() { lift(kResetLift, levelKeepingHeading(bodyRotation())); }

glm::quat PosManipulation::uprightKeepingPitch(glm::quat rotation) {
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    // Pointing straight up or down there is no roll to take out, only a heading to find.
    if (glm::length(glm::vec2(f.x, f.z)) <= kLevelEpsilon) return lookRotation(headingOf(rotation), kWorldUp);
    return lookRotation(f, kWorldUp);
}

glm::quat PosManipulation::levelKeepingHeading(glm::quat rotation) { return lookRotation(headingOf(rotation), kWorldUp); }

int PosManipulation::bounceSide(bool wallLeft, bool wallRight, bool leftDirection, bool rightDirection) {
    if (!wallLeft && !wallRight) return 0;
    if (leftDirection) return wallLeft ? 1 : -1;
    if (rightDirection) return wallLeft ? -1 : 1;
    return 0;
}

void PosManipulation::lift(float metres, glm::quat rotation) {
    // Velocities stay as they are: the car keeps its momentum through the reset.
    m_CarBody->teleport(bodyPosition() + kWorldUp * metres, rotation);
}

glm::vec3 PosManipulation::bodyPosition() const { return m_CarBody ? m_CarBody->position() : transform().position(); }

glm::quat PosManipulation::bodyRotation() const { return m_CarBody ? m_CarBody->rotation() : transform().rotation(); }

}  // namespace sk
