#include "game/vehicle/EasySuspension.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"

namespace sk {

void EasySuspension::describe(Builder<EasySuspension>& t) {
    t.field("naturalFrequency", &EasySuspension::naturalFrequency)
        .field("dampingRatio", &EasySuspension::dampingRatio)
        .field("forceShift", &EasySuspension::forceShift)
        .field("setSuspensionDistance", &EasySuspension::setSuspensionDistance);
}

// Tuned before the first physics step too, so the car never drives on the wheels' untuned springs.
void EasySuspension::onStart() { tuneAll(); }

void EasySuspension::onFrame() { tuneAll(); }

void EasySuspension::tuneAll() {
    RigidBody* body = getComponent<RigidBody>();
    if (!body) throw MissingReferenceError("EasySuspension needs a RigidBody on its object");
    // The car's wheels are looked up once; every frame walks the list it found.
    if (!wheelsFound_) {
        wheels_.clear();
        for (PhysicsWheel* w : getComponentsInChildren<PhysicsWheel>()) wheels_.emplace_back(w);
        wheelsFound_ = true;
    }
    for (const Ref<PhysicsWheel>& w : wheels_)
        if (PhysicsWheel* wheel = w.get()) tune(*wheel, *body);
}

void EasySuspension::tune(PhysicsWheel& wheel, const RigidBody& body) const {
    JointSpring s = wheel.suspensionSpring;
    float m = wheel.sprungMass();
    float root = std::sqrt(m) * naturalFrequency;
    s.spring = root * root;
    s.damper = 2.0f * dampingRatio * std::sqrt(s.spring * m);
    wheel.suspensionSpring = s;

    float y = transform().inverseTransformPoint(wheel.transform().position()).y;
    wheel.forceAppPointDistance = body.centerOfMass().y - y + wheel.radius - forceShift;

    // A zero spring (no sprung mass yet, or a frequency of 0) would make the travel infinite or NaN: keep it.
    if (s.targetPosition > 0.0f && setSuspensionDistance && s.spring > 0.0f)
        wheel.suspensionDistance = m * body.gravityLength() / (s.targetPosition * s.spring);
}

}  // namespace sk
