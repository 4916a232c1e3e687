#pragma once
// engine/physics: the result of a ray query.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace sk {

class Component;
class RigidBody;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;     // m from the ray's origin
    Ref<Component> collider;   // the collider hit
    Ref<RigidBody> body;       // its rigid body, when it has one
};

}  // namespace sk
