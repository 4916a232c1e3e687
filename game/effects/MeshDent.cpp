#include "game/effects/MeshDent.h"

#include <cmath>

#include "engine/render/PackedBounds.h"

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

// The direction of the spherical blend of a and b at t (its length is left to the caller, who normalises it):
// sin((1 - t)θ)·â + sin(tθ)·b̂ points where the slerp does, for a third of its work.
glm::vec3 blendDirection(glm::vec3 a, glm::vec3 b, float t) {
    const float la2 = glm::dot(a, a), lb2 = glm::dot(b, b);
    if (la2 < 1e-12f || lb2 < 1e-12f) return slerpClamped(a, b, t);
    const glm::vec3 ua = a / std::sqrt(la2), ub = b / std::sqrt(lb2);
    const float c = glm::dot(ua, ub);
    if (c > 0.9999f || c < -0.9999f) return slerpClamped(a, b, t);  // (nearly) parallel or opposite
    const float theta = std::acos(c);
    return std::sin((1.0f - t) * theta) * ua + std::sin(t * theta) * ub;
}

bool push(glm::vec3& vertex, const Frame& f) {
    const glm::vec3 w = f.meshPosition + f.toWorld * vertex;
    const glm::vec3 d = w - f.origin;
    const float d2 = glm::dot(d, d);
    if (!(d2 < f.sqrRange)) return false;
    const float falloff = 1.0f - clamp01(d2 * f.invSqrRange);
    const glm::vec3 toAxis(f.carPosition.x - w.x, 0.0f, f.carPosition.z - w.z);
    // The two ends need no turning (and most cars use one of them).
    glm::vec3 dir = f.dirBlend <= 0.0f ? d : f.dirBlend >= 1.0f ? toAxis : blendDirection(d, toAxis, f.dirBlend);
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
    // The bounds of the dented mesh are gathered in the same pass over the vertices (after each one's push).
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    auto grow = [&](const glm::vec3& p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    // One vertex near the impact: the exact test, then the push.
    auto near = [&](std::size_t i) {
        const float ex = v[i].x * s.x - k.x, ey = v[i].y * s.y - k.y, ez = v[i].z * s.z - k.z;
        if (ex * ex + ey * ey + ez * ez < loose && push(v[i], f)) ++moved;
    };
    std::size_t i = 0;
#if defined(__SSE__)
    // Four vertices at a time, straight from the packed array: three loads hold x y z x / y z x y / z x y z, a few
    // shuffles turn them into x x x x, y y y y, z z z z, and one compare finds the vertices within reach.
    if (n >= 4) {
        const __m128 sx = _mm_set1_ps(s.x), sy = _mm_set1_ps(s.y), sz = _mm_set1_ps(s.z);
        const __m128 kx = _mm_set1_ps(k.x), ky = _mm_set1_ps(k.y), kz = _mm_set1_ps(k.z);
        const __m128 lim = _mm_set1_ps(loose);
        PackedBounds packed;
        const float* p = &v[0].x;
        for (; i + 4 <= n; i += 4, p += 12) {
            __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
            const __m128 x = _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 3, 0)),
                                            _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
            const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                            _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                            _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 3, 0)), _MM_SHUFFLE(1, 0, 2, 0));
            const __m128 ex = _mm_sub_ps(_mm_mul_ps(x, sx), kx);
            const __m128 ey = _mm_sub_ps(_mm_mul_ps(y, sy), ky);
            const __m128 ez = _mm_sub_ps(_mm_mul_ps(z, sz), kz);
            const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
            const int within = _mm_movemask_ps(_mm_cmplt_ps(d2, lim));
            if (within) {
                for (int j = 0; j < 4; ++j)
                    if (within & (1 << j)) near(i + static_cast<std::size_t>(j));
                a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
            }
            packed.add(a, b, c);
        }
        packed.foldInto(lo, hi);
    }
#endif
    for (; i < n; ++i) {
        near(i);
        grow(v[i]);
    }
    if (bounds && n > 0) {
        bounds->center = (lo + hi) * 0.5f;
        bounds->extents = (hi - lo) * 0.5f;
    }
    return moved;
}

}  // namespace sk
