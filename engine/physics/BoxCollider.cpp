/*
 * Turns the scaled edge lengths into a Bullet box, which takes half extents, and its volume.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/ColliderShape.h"

namespace sk {

void BoxCollider::describe(Builder<BoxCollider>& t) { t.base<Collider>().field("size", &BoxCollider::size, 0, 1e5); }

void BoxCollider::buildShape(ColliderShape& out, glm::vec3 scale, bool) const {
    // Size (2, 0, 4) at unit scale gives (1, 0.001, 2), so a flat box keeps some thickness.
    glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(0.001f));
    out.shape = std::make_unique<btBoxShape>(toBt(half));
    out.volume = 8.0f * half.x * half.y * half.z;
}

}  // namespace sk
