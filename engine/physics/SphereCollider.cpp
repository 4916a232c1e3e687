/*
 * Turns a radius and the object's scale into a Bullet sphere and its volume.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/ColliderShape.h"

namespace sk {

void SphereCollider::describe(Builder<SphereCollider>& t) { t.base<Collider>().field("radius", &SphereCollider::radius, 0, 1e5); }

void SphereCollider::buildShape(ColliderShape& out, glm::vec3 scale, bool) const {
    float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    // Radius 0.5 at scale (1, -3, 2) gives 1.5 m; the floor keeps a zero size from collapsing the
    // sphere.
    float r = std::max(0.001f, std::fabs(radius) * s);
    out.shape = std::make_unique<btSphereShape>(r);
    out.volume = 4.18879f * r * r * r;
}

}  // namespace sk
