#pragma once
// engine/physics: the Bullet world at a fixed step — rigid bodies, colliders and triggers, collision and trigger
// events, ray queries, and our own raycast suspension wheels with tyre friction curves.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/System.h"
#include "engine/physics/RaycastHit.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace sk {

class Collider;
class Object;
class ContactTracker;
class PhysicsWheel;
class RigidBody;
struct BodyRecord;
struct ColliderRecord;

// One physics tick (physicsTick): pending changes (new and removed bodies and colliders, Transforms moved by game
// code, kinematic targets) reach Bullet; one Bullet step runs, with drag and the wheels in its pre-tick callback;
// dynamic bodies write their Transforms; then collision and trigger events go out. Events reach the components
// of the collider's own object and, when the collider belongs to a body on an ancestor, of that object too. A
// collider that is disabled or destroyed while touching something gets no exit event.
//
// Drawing: animate() eases the Transforms of interpolating bodies between their last two step poses, and the next
// frameBegin() puts the step pose back, so game code in onPhysicsStep works on the simulated pose.
class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running engine, or nullptr when physics is not installed.
    static PhysicsWorld* current();

    glm::vec3 gravity() const { return gravity_; }
    void setGravity(glm::vec3 g);

    // The nearest collider along a ray (dir need not be unit length). Triggers count only when asked for. A ray that
    // starts inside a box collider meets that box at distance 0.
    bool raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance, RaycastHit& hit, bool hitTriggers = false);
    // The same ray, answering only whether it meets anything and the rigid body of what it meets first (nullptr for
    // static scenery): no point, normal or collider is worked out, for a caller that asks many times a frame.
    bool raycastBody(glm::vec3 origin, glm::vec3 dir, float maxDistance, RigidBody*& body, bool hitTriggers = false);

    void frameBegin() override;
    void physicsTick(float stepSeconds) override;
    void animate(float deltaTime, float unscaledDeltaTime) override;

    // Brings pending additions and removals into Bullet now (every query does this by itself).
    void syncStructure();
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    // The Bullet world, for tools and benchmarks.
    btDiscreteDynamicsWorld& bulletWorld();

    // Called by the module's components.
    void addBody(RigidBody& rb);
    void removeBody(RigidBody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void refreshCollider(Collider& c);
    void addWheel(PhysicsWheel& w);
    void removeWheel(PhysicsWheel& w);
    void applyKinematic(BodyRecord& b, bool kinematic);
    void applyCenterOfMass(BodyRecord& b);
    // write: also put the Transform there (false when the Transform is where the pose came from).
    void teleportBody(BodyRecord& b, glm::vec3 position, glm::quat rotation, bool write);
    void updateSprungMasses(BodyRecord& b);

    // Runs inside the Bullet step, before bodies move (public for the Bullet callback).
    void preTick(float h);

private:
    struct Bullet;
    struct StaticWatch {
        ColliderRecord* record;
        const Object* object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        std::uint64_t stamp;  // the object's world change stamp when last compared (0: never)
    };
    void resolveCollider(ColliderRecord& c);
    void detachCollider(ColliderRecord& c);
    void rebuildBody(BodyRecord& b);
    void addToBullet(BodyRecord& b);
    void removeFromBullet(BodyRecord& b);
    void markSubtreeDirty(Object& root);
    void wakeAround(const btCollisionObject& o);
    void markDirty(ColliderRecord& c);
    void attachWheel(PhysicsWheel& w);
    void syncPoses();
    void checkExternalMoves();
    void writeBack();
    void writeTransform(BodyRecord& b, glm::vec3 position, glm::quat rotation);
    void sendEvents();
    void rebuildRestingTree();
    BodyRecord* findBody(const Object& o) const;

    std::unique_ptr<Bullet> bt_;
    std::unique_ptr<ContactTracker> contacts_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<PhysicsWheel*> wheels_;
    std::vector<ColliderRecord*> dirtyColliders_;
    std::vector<PhysicsWheel*> dirtyWheels_;
    std::vector<StaticWatch> statics_;  // static colliders, to notice game code moving them
    bool staticsDirty_ = true;
    int fixedLeaves_ = 0;  // leaves of the broadphase's tree of resting objects when it was last rebuilt
    bool structureDirty_ = false;
    std::uint32_t nextId_ = 1;
};

}  // namespace sk
