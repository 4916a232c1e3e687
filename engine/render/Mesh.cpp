/*
 * Derives a mesh's normals, bounds and editable copies from its vertex and index arrays. Both
 * recalculations overwrite earlier results and raise the version that tells a backend to upload
 * again.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/render/PackedBounds.h"

namespace sk {

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Area-weighted face normal.
        glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        float l = glm::length(n);
        // A vertex in no triangle, or whose face normals cancel, would divide by zero; it points
        // up instead.
        n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
    }
    ++version_;
}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Four vertices a step where the processor allows (a repaired body of 100,000 vertices comes through here).
    glm::vec3 lo = vertices[0], hi = vertices[0];
    const std::size_t n = vertices.size();
    std::size_t i = 0;
#if defined(__SSE__)
    PackedBounds packed;
    const float* p = &vertices[0].x;
    for (; i + 4 <= n; i += 4, p += 12) packed.add(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8));
    packed.foldInto(lo, hi);
#endif
    // Takes the vertices left after the groups of four: with 10, the packed loop covers 8 and this
    // one 2. Without SSE it covers them all.
    for (; i < n; ++i) {
        lo = glm::min(lo, vertices[i]);
        hi = glm::max(hi, vertices[i]);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
    ++version_;
}

std::shared_ptr<Mesh> Mesh::copy() const {
    // Build before copying; a copied pending builder would later overwrite the copy's edits.
    ensureBuilt();
    auto m = std::make_shared<Mesh>(*this);
    m->name = name + " (Instance)";
    m->version_ = 1;
    return m;
}

}  // namespace sk
