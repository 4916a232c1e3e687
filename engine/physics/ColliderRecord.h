#pragma once
// engine/physics (internal): the world's state for one collider.
#include <cstdint>
#include <memory>

#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/ColliderShape.h"

namespace sk {

class Collider;
struct BodyRecord;

// A collider is either a solid part of a body's compound (owner), a trigger carried by a body (rider), or static;
// riders and static colliders have their own Bullet object.
struct ColliderRecord {
    Collider* component = nullptr;
    std::uint32_t id = 0;
    BodyRecord* owner = nullptr;
    BodyRecord* rider = nullptr;
    ColliderShape shape;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool dirty = false;
    bool trigger = false;  // as built
    // Riders: the pose in the body object's frame (unscaled axes). Static: the last world pose and scale applied.
    glm::vec3 relPos{0.0f};
    glm::quat relRot{1, 0, 0, 0};
    glm::vec3 worldPos{0.0f};
    glm::quat worldRot{1, 0, 0, 0};
    glm::vec3 worldScale{1.0f};
};

}  // namespace sk
