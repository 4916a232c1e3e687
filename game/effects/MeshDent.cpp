#include "game/effects/MeshDent.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <glm/gtc/quaternion.hpp>

#include "engine/math/Math.h"

namespace sk {

namespace {

// What every vertex of one mesh shares, worked out once per mesh.
struct Frame {
    glm::mat3 toWorld;   // mesh rotation x car scale
    glm::vec3 meshPosition;
    glm::mat3 toCar;     // inverse car rotation
    glm::vec3 origin, carPosition;
    float sqrRange, invSqrRange, strength, dirBlend;  // strength: force x maxMoveDelta
};

bool push(glm::vec3& vertex, const Frame& f) {
    const glm::vec3 w = f.meshPosition + f.toWorld * vertex;
    const glm::vec3 d = w - f.origin;
    const float d2 = glm::dot(d, d);
    if (!(d2 < f.sqrRange)) return false;
    const float falloff = 1.0f - clamp01(d2 * f.invSqrRange);
    const glm::vec3 toAxis(f.carPosition.x - w.x, 0.0f, f.carPosition.z - w.z);
    // The two ends need no turning (and most cars use one of them).
    glm::vec3 dir = f.dirBlend <= 0.0f ? d : f.dirBlend >= 1.0f ? toAxis : slerpClamped(d, toAxis, f.dirBlend);
    float len2 = glm::dot(dir, dir);
    if (len2 <= 1e-10f) {
        // Exactly at the impact point "away from it" has no direction: push toward the car's axis instead, so
        // the vertex under the hit moves with its neighbours rather than standing out as a spike.
        dir = toAxis;
        len2 = glm::dot(dir, dir);
        if (len2 <= 1e-10f) return false;
    }
    vertex += f.toCar * ((f.strength * falloff / std::sqrt(len2)) * dir);
    return true;
}

}  // namespace

std::size_t MeshDent::apply(std::vector<glm::vec3>& vertices, glm::vec3 meshPosition, glm::quat meshRotation,
                             Bounds* bounds) const {
    fullBoundsNeeded_ = false;
    if (!(force > 0.0f) || !(sqrRange > 0.0f) || maxMoveDelta == 0.0f) return 0;
    Frame f;
    glm::mat3 scale(1.0f);
    scale[0][0] = carScale.x;
    scale[1][1] = carScale.y;
    scale[2][2] = carScale.z;
    f.toWorld = glm::mat3_cast(meshRotation) * scale;
    f.meshPosition = meshPosition;
    f.toCar = glm::mat3_cast(glm::inverse(carRotation));
    f.origin = origin;
    f.carPosition = carPosition;
    f.sqrRange = sqrRange;
    f.invSqrRange = 1.0f / sqrRange;
    f.strength = force * maxMoveDelta;
    f.dirBlend = dirBlend;

    // Rotation keeps lengths, so |R(v*s) + p - o| = |v*s - R^-1(o - p)|: the quick test needs no rotation per
    // vertex. Its threshold is padded by far more than the rounding between the two forms; the few vertices that
    // pass it get the exact world-space test.
    const glm::vec3 k = glm::inverse(meshRotation) * (origin - meshPosition);
    const float range = std::sqrt(sqrRange);
    const float slack =
        1e-5f * (1.0f + glm::length(meshPosition) + glm::length(origin) + 2.0f * glm::length(k) + 2.0f * range);
    const float loose = (range + slack) * (range + slack);
    const glm::vec3 s = carScale;

    std::size_t moved = 0;
    glm::vec3* v = vertices.data();
    const std::size_t n = vertices.size();
    // The bounds follow the moved vertices alone: a vertex that did not move keeps every extreme it held, so the
    // new bounds are the old ones grown by the moved vertices — unless a moved vertex held an extreme, which the
    // caller then recomputes in full.
    glm::vec3 lo(0.0f), hi(0.0f), eps(0.0f);
    if (bounds) {
        lo = bounds->min();
        hi = bounds->max();
        eps = glm::max(glm::vec3(1e-6f), (hi - lo) * 1e-5f);
    }
    // One vertex near the impact: the exact test, the push, and the bounds it may grow.
    auto near = [&](std::size_t i) {
        const float ex = v[i].x * s.x - k.x, ey = v[i].y * s.y - k.y, ez = v[i].z * s.z - k.z;
        if (ex * ex + ey * ey + ez * ez >= loose) return;
        const glm::vec3 before = v[i];
        if (!push(v[i], f)) return;
        ++moved;
        if (bounds && !fullBoundsNeeded_) {
            for (int a = 0; a < 3; ++a)
                if (before[a] <= lo[a] + eps[a] || before[a] >= hi[a] - eps[a]) fullBoundsNeeded_ = true;
            lo = glm::min(lo, v[i]);
            hi = glm::max(hi, v[i]);
        }
    };
    std::size_t i = 0;
#if defined(__SSE__)
    static_assert(sizeof(glm::vec3) == 12, "vertices are packed x, y, z floats");
    // Four vertices at a time, straight from the packed array: three registers whose lanes hold x y z x / y z x y
    // / z x y z. A vertex is a candidate when each of its axes alone is within reach (a box around the dent's
    // sphere); vertex j's three lane bits are bits 3j to 3j + 2 of the combined mask.
    {
        const __m128 sA = _mm_setr_ps(s.x, s.y, s.z, s.x), sB = _mm_setr_ps(s.y, s.z, s.x, s.y), sC = _mm_setr_ps(s.z, s.x, s.y, s.z);
        const __m128 kA = _mm_setr_ps(k.x, k.y, k.z, k.x), kB = _mm_setr_ps(k.y, k.z, k.x, k.y), kC = _mm_setr_ps(k.z, k.x, k.y, k.z);
        const __m128 lim = _mm_set1_ps(loose);
        const float* p = &v[0].x;
        for (; i + 4 <= n; i += 4, p += 12) {
            const __m128 a = _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(p), sA), kA);
            const __m128 b = _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(p + 4), sB), kB);
            const __m128 c = _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(p + 8), sC), kC);
            const int mask = _mm_movemask_ps(_mm_cmplt_ps(_mm_mul_ps(a, a), lim)) |
                             (_mm_movemask_ps(_mm_cmplt_ps(_mm_mul_ps(b, b), lim)) << 4) |
                             (_mm_movemask_ps(_mm_cmplt_ps(_mm_mul_ps(c, c), lim)) << 8);
            // Bit 3j of `all` is set when all three of vertex j's bits are.
            const int all = mask & (mask >> 1) & (mask >> 2) & 0x249;
            if (!all) continue;
            if (all & 0x001) near(i);
            if (all & 0x008) near(i + 1);
            if (all & 0x040) near(i + 2);
            if (all & 0x200) near(i + 3);
        }
    }
#endif
    for (; i < n; ++i) near(i);
    if (bounds && moved > 0 && !fullBoundsNeeded_) {
        bounds->center = (lo + hi) * 0.5f;
        bounds->extents = (hi - lo) * 0.5f;
    }
    return moved;
}

}  // namespace sk
