#include "engine/render/Mesh.h"

#include <algorithm>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
        n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
    }
    ++version_;
}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // A dented body of 100,000 vertices recomputes its bounds on every collision, so this pass is kept tight.
    glm::vec3 lo = vertices[0], hi = vertices[0];
    const std::size_t n = vertices.size();
    std::size_t i = 0;
#if defined(__SSE__)
    static_assert(sizeof(glm::vec3) == 12, "vertices are packed x, y, z floats");
    // Four vertices are three registers whose lanes hold x y z x / y z x y / z x y z; keep a running minimum and
    // maximum of each register, then sort the lanes out at the end.
    if (n >= 4) {
        const float* p = &vertices[0].x;
        __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
        __m128 la = a, lb = b, lc = c, ha = a, hb = b, hc = c;
        for (i = 4; i + 4 <= n; i += 4) {
            const float* q = &vertices[i].x;
            a = _mm_loadu_ps(q);
            b = _mm_loadu_ps(q + 4);
            c = _mm_loadu_ps(q + 8);
            la = _mm_min_ps(la, a), lb = _mm_min_ps(lb, b), lc = _mm_min_ps(lc, c);
            ha = _mm_max_ps(ha, a), hb = _mm_max_ps(hb, b), hc = _mm_max_ps(hc, c);
        }
        alignas(16) float l[12], h[12];
        _mm_store_ps(l, la), _mm_store_ps(l + 4, lb), _mm_store_ps(l + 8, lc);
        _mm_store_ps(h, ha), _mm_store_ps(h + 4, hb), _mm_store_ps(h + 8, hc);
        for (int k = 0; k < 12; ++k) {
            lo[k % 3] = std::min(lo[k % 3], l[k]);
            hi[k % 3] = std::max(hi[k % 3], h[k]);
        }
    }
#endif
    for (; i < n; ++i) {
        lo = glm::min(lo, vertices[i]);
        hi = glm::max(hi, vertices[i]);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
    ++version_;
}

std::shared_ptr<Mesh> Mesh::copy() const {
    auto m = std::make_shared<Mesh>(*this);
    m->name = name + " (Instance)";
    m->version_ = 1;
    return m;
}

}  // namespace sk
