#pragma once
// engine/physics: a raycast suspension wheel with tyre friction curves, attached to the nearest rigid body above it.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"

namespace sk {

class PhysicsWorld;
class RigidBody;
struct BodyRecord;

// The wheel's object position is the suspension's hard point; the wheel hangs along the body's -up, rolls along
// the body's forward turned by steerAngle, and ignores its own body's colliders and every trigger.
//
// Each physics step, before the body moves: a ray finds the ground; the spring (with a preload of the sprung
// mass's weight, so the body rests at targetPosition whatever the stiffness) and damper give the load; the slips
// are read from the state at the start of the step; motor torque, wheel damping and brake turn the wheel; then
// tyre impulses that would stop the contact slipping are applied, each clamped by curve(slip) x load and the
// friction ellipse (details in WheelSolver.cpp).
class PhysicsWheel : public Component {
    SK_COMPONENT(PhysicsWheel)
public:
    float radius = 0.34f;               // m
    float mass = 20.0f;                 // kg, for the wheel's own spin inertia (m r² / 2)
    float suspensionDistance = 0.2f;    // m of travel
    float forceAppPointDistance = 0.0f; // m above the resting wheel's lowest point where the forces act
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    float steerAngle = 0.0f;            // degrees, positive turns right
    float motorTorque = 0.0f;           // N·m, positive drives forward
    float brakeTorque = 0.0f;           // N·m, never reverses the wheel
    float wheelDampingRate = 0.25f;     // N·m·s/rad on the wheel's spin

    static void describe(Builder<PhysicsWheel>& t);
    ~PhysicsWheel() override;
    void onEnable() override;
    void onDisable() override;

    // Share of the body's mass resting on this wheel (kg): the most even split that balances about the centre
    // of mass; recomputed when the mass, the centre of mass or the wheels change.
    float sprungMass() const;
    bool isGrounded() const;
    float rpm() const;
    // Spin rate in rad/s (positive rolls forward); settable, for resets.
    float angularVelocity() const { return omega_; }
    void setAngularVelocity(float radPerSecond) { omega_ = radPerSecond; }

    // false and a zero record without contact.
    bool getGroundHit(WheelHit& hit) const;
    // The same record without the copy (a zero one without contact), for callers that read it every step.
    const WheelHit& groundHit() const { return hit_; }
    // The wheel's centre and orientation with suspension travel, steer and spin, from the body's current
    // Transform (so it matches the drawn, interpolated body).
    void getWorldPose(glm::vec3& pos, glm::quat& rot) const;
    RigidBody* attachedRigidbody() const;

private:
    friend class PhysicsWorld;
    friend class WheelSolver;
    PhysicsWorld* world_ = nullptr;
    BodyRecord* body_ = nullptr;
    bool dirty_ = false;
    float sprung_ = 0.0f;
    float omega_ = 0.0f;     // rad/s
    float angle_ = 0.0f;     // rad, spin position for drawing
    float travel_ = 0.0f;    // m from the hard point down to the wheel's centre
    bool grounded_ = false;
    WheelHit hit_;
    glm::vec3 hardPoint_{0.0f};  // in the body's axes, from the object's origin
    // The hard point before the body's scale, and the newest change stamp between the wheel and the body it was
    // worked out under.
    glm::vec3 hardPointLocal_{0.0f};
    std::uint64_t hardPointStamp_ = ~std::uint64_t{0};
    const Object* hardPointBody_ = nullptr;
    float lastSteer_ = 0.0f, lastBrake_ = 0.0f;
    // The steer's turn about the wheel's up for the last steer angle drawn: the angle seldom changes between steps.
    mutable float poseSteer_ = 0.0f;
    mutable glm::quat poseSteerTurn_{1, 0, 0, 0};
};

}  // namespace sk
