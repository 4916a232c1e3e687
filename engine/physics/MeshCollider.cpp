/*
 * Builds the Bullet shape for a mesh: a convex hull when asked for or when a body carries it, and
 * otherwise a triangle surface with a bounding volume tree. The scale is baked into the vertices
 * on both paths. Where nothing is left to collide with, it logs a warning and leaves the shape
 * null.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/ColliderShape.h"

namespace sk {

void MeshCollider::describe(Builder<MeshCollider>& t) {
    t.base<Collider>().field("mesh", &MeshCollider::mesh).field("convex", &MeshCollider::convex);
}

void MeshCollider::buildShape(ColliderShape& out, glm::vec3 scale, bool onBody) const {
    if (mesh) mesh->ensureBuilt();
    if (!mesh || mesh->vertices.empty()) {
        Log::warn("{} (MeshCollider): no mesh, so no collision", object().path());
        return;
    }
    if (convex || onBody) {
        if (!convex) Log::warn("{} (MeshCollider): a moving body cannot carry a triangle surface; using its convex hull", object().path());
        auto hull = std::make_unique<btConvexHullShape>();
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (glm::vec3 v : mesh->vertices) {
            v *= scale;
            // Passing false puts off the bounding box update, which recalcLocalAabb does once
            // after the loop instead of once per point.
            hull->addPoint(toBt(v), false);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        // A hull's margin grows it outward; keep it thin so bodies do not float.
        hull->setMargin(0.01f);
        glm::vec3 ext = glm::max(hi - lo, glm::vec3(0.0f));
        // Half the bounding box: extents of 2, 1 and 4 give 4.
        out.volume = 0.5f * ext.x * ext.y * ext.z;  // near enough to share mass between colliders
        out.shape = std::move(hull);
        return;
    }
    out.vertices.reserve(mesh->vertices.size());
    for (glm::vec3 v : mesh->vertices) out.vertices.push_back(v * scale);
    const std::size_t n = mesh->vertices.size();
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        std::uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        // Bullet does not check indices, so a triangle that names a missing vertex is dropped
        // here.
        if (a >= n || b >= n || c >= n) continue;
        out.indices.insert(out.indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (out.indices.empty()) {
        Log::warn("{} (MeshCollider): the mesh has no triangles, so no collision", object().path());
        return;
    }
    // Bullet keeps pointers into out.vertices and out.indices rather than copies, so both arrays
    // must stay as they are for as long as the shape lives. The cast relies on btScalar being
    // float.
    out.triangles = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(out.indices.size() / 3), out.indices.data(),
                                                                  static_cast<int>(3 * sizeof(int)), static_cast<int>(out.vertices.size()),
                                                                  reinterpret_cast<btScalar*>(out.vertices.data()),
                                                                  static_cast<int>(sizeof(glm::vec3)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.triangles.get(), true);
    out.volume = 0.0f;
}

}  // namespace sk
