#pragma once
// engine/physics: a box collider.
#include "engine/physics/Collider.h"

namespace sk {

class BoxCollider : public Collider {
    SK_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};  // m, edge lengths before the object's scale

    static void describe(Builder<BoxCollider>& t);
    void buildShape(ColliderShape& out, glm::vec3 scale, bool onBody) const override;
};

}  // namespace sk
