#pragma once
// engine/physics: a collider shaped by a mesh — a triangle surface for static scenery, or its convex hull.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace sk {

// The mesh is read when the collider is enabled (or refreshShape is called): denting the drawn mesh later does not
// change the collider. A moving body cannot carry a triangle surface, so on a rigid body the mesh always acts as
// its convex hull.
class MeshCollider : public Collider {
    SK_COMPONENT(MeshCollider)
public:
    std::shared_ptr<Mesh> mesh;
    bool convex = false;  // use the convex hull of the vertices instead of the triangles

    static void describe(Builder<MeshCollider>& t);
    void buildShape(ColliderShape& out, glm::vec3 scale, bool onBody) const override;
};

}  // namespace sk
