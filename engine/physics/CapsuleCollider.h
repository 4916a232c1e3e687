#pragma once
// engine/physics: a capsule collider.
#include "engine/physics/Collider.h"

namespace sk {

class CapsuleCollider : public Collider {
    SK_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;  // m
    float height = 2.0f;  // m, end to end including both caps
    int direction = 1;    // the long axis: 0 = X, 1 = Y, 2 = Z

    static void describe(Builder<CapsuleCollider>& t);
    void buildShape(ColliderShape& out, glm::vec3 scale, bool onBody) const override;
};

}  // namespace sk
