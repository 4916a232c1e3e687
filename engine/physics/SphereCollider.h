#pragma once
// engine/physics: a sphere collider.
#include "engine/physics/Collider.h"

namespace sk {

class SphereCollider : public Collider {
    SK_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;  // m, scaled by the largest axis of the object's scale

    static void describe(Builder<SphereCollider>& t);
    void buildShape(ColliderShape& out, glm::vec3 scale, bool onBody) const override;
};

}  // namespace sk
