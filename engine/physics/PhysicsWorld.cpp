/*
 * Runs the Bullet simulation behind the engine's bodies, colliders and wheels. Components register
 * records here, and changes mostly just mark them dirty until syncStructure rebuilds shapes and
 * attachments before the next step, drawing or query. A tick then copies moved poses and changed
 * fields into Bullet, steps it, writes the results to the transforms and sends contact events.
 * Between steps, animate shows an eased pose and frameBegin puts the simulated one back. The local
 * pose last written is remembered for each body, so a transform that differs from it is taken as a
 * move made by game code.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BodyShape.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/EventSender.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/Pose.h"
#include "engine/physics/RayNormal.h"
#include "engine/physics/RecordLookup.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SprungMass.h"
#include "engine/physics/WheelSolver.h"

namespace sk {

namespace {

// Broadphase filter: the groups, and nothing meets the triggers it carries itself.
struct OverlapFilter : btOverlapFilterCallback {
    // The body an object belongs to: the body itself, or for a trigger the body it rides on.
    // Static colliders have none and give null.
    static const BodyRecord* carrier(const btBroadphaseProxy* p) {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (const BodyRecord* b = bodyOf(o)) return b;
        if (o->getUserIndex() == kColliderTag) return static_cast<const ColliderRecord*>(o->getUserPointer())->rider;
        return nullptr;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const BodyRecord* b0 = carrier(p0);
        // Objects without a carrier may meet anything their groups allow. Two objects with the
        // same carrier are refused, which also keeps two triggers on one body apart.
        return !b0 || b0 != carrier(p1);
    }
};

// Friction and bounciness per collider (a body's compound would otherwise have one material).
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0, const btCollisionObjectWrapper* w1,
                      int, int index1) {
    const ColliderRecord* a = colliderAt(w0->getCollisionObject(), index0);
    const ColliderRecord* b = colliderAt(w1->getCollisionObject(), index1);
    if (a && b) {
        // The plain average of both sides, so 0.2 and 0.6 give 0.4. Bullet calls this only for
        // contacts where an object has the custom material flag, which is why the colliders and
        // bodies below set it.
        cp.m_combinedFriction = std::max(0.0f, 0.5f * (a->component->friction + b->component->friction));
        cp.m_combinedRestitution = std::clamp(0.5f * (a->component->bounciness + b->component->bounciness), 0.0f, 1.0f);
    }
    return true;
}

// Bullet calls this from inside stepSimulation, with the world pointer that the constructor
// registered as user info.
void preTickCallback(btDynamicsWorld* world, btScalar h) { static_cast<PhysicsWorld*>(world->getWorldUserInfo())->preTick(h); }

template <class T>
void eraseValue(std::vector<T>& v, const T& x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// Bullet's default pools hold 4096 contact manifolds and collision algorithms, several megabytes touched page by page
// at start; our scenes keep a few hundred pairs in contact, and past the pools Bullet takes memory from the heap.
static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

// The world points at the four members declared before it. Members are destroyed in reverse order,
// so the world goes before the things it uses; keep it below them.
struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    OverlapFilter filter;
    std::vector<ContactEvent> events;
};

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<Bullet>()), contacts_(std::make_unique<ContactTracker>()) {
    bt_->world.setGravity(toBt(gravity_));
    // The last argument asks for the call before each internal step rather than after it, so drag
    // and wheel forces go into the step being solved.
    bt_->world.setInternalTickCallback(preTickCallback, this, true);
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    // Static scenery keeps its boxes; moved objects are refreshed one by one.
    bt_->world.setForceUpdateAllAabbs(false);
    // This hook is a global of Bullet's, shared by every Bullet world in the process.
    gContactAddedCallback = combineMaterials;
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet's world touches its objects when it goes, so take them out first.
    for (auto& c : colliders_) {
        if (c->object && c->inWorld) bt_->world.removeCollisionObject(c->object.get());
        // Components can outlive the world, and their back pointers decide whether they call into
        // it, so these are cleared for colliders, bodies and wheels alike.
        c->component->world_ = nullptr;
        c->component->rec_ = nullptr;
    }
    for (auto& b : bodies_) {
        removeFromBullet(*b);
        b->component->world_ = nullptr;
        b->component->rec_ = nullptr;
    }
    for (PhysicsWheel* w : wheels_) {
        w->world_ = nullptr;
        w->body_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
    bt_.reset();
}

// Null when no engine is current or when it has no physics world; a wheel enabled then stays
// unregistered.
PhysicsWorld* PhysicsWorld::current() {
    Engine* e = Engine::tryCurrent();
    return e ? e->system<PhysicsWorld>() : nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return bt_->world; }

void PhysicsWorld::setGravity(glm::vec3 g) {
    gravity_ = g;
    bt_->world.setGravity(toBt(g));
    for (auto& b : bodies_) {
        // Storing the opposite of the component's setting makes syncPoses see a difference and set
        // the gravity again. The body is woken too, since a sleeping one would not respond to the
        // new pull.
        b->appliedGravity = !b->component->useGravity;  // re-applied at the next step
        b->body->activate();
    }
}

// --- registration -------------------------------------------------------------------------------------------

void PhysicsWorld::addBody(RigidBody& rb) {
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRecord>();
    BodyRecord& b = *rec;
    b.component = &rb;
    Object& o = rb.object();
    Pose p = worldPose(o);
    b.curPos = b.prevPos = p.position;
    b.curRot = b.prevRot = p.rotation;
    b.scale = p.scale;
    b.writtenPos = o.transform().localPosition();
    b.writtenRot = o.transform().localRotation();
    // The empty shape and unit inertia are placeholders until rebuildBody puts in the real ones.
    // There is no motion state, so poses go in and out through the world transform. The floor on
    // the mass matters because Bullet treats a mass of zero as static.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-3f), nullptr, &b.empty, btVector3(1, 1, 1));
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    b.body.reset(new btRigidBody(info));
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyTag);
    b.body->setWorldTransform(toBt(p.position, p.rotation));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    // Velocities set before the body had a record are kept on the component and take effect here.
    b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
    b.body->setAngularVelocity(toBt(rb.pendingAngularVelocity_));
    b.kinematic = rb.isKinematic;
    rb.rec_ = &b;
    rb.world_ = this;
    bodies_.push_back(std::move(rec));
    // Colliders and wheels below may now belong to this body.
    markSubtreeDirty(o);
    // markSubtreeDirty raises this flag through the colliders but not through the wheels, so a
    // body with only wheels below it needs it set here.
    structureDirty_ = true;
}

// Takes the body out while its colliders and wheels stay registered. They are cut loose and marked
// dirty, so the next syncStructure gives them to another body further up or, for colliders, makes
// them static.
void PhysicsWorld::removeBody(RigidBody& rb) {
    BodyRecord* b = rb.rec_;
    if (!b) return;
    removeFromBullet(*b);
    for (ColliderRecord* c : b->solids) {
        // Cleared directly rather than through detachCollider, which would erase from the very
        // list this loop walks. The compound that held the shape goes with the record.
        c->owner = nullptr;
        markDirty(*c);
    }
    for (ColliderRecord* c : b->riders) {
        // A rider's Bullet object is set up to follow this body, so it is dropped now and made
        // afresh when the collider is resolved.
        if (c->object && c->inWorld) bt_->world.removeCollisionObject(c->object.get());
        c->object.reset();
        c->inWorld = false;
        c->rider = nullptr;
        markDirty(*c);
    }
    for (PhysicsWheel* w : b->wheels) {
        w->body_ = nullptr;
        WheelSolver::clearContact(*w);
        if (!w->dirty_) {
            w->dirty_ = true;
            dirtyWheels_.push_back(w);
        }
    }
    // Keeps an old starting velocity from coming back if the body is added again.
    rb.pendingVelocity_ = rb.pendingAngularVelocity_ = glm::vec3(0.0f);
    rb.rec_ = nullptr;
    rb.world_ = nullptr;
    // This frees the record, so it has to come after the last use of b.
    bodies_.erase(std::find_if(bodies_.begin(), bodies_.end(), [b](const auto& x) { return x.get() == b; }));
    structureDirty_ = true;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->component = &c;
    // Ids only count up, and a collider that is removed and added again gets a new one. That lets
    // an id recorded earlier be told from the current one.
    rec->id = nextId_++;
    c.rec_ = rec.get();
    c.world_ = this;
    markDirty(*rec);
    colliders_.push_back(std::move(rec));
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRecord* r = c.rec_;
    if (!r) return;
    detachCollider(*r);
    // The dirty list holds raw pointers, so the record must leave it before it is freed below.
    if (r->dirty) eraseValue(dirtyColliders_, r);
    c.rec_ = nullptr;
    c.world_ = nullptr;
    colliders_.erase(std::find_if(colliders_.begin(), colliders_.end(), [r](const auto& x) { return x.get() == r; }));
}

void PhysicsWorld::refreshCollider(Collider& c) {
    if (c.rec_) markDirty(*c.rec_);
}

void PhysicsWorld::addWheel(PhysicsWheel& w) {
    if (w.world_) return;
    w.world_ = this;
    wheels_.push_back(&w);
    w.dirty_ = true;
    dirtyWheels_.push_back(&w);
    structureDirty_ = true;
}

void PhysicsWorld::removeWheel(PhysicsWheel& w) {
    if (w.body_) {
        eraseValue(w.body_->wheels, &w);
        // The remaining wheels have to take over this wheel's share of the mass.
        w.body_->sprungDirty = true;
    }
    eraseValue(wheels_, &w);
    if (w.dirty_) eraseValue(dirtyWheels_, &w);
    w.dirty_ = false;
    w.world_ = nullptr;
    w.body_ = nullptr;
}

void PhysicsWorld::markDirty(ColliderRecord& c) {
    structureDirty_ = true;
    // The flag keeps a record in the list at most once, however often it is marked before the next
    // sync.
    if (c.dirty) return;
    c.dirty = true;
    dirtyColliders_.push_back(&c);
}

void PhysicsWorld::markSubtreeDirty(Object& root) {
    for (Collider* c : root.getComponentsInChildren<Collider>())
        if (c->rec_ && c->world_ == this) markDirty(*c->rec_);
    for (PhysicsWheel* w : root.getComponentsInChildren<PhysicsWheel>())
        if (w->world_ == this && !w->dirty_) {
            w->dirty_ = true;
            dirtyWheels_.push_back(w);
        }
}

// The search starts at the object itself, so the nearest body wins. A body that is not registered
// with this world is passed over and the walk goes on upward.
BodyRecord* PhysicsWorld::findBody(const Object& o) const {
    for (const Object* p = &o; p; p = p->parent())
        if (RigidBody* rb = p->getComponent<RigidBody>(); rb && rb->rec_ && rb->world_ == this) return rb->rec_;
    return nullptr;
}

// --- structure ----------------------------------------------------------------------------------------------

void PhysicsWorld::syncStructure() {
    if (!structureDirty_) return;
    // Lowered before the work, so whatever is marked while it runs is left for the next call
    // rather than lost.
    structureDirty_ = false;
    // The order of the stages matters. Resolving colliders fills each body's list of solids,
    // rebuilding a body turns that list into a compound and a centre of mass, and only then can
    // wheels be attached and the mass be shared among them. The list is moved out first so that
    // marking a collider meanwhile cannot disturb the loop.
    auto dirty = std::move(dirtyColliders_);
    dirtyColliders_.clear();
    for (ColliderRecord* c : dirty) {
        c->dirty = false;
        resolveCollider(*c);
    }
    for (auto& b : bodies_)
        if (b->shapeDirty) rebuildBody(*b);
    auto wheels = std::move(dirtyWheels_);
    dirtyWheels_.clear();
    for (PhysicsWheel* w : wheels) {
        w->dirty_ = false;
        attachWheel(*w);
    }
    for (auto& b : bodies_)
        if (b->sprungDirty) updateSprungMasses(*b);
}

// Undoes resolveCollider: afterwards the collider belongs to no body and has no Bullet object, but
// it keeps its record and its shape.
void PhysicsWorld::detachCollider(ColliderRecord& c) {
    // Remembered because rider is cleared before the object is dealt with, and only a static
    // collider needs the watch list rebuilt and its neighbours woken.
    const bool carried = c.rider != nullptr;
    if (c.owner) {
        BodyRecord& b = *c.owner;
        // Out of the compound now, so it never points at a shape that is about to go; rebuilt at the next sync.
        if (b.compound && c.shape.shape) b.compound->removeChildShape(c.shape.shape.get());
        eraseValue(b.solids, &c);
        b.shapeDirty = true;
        structureDirty_ = true;
        c.owner = nullptr;
    }
    if (c.rider) {
        eraseValue(c.rider->riders, &c);
        c.rider = nullptr;
    }
    if (c.object) {
        if (!carried) staticsDirty_ = true;
        if (c.inWorld) {
            // Must run while the object still has its shape and place, since those tell which
            // bodies are near.
            if (!carried) wakeAround(*c.object);
            bt_->world.removeCollisionObject(c.object.get());
        }
        c.object.reset();
    }
    c.inWorld = false;
}

void PhysicsWorld::wakeAround(const btCollisionObject& o) {
    // Bodies resting on a static collider (directly or on their wheels' rays) sleep; they must notice it moving
    // or going.
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            // Static colliders and triggers also turn up in the box query; bodyOf gives null for
            // them.
            if (BodyRecord* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
                if (!b->kinematic) b->body->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 reach(1.0f, 1.0f, 1.0f);  // wheels hang up to about a metre below their body
    // A floor whose box spans y from 0 to 1 is tested from -1 to 2.
    bt_->broadphase.aabbTest(lo - reach, hi + reach, waker);
}

void PhysicsWorld::resolveCollider(ColliderRecord& c) {
    Collider& comp = *c.component;
    Object& o = comp.object();
    // Has to come before the shape is replaced below, because a compound or a Bullet object may
    // still point at the old one.
    detachCollider(c);
    BodyRecord* owner = findBody(o);
    Pose wp = worldPose(o);
    glm::vec3 scale = glm::abs(wp.scale);
    c.trigger = comp.isTrigger;
    c.shape = ColliderShape{};
    comp.buildShape(c.shape, scale, owner && !c.trigger);
    c.worldPos = wp.position;
    c.worldRot = wp.rotation;
    c.worldScale = wp.scale;
    // A collider without a shape, such as a mesh with no vertices, stays registered but in no
    // Bullet world until it is marked dirty again.
    if (!c.shape.shape) return;
    // A solid on a body gets no Bullet object of its own. It is only listed here, and rebuildBody
    // makes it part of the body's compound.
    if (owner && !c.trigger) {
        owner->solids.push_back(&c);
        c.owner = owner;
        owner->shapeDirty = true;
        return;
    }
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *c.object;
    obj.setCollisionShape(c.shape.shape.get());
    obj.setUserPointer(&c);
    obj.setUserIndex(kColliderTag);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (owner) {
        // A trigger carried by a body: its own object, moved with the body before each step.
        const Object& bo = owner->component->object();
        Pose rp = &o == &bo ? Pose{} : relativePose(o, &bo);
        // The offset is kept in the body's axes with the scale already applied, so later updates
        // only turn it by curRot and add curPos. Along x, with both scales 2, a relative position
        // of 1 and a centre of 0.5, it is 2 + 1 = 3.
        c.relPos = owner->scale * rp.position + rp.rotation * (comp.center * scale);
        c.relRot = rp.rotation;
        c.rider = owner;
        owner->riders.push_back(&c);
        obj.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        obj.setWorldTransform(toBt(owner->curPos + owner->curRot * c.relPos, owner->curRot * c.relRot));
        // Keeps the trigger from falling asleep, as it moves with the body without forces of its
        // own.
        obj.forceActivationState(DISABLE_DEACTIVATION);
        bt_->world.addCollisionObject(&obj, group::kRider, group::kAll);
    } else {
        obj.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        obj.setWorldTransform(toBt(wp.position + wp.rotation * (comp.center * wp.scale), wp.rotation));
        // Like Bullet's static bodies: asleep, so pairs with sleeping bodies are not re-checked.
        obj.forceActivationState(ISLAND_SLEEPING);
        // The watch list holds raw record pointers, so it is rebuilt before its next use whenever
        // a static collider comes or goes.
        staticsDirty_ = true;
        bt_->world.addCollisionObject(&obj, c.trigger ? group::kStaticTrigger : group::kStatic, group::kStaticMask);
    }
    c.inWorld = true;
}

void PhysicsWorld::rebuildBody(BodyRecord& b) {
    b.shapeDirty = false;
    // Taking the body out also drops its contact pairs, which were made for the old shape.
    removeFromBullet(b);
    RigidBody& rb = *b.component;
    b.scale = worldPose(rb.object()).scale;
    // A null pointer means no centre of mass was set by hand, and the one from the shapes is used.
    BodyShape shape = BodyShape::build(b, std::max(rb.mass, 1e-3f), rb.customCom_ ? &rb.com_ : nullptr);
    b.com = shape.com;
    b.inertia = shape.inertia;
    // The body takes the new shape before the old one goes.
    b.body->setCollisionShape(shape.compound ? static_cast<btCollisionShape*>(shape.compound.get()) : &b.empty);
    b.compound = std::move(shape.compound);
    // Bullet places a body by its centre of mass and the engine by the object's origin. With
    // curPos at y = 1, com at y = -0.3 and no turn, Bullet gets 0.7; writeBack goes the other way.
    btTransform t = toBt(b.curPos + b.curRot * b.com, b.curRot);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    // The centre of mass may have moved, and the wheels' shares balance about it.
    b.sprungDirty = true;
    for (ColliderRecord* r : b.riders)
        if (r->object) r->object->setWorldTransform(toBt(b.curPos + b.curRot * r->relPos, b.curRot * r->relRot));
    addToBullet(b);
}

void PhysicsWorld::addToBullet(BodyRecord& b) {
    if (b.inWorld) return;
    RigidBody& rb = *b.component;
    btRigidBody& body = *b.body;
    b.kinematic = rb.isKinematic;
    b.appliedMass = rb.mass;
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
        // Bullet takes zero mass as immovable by forces, which is what a kinematic body needs.
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        body.setMassProps(std::max(rb.mass, 1e-3f), b.inertia);
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    // Setting a zero mass makes Bullet mark the body static as well. A kinematic body should carry
    // only the kinematic flag, so the static one is masked off.
    body.setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
    body.updateInertiaTensor();
    // Without this flag Bullet would overwrite the body's own gravity with the world's when it is
    // added, and useGravity would have no effect.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.appliedGravity = rb.useGravity;
    body.setGravity(rb.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
    b.appliedSleep = rb.sleepThreshold;
    body.setSleepingThresholds(std::max(0.0f, rb.sleepThreshold), std::max(0.0f, rb.sleepThreshold));
    // A threshold of zero or less means the body never sleeps.
    if (b.kinematic || rb.sleepThreshold <= 0.0f) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
    }
    bt_->world.addRigidBody(&body, b.kinematic ? group::kKinematic : group::kDynamic,
                            b.kinematic ? group::kKinematicMask : group::kAll);
    b.inWorld = true;
}

void PhysicsWorld::removeFromBullet(BodyRecord& b) {
    if (!b.inWorld) return;
    bt_->world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::applyKinematic(BodyRecord& b, bool kinematic) {
    b.component->isKinematic = kinematic;
    btRigidBody& body = *b.body;
    // Either way the body starts from rest.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    b.angularAcceleration = glm::vec3(0.0f);
    b.hasMoveTarget = false;
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.prevPos = b.curPos;
    b.prevRot = b.curRot;
    // When the kind has not changed, only the reset to rest above was needed.
    if (b.kinematic == kinematic && b.inWorld) return;
    if (b.inWorld) {
        // The filter groups are fixed when a body is added, and the mass and flags are chosen
        // there too, so a change of kind means taking it out and putting it back.
        removeFromBullet(b);
        addToBullet(b);
    } else {
        b.kinematic = kinematic;
    }
    for (PhysicsWheel* w : b.wheels) WheelSolver::clearContact(*w);
}

// Only marks the body; the next syncStructure rebuilds it about the new centre.
void PhysicsWorld::applyCenterOfMass(BodyRecord& b) {
    b.shapeDirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::attachWheel(PhysicsWheel& w) {
    BodyRecord* b = findBody(w.object());
    if (!b) Log::warn("{} (PhysicsWheel): no RigidBody on it or above it, so the wheel does nothing", w.object().path());
    // Leaving here when nothing changed keeps the wheel from being listed twice on the same body.
    if (w.body_ == b) return;
    if (w.body_) {
        eraseValue(w.body_->wheels, &w);
        w.body_->sprungDirty = true;
    }
    w.body_ = b;
    if (b) {
        b->wheels.push_back(&w);
        b->sprungDirty = true;
    }
}

void PhysicsWorld::updateSprungMasses(BodyRecord& b) {
    b.sprungDirty = false;
    if (b.wheels.empty()) return;
    std::vector<glm::vec2> points;
    points.reserve(b.wheels.size());
    for (PhysicsWheel* w : b.wheels) {
        w->hardPoint_ = WheelSolver::hardPoint(*w, b);
        // Positions are taken across the body's floor plane and measured from the centre of mass,
        // the point the shares must balance about. The masses come back in the order of these
        // points, which is the order of b.wheels.
        points.emplace_back(w->hardPoint_.x - b.com.x, w->hardPoint_.z - b.com.z);
    }
    std::vector<float> masses = shareSprungMass(std::max(0.0f, b.component->mass), points);
    for (std::size_t i = 0; i < b.wheels.size(); ++i) b.wheels[i]->sprung_ = masses[i];
}

// --- poses --------------------------------------------------------------------------------------------------

void PhysicsWorld::teleportBody(BodyRecord& b, glm::vec3 position, glm::quat rotation, bool write) {
    // Making the previous pose equal to the new one stops animate from drawing a slide across the
    // jump.
    b.curPos = b.prevPos = position;
    b.curRot = b.prevRot = rotation;
    btTransform t = toBt(position + rotation * b.com, rotation);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->activate(true);
    for (ColliderRecord* r : b.riders)
        if (r->object) r->object->setWorldTransform(toBt(position + rotation * r->relPos, rotation * r->relRot));
    // Boxes of resting objects are not refreshed by the step, so this one is brought up to date
    // for queries made before it.
    if (b.inWorld) bt_->world.updateSingleAabb(b.body.get());
    if (write) writeTransform(b, position, rotation);
    else {
        // The transform already holds the new pose here, so it is only remembered; otherwise the
        // next check would see it as another move.
        b.writtenPos = b.component->transform().localPosition();
        b.writtenRot = b.component->transform().localRotation();
    }
    b.showingInterpolated = false;
}

void PhysicsWorld::writeTransform(BodyRecord& b, glm::vec3 position, glm::quat rotation) {
    Object& o = b.component->object();
    setWorldPose(o, position, rotation);
    // Read back instead of reusing the arguments: the transform stores a pose local to its parent,
    // and later checks compare exactly.
    b.writtenPos = o.transform().localPosition();
    b.writtenRot = o.transform().localRotation();
}

void PhysicsWorld::checkExternalMoves() {
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        if (b.kinematic) continue;
        const Transform& t = b.component->transform();
        // Local values are compared, so a moving parent does not count as game code moving the
        // body.
        if (t.localPosition() == b.writtenPos && t.localRotation() == b.writtenRot) continue;
        Pose p = worldPose(b.component->object());
        teleportBody(b, p.position, p.rotation, false);
    }
}

void PhysicsWorld::syncPoses() {
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        RigidBody& rb = *b.component;
        btRigidBody& body = *b.body;
        // Fields that game code may write directly.
        if (rb.isKinematic != b.kinematic) applyKinematic(b, rb.isKinematic);
        if (rb.mass != b.appliedMass) {
            const float m = std::max(rb.mass, 1e-3f);
            // For an unchanged shape inertia grows in step with mass, so going from 1000 to 1500
            // kg multiplies it by 1.5 without rebuilding the compound.
            b.inertia *= m / std::max(b.appliedMass, 1e-3f);
            b.appliedMass = rb.mass;
            if (!b.kinematic) {
                body.setMassProps(m, b.inertia);
                body.updateInertiaTensor();
                // Bullet stores gravity as a force, mass times acceleration, so a new mass needs
                // it set again. Flipping the stored value makes the next test do that.
                b.appliedGravity = !rb.useGravity;
            }
            b.sprungDirty = true;
            body.activate();
        }
        if (rb.useGravity != b.appliedGravity) {
            b.appliedGravity = rb.useGravity;
            body.setGravity(rb.useGravity ? toBt(gravity_) : btVector3(0, 0, 0));
            body.activate();
        }
        if (rb.sleepThreshold != b.appliedSleep && !b.kinematic) {
            b.appliedSleep = rb.sleepThreshold;
            body.setSleepingThresholds(std::max(0.0f, rb.sleepThreshold), std::max(0.0f, rb.sleepThreshold));
            body.forceActivationState(rb.sleepThreshold <= 0.0f ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        }
        if (b.sprungDirty) updateSprungMasses(b);

        if (b.kinematic) {
            glm::vec3 p;
            glm::quat q;
            // A requested move is used for one step and written to the transform. Without one the
            // body follows wherever game code has put its object.
            if (b.hasMoveTarget) {
                p = b.movePos;
                q = b.moveRot;
                b.hasMoveTarget = false;
                writeTransform(b, p, q);
            } else {
                Pose wp = worldPose(rb.object());
                p = wp.position;
                q = wp.rotation;
            }
            b.prevPos = b.curPos;
            b.prevRot = b.curRot;
            b.curPos = p;
            b.curRot = q;
            // Bullet works out the kinematic velocity from the last pose to this one.
            body.setWorldTransform(toBt(p + q * b.com, q));
            for (PhysicsWheel* w : b.wheels) WheelSolver::clearContact(*w);
        } else {
            const Transform& t = rb.transform();
            // Game code moved the object since the last write, so the body jumps there. This comes
            // before the step, or writeBack would overwrite the move.
            if (t.localPosition() != b.writtenPos || t.localRotation() != b.writtenRot) {
                Pose p = worldPose(rb.object());
                teleportBody(b, p.position, p.rotation, false);
            }
            if (!body.isActive()) {
                for (PhysicsWheel* w : b.wheels)
                    if (w->motorTorque != 0.0f || w->steerAngle != w->lastSteer_ || w->brakeTorque != w->lastBrake_) {
                        body.activate(true);
                        break;
                    }
            }
        }
        // Saved now because the solver changes Bullet's own velocities during the step.
        b.stepVelocity = toGlm(body.getLinearVelocity());
        b.stepAngularVelocity = toGlm(body.getAngularVelocity());
        for (ColliderRecord* r : b.riders)
            if (r->object) r->object->setWorldTransform(toBt(b.curPos + b.curRot * r->relPos, b.curRot * r->relRot));
    }
    // Static colliders moved by game code. The watch list is compact, and an object whose transform (and whose
    // ancestors' transforms) nobody set since the last look is passed over on its change stamp alone.
    if (staticsDirty_) {
        staticsDirty_ = false;
        statics_.clear();
        // Entries start from the pose the collider was resolved with, so a move made since then
        // still shows up as a difference.
        for (auto& cp : colliders_)
            if (cp->object && !cp->rider) statics_.push_back({cp.get(), &cp->component->object(), cp->worldPos, cp->worldRot, cp->worldScale, 0});
    }
    for (StaticWatch& w : statics_) {
        const Object& o = *w.object;
        const std::uint64_t stamp = o.transform().worldChangeStamp();
        if (stamp == w.stamp) continue;
        w.stamp = stamp;
        Pose wp;
        // Without a parent the local pose is the world pose, which spares the walk up the
        // hierarchy.
        if (!o.parent()) {
            const Transform& t = o.transform();
            if (t.localPosition() == w.position && t.localRotation() == w.rotation && t.localScale() == w.scale) continue;
            wp = {t.localPosition(), t.localRotation(), t.localScale()};
        } else {
            wp = worldPose(o);
            if (wp.position == w.position && wp.rotation == w.rotation && wp.scale == w.scale) continue;
        }
        ColliderRecord& c = *w.record;
        if (!c.object) continue;
        const bool rescaled = wp.scale != w.scale;
        w.position = c.worldPos = wp.position;
        w.rotation = c.worldRot = wp.rotation;
        w.scale = wp.scale;
        if (rescaled) {
            resolveCollider(c);  // a new shape; the watch list is rebuilt next step
            continue;
        }
        // Waking happens at the old place, where bodies may lose their support, and again at the
        // new one, where the collider may now touch others.
        if (c.inWorld) wakeAround(*c.object);
        c.object->setWorldTransform(toBt(wp.position + wp.rotation * (c.component->center * wp.scale), wp.rotation));
        if (c.inWorld) {
            // The object sleeps as far as Bullet is concerned, so its box does not follow the new
            // transform by itself.
            bt_->world.updateSingleAabb(c.object.get());
            wakeAround(*c.object);
        }
    }
}

void PhysicsWorld::preTick(float h) {
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        if (!b.inWorld || b.kinematic) continue;
        btRigidBody& body = *b.body;
        // Sleeping bodies are left alone, wheels included, since touching their velocities would
        // disturb their rest.
        if (!body.isActive()) continue;
        const RigidBody& rb = *b.component;
        // Drag, implicit so a large value stops the body instead of reversing it.
        body.setLinearVelocity(body.getLinearVelocity() / (1.0f + std::max(0.0f, rb.drag) * h));
        // The acceleration counts for one step and is then cleared, so it has to be requested
        // again for each. As for the drag: at 100 and a step of 0.02 the speed is divided by 3,
        // where multiplying by 1 - 2 would have reversed it.
        btVector3 w = body.getAngularVelocity() + toBt(b.angularAcceleration * h);
        body.setAngularVelocity(w / (1.0f + std::max(0.0f, rb.angularDrag) * h));
        b.angularAcceleration = glm::vec3(0.0f);
        if (!b.wheels.empty()) WheelSolver::step(bt_->world, b, h);
    }
}

void PhysicsWorld::writeBack() {
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        if (b.kinematic) continue;
        // Done for sleeping bodies too: both poses become equal, which tells animate that there is
        // nothing to ease.
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        if (!b.body->isActive()) continue;
        const btTransform& t = b.body->getWorldTransform();
        b.curRot = glm::normalize(toGlm(t.getRotation()));
        // Takes the centre of mass offset off again, using the new rotation: an origin at y = 0.7
        // with com at y = -0.3 and no turn gives 1.
        b.curPos = toGlm(t.getOrigin()) - b.curRot * b.com;
        writeTransform(b, b.curPos, b.curRot);
        b.showingInterpolated = false;
    }
}

// --- the loop -----------------------------------------------------------------------------------------------

void PhysicsWorld::frameBegin() {
    // Game code's physics steps work on the simulated pose, not the eased one drawn last frame.
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        if (!b.showingInterpolated) continue;
        b.showingInterpolated = false;
        const Transform& t = b.component->transform();
        // The simulated pose is put back only if the transform still holds the eased one. If game
        // code has changed it meanwhile, it is left for the move checks to pick up.
        if (t.localPosition() == b.writtenPos && t.localRotation() == b.writtenRot) writeTransform(b, b.curPos, b.curRot);
    }
}

// Structure comes first because poses are applied to the rebuilt records. Events go out last, so
// callbacks see the transforms this step produced.
void PhysicsWorld::physicsTick(float stepSeconds) {
    syncStructure();
    syncPoses();
    // With zero substeps Bullet takes exactly one internal step of the given length, so preTick
    // runs once per tick.
    bt_->world.stepSimulation(stepSeconds, 0, stepSeconds);
    rebuildRestingTree();
    writeBack();
    sendEvents();
}

void PhysicsWorld::animate(float, float) {
    Engine* e = Engine::tryCurrent();
    if (!e) return;
    syncStructure();
    // Needed before the easing below, which would otherwise write over a pose that game code has
    // just set.
    checkExternalMoves();
    const TimeState& ts = e->time();
    const double h = ts.fixedDeltaTime > 0.0f ? ts.fixedDeltaTime : 0.02;
    // How far the frame lies past the last fixed step: at time 1.05 with fixedTime 1.04 and h 0.02
    // it is 0.5, halfway from the previous pose to the current one. What is drawn therefore trails
    // the simulation by up to a step.
    const float alpha = static_cast<float>(std::clamp((ts.time - ts.fixedTime) / h, 0.0, 1.0));
    for (auto& bp : bodies_) {
        BodyRecord& b = *bp;
        if (b.kinematic || !b.component->interpolate) continue;
        if (b.prevPos == b.curPos && b.prevRot == b.curRot) continue;
        writeTransform(b, glm::mix(b.prevPos, b.curPos, alpha), glm::slerp(b.prevRot, b.curRot, alpha));
        b.showingInterpolated = true;
    }
}

void PhysicsWorld::rebuildRestingTree() {
    // Bullet moves objects that stop moving into a second tree one insertion at a time, which leaves a city's few
    // hundred boxes in a tree so lopsided that every wheel ray walks much of it. Rebuilt whole when its contents
    // change (a scene load, a knocked lamp coming to rest).
    btDbvt& resting = bt_->broadphase.m_sets[1];
    // The number of leaves serves as the sign that the contents changed, which costs a single
    // comparison on a quiet step.
    if (resting.m_leaves == fixedLeaves_) return;
    fixedLeaves_ = resting.m_leaves;
    // Splits from the top down until a group has at most 8 leaves, then joins those from the
    // bottom up.
    resting.optimizeTopDown(8);
}

// --- events -------------------------------------------------------------------------------------------------

void PhysicsWorld::sendEvents() {
    std::vector<ContactEvent>& events = bt_->events;  // refilled in place: last step's events lend their storage
    // Collected even when no engine is current, so the tracker's list of touching pairs keeps up
    // with every step.
    contacts_->collect(bt_->dispatcher, events);
    if (Engine* engine = Engine::tryCurrent()) EventSender::send(*engine, events);
}

// --- queries ------------------------------------------------------------------------------------------------

namespace {

// Keeps the closest hit along a ray, along with the part of the object that was hit, which
// colliderAt needs to find the collider within a compound.
struct QueryRay : btCollisionWorld::ClosestRayResultCallback {
    bool triggers;
    int childIndex = -1;
    QueryRay(const btVector3& from, const btVector3& to, bool hitTriggers) : ClosestRayResultCallback(from, to), triggers(hitTriggers) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // More than a filter: boxes are tested and recorded here, and returning false then tells the
    // caller to skip Bullet's own test for that object.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!triggers && !o->hasContactResponse()) return false;
        // Boxes, alone or as every child of a compound (a car's body), are tested right here, exactly: Bullet's
        // convex cast costs far more. Anything else goes to Bullet's own ray test.
        const btCollisionShape* shape = o->getCollisionShape();
        // Bullet declares this hook const, yet a box hit has to be stored in the callback.
        auto* self = const_cast<QueryRay*>(this);
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            self->hitBox(*o, o->getWorldTransform(), *static_cast<const btBoxShape*>(shape), -1);
            return false;
        }
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            const int n = compound->getNumChildShapes();
            // The children are all checked before any is tested, because a compound with one other
            // shape goes to Bullet whole.
            for (int i = 0; i < n; ++i)
                if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
            for (int i = 0; i < n; ++i)
                self->hitBox(*o, o->getWorldTransform() * compound->getChildTransform(i),
                             *static_cast<const btBoxShape*>(compound->getChildShape(i)), i);
            return false;
        }
        return true;
    }
    void hitBox(const btCollisionObject& o, const btTransform& t, const btBoxShape& box, int child) {
        btScalar f;
        btVector3 n;
        if (!rayHitsBox(t, box.getHalfExtentsWithMargin(), m_rayFromWorld, m_rayToWorld, f, n)) return;
        if (f >= m_closestHitFraction) return;
        // Lowering the fraction means that later objects, tested here or by Bullet, must be nearer
        // to count.
        m_closestHitFraction = f;
        m_collisionObject = &o;
        m_hitNormalWorld = n;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
        childIndex = child;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet reports the child's index in the triangle field; without shape
        // information the hit is on the object as a whole.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

// The same as Bullet's world.rayTest with this callback: the objects whose boxes the ray's path crosses, each tested
// as Bullet's walk of the tree would. One box query and a slab test per object found cost less than that walk, which
// tests the ray against every node on its way.
static void castRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& ray) {
    struct Found : btBroadphaseAabbCallback {
        std::vector<btBroadphaseProxy*>& out;
        explicit Found(std::vector<btBroadphaseProxy*>& list) : out(list) {}
        bool process(const btBroadphaseProxy* proxy) override {
            out.push_back(const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    };
    // Kept per thread so that its storage is reused from one ray to the next.
    thread_local std::vector<btBroadphaseProxy*> found;
    found.clear();
    // This box spans the whole segment, so a long slanting ray also finds objects well off its
    // path; the slab test below drops them.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    Found cb(found);
    world.getBroadphase()->aabbTest(lo, hi, cb);
    const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
    for (btBroadphaseProxy* proxy : found) {
        // A hit at the very start of the ray cannot be beaten.
        if (ray.m_closestHitFraction == btScalar(0)) return;
        btScalar param = 1;
        btVector3 normal;
        if (!btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, param, normal)) continue;
        if (!ray.needsCollision(proxy)) continue;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), ray);
    }
}

// The segment a query ray covers: false for a zero or non-finite direction or a distance not above zero; an endless
// distance reaches a million metres.
static bool querySegment(glm::vec3 origin, glm::vec3 dir, float& maxDistance, btVector3& from, btVector3& to) {
    const float len = glm::length(dir);
    // Written as negated comparisons so that a NaN distance or direction fails as well.
    if (!(maxDistance > 0.0f) || !(len > 1e-12f) || !std::isfinite(len)) return false;
    // The caller's value changes too, because it later turns the hit fraction into a distance.
    if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
    from = toBt(origin);
    to = toBt(origin + dir / len * maxDistance);
    return true;
}

bool PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance, RaycastHit& hit, bool hitTriggers) {
    hit = RaycastHit{};
    // Colliders added or changed since the last step are made ready first, so a ray can hit them
    // at once.
    syncStructure();
    btVector3 from, to;
    if (!querySegment(origin, dir, maxDistance, from, to)) return false;
    QueryRay ray(from, to, hitTriggers);
    castRay(bt_->world, from, to, ray);
    if (!ray.hasHit()) return false;
    hit.point = toGlm(ray.m_hitPointWorld);
    btVector3 n = exactNormal(ray.m_collisionObject, ray.childIndex, ray.m_hitPointWorld, ray.m_hitNormalWorld);
    // A normal of zero length cannot be normalised and is returned as zero.
    hit.normal = n.length2() > 0 ? toGlm(n.normalized()) : glm::vec3(0.0f);
    // The segment is maxDistance long whatever the length of dir, so a fraction of 0.25 over 40 m
    // is 10 m.
    hit.distance = ray.m_closestHitFraction * maxDistance;
    ColliderRecord* c = colliderAt(ray.m_collisionObject, ray.childIndex);
    hit.collider = c ? static_cast<Component*>(c->component) : nullptr;
    BodyRecord* b = movingBodyOf(c);
    // When the collider leads to no moving body, the Bullet object itself is asked; a static
    // collider ends with a null body.
    if (!b) b = bodyOf(ray.m_collisionObject);
    hit.body = b ? b->component : nullptr;
    return true;
}

// The same ray as raycast, but without working out the point and normal. It returns true with a
// null body when the nearest hit is static scenery, so callers must check both.
bool PhysicsWorld::raycastBody(glm::vec3 origin, glm::vec3 dir, float maxDistance, RigidBody*& body, bool hitTriggers) {
    body = nullptr;
    syncStructure();
    btVector3 from, to;
    if (!querySegment(origin, dir, maxDistance, from, to)) return false;
    QueryRay ray(from, to, hitTriggers);
    castRay(bt_->world, from, to, ray);
    if (!ray.hasHit()) return false;
    BodyRecord* b = movingBodyOf(colliderAt(ray.m_collisionObject, ray.childIndex));
    if (!b) b = bodyOf(ray.m_collisionObject);
    body = b ? b->component : nullptr;
    return true;
}

}  // namespace sk
