/*
 * Ties a collider's lifetime to the physics world: enabling registers it with the current world,
 * while disabling or destroying removes it through the stored world_. Queries and refreshes go
 * through that same pointer.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RecordLookup.h"
#include "engine/physics/RigidBody.h"

namespace sk {

void Collider::describe(Builder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center, -1e5, 1e5)
        .field("friction", &Collider::friction, 0, 100)
        .field("bounciness", &Collider::bounciness, 0, 1)
        .method("refreshShape", &Collider::refreshShape);
}

Collider::~Collider() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    // Without a record the object hierarchy gives the answer; with one, world_ must be set too,
    // and pending structure changes are synced before the owner is read.
    if (!rec_) return getComponentInParent<RigidBody>();
    world_->syncStructure();
    const BodyRecord* b = movingBodyOf(rec_);
    return b ? b->component : nullptr;
}

void Collider::refreshShape() {
    if (world_) world_->refreshCollider(*this);
}

std::uint32_t Collider::physicsId() const { return rec_ ? rec_->id : 0; }

}  // namespace sk
