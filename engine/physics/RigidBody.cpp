/*
 * Passes a component's settings, reads and commands to the record and Bullet body that the physics
 * world holds for it. While rec_ is null, velocities are kept in the pending fields, poses go
 * through the object's transforms, and forces and torques are dropped. With a record, the pose
 * comes from curPos and curRot, which can differ from the Transform. Methods that need the
 * record's centre of mass call syncStructure before reading it.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Object.h"
#include "engine/physics/BodyRecord.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose.h"

namespace sk {

// position, rotation, worldCenterOfMass and isSleeping are registered with a getter only; a pose
// is changed through teleport.
void RigidBody::describe(Builder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass, 1e-3, 1e6)  // kg: a feather to a heavy lorry
        .field("drag", &RigidBody::drag, 0, 1e4)
        .field("angularDrag", &RigidBody::angularDrag, 0, 1e4)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("interpolate", &RigidBody::interpolate)
        .field("sleepThreshold", &RigidBody::sleepThreshold)
        .property("centerOfMass", &RigidBody::centerOfMass, &RigidBody::setCenterOfMass)
        .property("velocity", &RigidBody::velocity, &RigidBody::setVelocity)
        .property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::setAngularVelocity)
        .property("position", &RigidBody::position)
        .property("rotation", &RigidBody::rotation)
        .property("worldCenterOfMass", &RigidBody::worldCenterOfMass)
        .property("isSleeping", &RigidBody::isSleeping)
        .method("setKinematic", &RigidBody::setKinematic)
        .method("setDrag", &RigidBody::setDrag)
        .method("wakeUp", &RigidBody::wakeUp)
        .method("teleport", &RigidBody::teleport)
        .method("resetCenterOfMass", &RigidBody::resetCenterOfMass);
}

// The record points back to this component, so it has to leave the world before the component is
// gone.
RigidBody::~RigidBody() {
    if (world_) world_->removeBody(*this);
}

void RigidBody::onEnable() {
    // Without a current world the component stays enabled but has no record, and works from its
    // pending values.
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addBody(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->removeBody(*this);
}

// A centre set by hand is returned as given. The record's centre has the object's scale in it, so
// it is divided out: 1 m at scale 2 gives 0.5. A zero scale counts as 1 to avoid dividing by zero.
glm::vec3 RigidBody::centerOfMass() const {
    if (customCom_) return com_;
    if (!rec_) return glm::vec3(0.0f);
    world_->syncStructure();
    glm::vec3 s = rec_->scale;
    for (int i = 0; i < 3; ++i) s[i] = s[i] != 0.0f ? s[i] : 1.0f;
    return rec_->com / s;
}

void RigidBody::setCenterOfMass(glm::vec3 local) {
    // Both tests matter: setting a value equal to com_ while the centre is still computed must go
    // on, because it fixes the centre.
    if (customCom_ && com_ == local) return;
    com_ = local;
    customCom_ = true;
    if (rec_) world_->applyCenterOfMass(*rec_);
}

void RigidBody::resetCenterOfMass() {
    customCom_ = false;
    if (rec_) world_->applyCenterOfMass(*rec_);
}

glm::vec3 RigidBody::worldCenterOfMass() const {
    if (!rec_) return object().transform().transformPoint(centerOfMass());
    world_->syncStructure();
    // No scale is applied here, as rec_->com already includes it; transformPoint above takes the
    // unscaled local centre instead.
    return rec_->curPos + rec_->curRot * rec_->com;
}

glm::vec3 RigidBody::velocity() const { return rec_ ? toGlm(rec_->body->getLinearVelocity()) : pendingVelocity_; }

// A kinematic body ignores the call, and an unchanged velocity does not wake a sleeping one, so a
// value may be set again every frame.
void RigidBody::setVelocity(glm::vec3 v) {
    if (!rec_) {
        pendingVelocity_ = v;
    } else if (!rec_->kinematic && toBt(v) != rec_->body->getLinearVelocity()) {
        rec_->body->setLinearVelocity(toBt(v));
        rec_->body->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const { return rec_ ? toGlm(rec_->body->getAngularVelocity()) : pendingAngularVelocity_; }

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (!rec_) {
        pendingAngularVelocity_ = w;
    } else if (!rec_->kinematic && toBt(w) != rec_->body->getAngularVelocity()) {
        rec_->body->setAngularVelocity(toBt(w));
        rec_->body->activate(true);
    }
}

glm::vec3 RigidBody::pointVelocity(glm::vec3 worldPoint) const {
    glm::vec3 r = worldPoint - worldCenterOfMass();
    // A spin of 2 rad/s about y adds (0, 0, -6) m/s at a point 3 m along x from the centre of
    // mass.
    return velocity() + glm::cross(angularVelocity(), r);
}

void RigidBody::addForce(glm::vec3 force, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    btRigidBody& b = *rec_->body;
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(toBt(force)); break;
    // Bullet divides forces by the mass, so multiplying first cancels it: 3 m/s² on 2 kg is
    // applied as 6 N.
    case ForceMode::Acceleration: b.applyCentralForce(toBt(force * mass)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(toBt(force)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + toBt(force)); break;
    }
    b.activate(true);
}

void RigidBody::addRelativeForce(glm::vec3 localForce, ForceMode mode) { addForce(rotation() * localForce, mode); }

void RigidBody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    world_->syncStructure();
    btRigidBody& b = *rec_->body;
    // Bullet takes the arm from the centre of mass, not a world point, so the centre must be up to
    // date before this subtraction.
    const btVector3 r = toBt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: b.applyForce(toBt(force), r); break;
    case ForceMode::Acceleration: b.applyForce(toBt(force * mass), r); break;
    case ForceMode::Impulse: b.applyImpulse(toBt(force), r); break;
    // Goes in as an impulse, unlike in addForce, so that a push off the centre also turns the
    // body.
    case ForceMode::VelocityChange: b.applyImpulse(toBt(force * mass), r); break;
    }
    b.activate(true);
}

void RigidBody::addTorque(glm::vec3 torque, ForceMode mode) {
    if (!rec_ || rec_->kinematic) return;
    btRigidBody& b = *rec_->body;
    switch (mode) {
    case ForceMode::Force: b.applyTorque(toBt(torque)); break;
    // Kept as an acceleration in the record: the inertia depends on the axis, so no single factor
    // like mass turns it into a torque.
    case ForceMode::Acceleration: rec_->angularAcceleration += torque; break;
    case ForceMode::Impulse: b.applyTorqueImpulse(toBt(torque)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + toBt(torque)); break;
    }
    b.activate(true);
}

void RigidBody::addRelativeTorque(glm::vec3 localTorque, ForceMode mode) { addTorque(rotation() * localTorque, mode); }

void RigidBody::setKinematic(bool kinematic) {
    // The field is set even without a record, so the choice isn't lost while the body is out of
    // the world.
    isKinematic = kinematic;
    if (rec_) world_->applyKinematic(*rec_, kinematic);
}

// Falls back from the body's own world to the current one, then to a fixed value, so callers get a
// usable figure before any world exists.
float RigidBody::gravityLength() const {
    if (world_) return glm::length(world_->gravity());
    if (PhysicsWorld* w = PhysicsWorld::current()) return glm::length(w->gravity());
    return 9.81f;
}

glm::vec3 RigidBody::position() const { return rec_ ? rec_->curPos : worldPose(object()).position; }
glm::quat RigidBody::rotation() const { return rec_ ? rec_->curRot : worldPose(object()).rotation; }

void RigidBody::movePosition(glm::vec3 worldPosition) {
    if (rec_ && rec_->kinematic) {
        // The first move seeds the other half of the target with the current pose. Later calls
        // leave it alone, so movePosition and moveRotation combine in either order while a target
        // is pending.
        if (!rec_->hasMoveTarget) rec_->moveRot = rec_->curRot;
        rec_->hasMoveTarget = true;
        rec_->movePos = worldPosition;
    } else {
        // Uses the simulated rotation, not the Transform's eased one, so a move does not set the
        // body's rotation back.
        teleport(worldPosition, rotation());
    }
}

void RigidBody::moveRotation(glm::quat worldRotation) {
    if (rec_ && rec_->kinematic) {
        if (!rec_->hasMoveTarget) rec_->movePos = rec_->curPos;
        rec_->hasMoveTarget = true;
        rec_->moveRot = glm::normalize(worldRotation);
    } else {
        teleport(position(), worldRotation);
    }
}

void RigidBody::teleport(glm::vec3 worldPosition, glm::quat worldRotation) {
    // Normalized before either path, since a quaternion that isn't of unit length would distort
    // the pose.
    worldRotation = glm::normalize(worldRotation);
    if (!rec_) {
        setWorldPose(object(), worldPosition, worldRotation);
        return;
    }
    world_->teleportBody(*rec_, worldPosition, worldRotation, true);
}

// A body that is kinematic, outside the world or without a record counts as awake.
bool RigidBody::isSleeping() const { return rec_ && rec_->inWorld && !rec_->kinematic && !rec_->body->isActive(); }

void RigidBody::wakeUp() {
    if (rec_) rec_->body->activate(true);
}

}  // namespace sk
