/*
 * Builds a Bullet capsule along the chosen axis from the scaled radius and end-to-end height, and
 * records its volume.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ColliderShape.h"

namespace sk {

void CapsuleCollider::describe(Builder<CapsuleCollider>& t) {
    t.base<Collider>().field("radius", &CapsuleCollider::radius, 0, 1e5).field("height", &CapsuleCollider::height, 0, 1e5).field("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::buildShape(ColliderShape& out, glm::vec3 scale, bool) const {
    const int axis = std::clamp(direction, 0, 2);
    const glm::vec3 s = glm::abs(scale);
    // The larger cross scale wins, as a capsule stays round: radius 0.5, height 2, scale (1, 2, 3)
    // along Y give r = 1.5 and straight = 4 - 3 = 1.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(0.001f, std::fabs(radius) * across);
    // height runs end to end; Bullet's is the straight part between the caps.
    const float straight = std::max(0.0f, std::fabs(height) * s[axis] - 2.0f * r);
    if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, straight);
    else out.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    // Cylinder plus the two caps as one sphere; a straight part of 0 leaves just the sphere.
    out.volume = 3.14159265f * r * r * straight + 4.18879f * r * r * r;
}

}  // namespace sk
