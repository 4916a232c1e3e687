#pragma once
// engine/physics (internal): the world's state for one rigid body.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

class RigidBody;
class PhysicsWheel;
struct ColliderRecord;

// Collision groups: static scenery never meets static scenery; kinematic bodies meet only what can answer them.
namespace group {
inline constexpr int kStatic = 1, kStaticTrigger = 2, kDynamic = 4, kKinematic = 8, kRider = 16;
inline constexpr int kAll = kStatic | kStaticTrigger | kDynamic | kKinematic | kRider;
inline constexpr int kStaticMask = kDynamic | kKinematic | kRider;
inline constexpr int kKinematicMask = kStaticTrigger | kDynamic | kRider;
}  // namespace group

// What a Bullet object's user pointer is.
inline constexpr int kBodyTag = 1, kColliderTag = 2;

struct BodyRecord {
    RigidBody* component = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // the solid colliders, placed about the centre of mass
    btEmptyShape empty;                         // the shape while there is no solid collider
    std::vector<ColliderRecord*> solids;        // solids[i] is child i of the compound
    std::vector<ColliderRecord*> riders;        // triggers carried along
    std::vector<PhysicsWheel*> wheels;
    btVector3 inertia{1, 1, 1};                 // local, for the current mass
    glm::vec3 com{0.0f};                        // centre of mass from the object's origin, in the body's axes
    glm::vec3 scale{1.0f};                      // the object's world scale when the shape was built
    bool inWorld = false;
    bool shapeDirty = true;
    bool sprungDirty = true;
    bool kinematic = false;     // as given to Bullet
    float appliedMass = -1.0f;
    bool appliedGravity = true;
    float appliedSleep = -1.0f;
    // The object's pose after the last two steps (for interpolation) and what physics last wrote into the
    // Transform's local values (to tell a move made by game code).
    glm::vec3 prevPos{0.0f}, curPos{0.0f};
    glm::quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    glm::vec3 writtenPos{0.0f};
    glm::quat writtenRot{1, 0, 0, 0};
    // Velocities before the step, for impact reports.
    glm::vec3 stepVelocity{0.0f}, stepAngularVelocity{0.0f};
    glm::vec3 angularAcceleration{0.0f};  // rad/s², applied over the next step
    bool hasMoveTarget = false;
    glm::vec3 movePos{0.0f};
    glm::quat moveRot{1, 0, 0, 0};
    bool showingInterpolated = false;  // the Transform holds an eased pose, not the step pose
};

}  // namespace sk
