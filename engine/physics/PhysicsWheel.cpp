/*
 * The component side of a suspension wheel: its fields, its registration with the physics world,
 * and the readings other code asks for. The world keeps a raw pointer to the wheel from onEnable
 * until onDisable or the destructor takes it out. The contact, travel and spin read here are state
 * kept between calls, while sprungMass and attachedRigidbody first bring the world's structure up
 * to date.
 */
#include "engine/physics/PhysicsWheel.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/physics/BodyRecord.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose.h"
#include "engine/physics/RigidBody.h"

namespace sk {

void PhysicsWheel::describe(Builder<PhysicsWheel>& t) {
    t.field("radius", &PhysicsWheel::radius, 1e-3, 100)
        .field("mass", &PhysicsWheel::mass, 1e-3, 1e5)
        .field("suspensionDistance", &PhysicsWheel::suspensionDistance, 0, 100)
        .field("forceAppPointDistance", &PhysicsWheel::forceAppPointDistance, -100, 100)
        .field("suspensionSpring", &PhysicsWheel::suspensionSpring)
        .field("forwardFriction", &PhysicsWheel::forwardFriction)
        .field("sidewaysFriction", &PhysicsWheel::sidewaysFriction)
        .field("steerAngle", &PhysicsWheel::steerAngle)
        .field("motorTorque", &PhysicsWheel::motorTorque)
        .field("brakeTorque", &PhysicsWheel::brakeTorque)
        .field("wheelDampingRate", &PhysicsWheel::wheelDampingRate, 0, 1e6)
        .property("sprungMass", &PhysicsWheel::sprungMass)
        .property("isGrounded", &PhysicsWheel::isGrounded)
        .property("rpm", &PhysicsWheel::rpm);
}

PhysicsWheel::~PhysicsWheel() {
    if (world_) world_->removeWheel(*this);
}

void PhysicsWheel::onEnable() {
    // Starts fully extended; a negative distance counts as none.
    travel_ = std::max(0.0f, suspensionDistance);
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addWheel(*this);
}

void PhysicsWheel::onDisable() {
    if (world_) world_->removeWheel(*this);
    grounded_ = false;
    hit_ = WheelHit{};
}

float PhysicsWheel::sprungMass() const {
    // Without a world the last known share is returned unchanged.
    if (!world_) return sprung_;
    world_->syncStructure();
    // The mass field can be written directly, so it is compared with the mass last applied as well
    // as checking the dirty flag.
    if (body_ && (body_->sprungDirty || body_->appliedMass != body_->component->mass)) world_->updateSprungMasses(*body_);
    return sprung_;
}

bool PhysicsWheel::isGrounded() const { return grounded_; }

// Radians per second to turns per minute, 60 / 2π: 10 rad/s is about 95.5 rpm.
float PhysicsWheel::rpm() const { return omega_ * 9.5492966f; }

bool PhysicsWheel::getGroundHit(WheelHit& hit) const {
    if (!grounded_) {
        hit = WheelHit{};
        return false;
    }
    hit = hit_;
    return true;
}

void PhysicsWheel::getWorldPose(glm::vec3& pos, glm::quat& rot) const {
    Pose wheel = worldPose(object());
    glm::quat bodyRot = body_ ? worldPose(body_->component->object()).rotation : wheel.rotation;
    pos = wheel.position - bodyRot * glm::vec3(0.0f, travel_, 0.0f);
    // Comparing the bits lets a NaN angle match itself, so it is not worked out anew on each call.
    if (std::bit_cast<std::uint32_t>(steerAngle) != std::bit_cast<std::uint32_t>(poseSteer_)) {
        poseSteer_ = steerAngle;
        poseSteerTurn_ = glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0));
    }
    // Read from the right: spin about the axle, then steer about up, then the body's turn.
    rot = bodyRot * poseSteerTurn_ * glm::angleAxis(angle_, glm::vec3(1, 0, 0));
}

RigidBody* PhysicsWheel::attachedRigidbody() const {
    if (!world_) return getComponentInParent<RigidBody>();
    world_->syncStructure();
    return body_ ? body_->component : nullptr;
}

}  // namespace sk
