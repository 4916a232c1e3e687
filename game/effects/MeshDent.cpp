#include "game/effects/MeshDent.h"

#include <cmath>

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
    for (std::size_t i = 0; i < n; ++i) {
        // Axis by axis: most vertices are out after the first one. Partial sums of squares only grow, so an
        // early out never drops a vertex the full sum would keep.
        const float ex = v[i].x * s.x - k.x;
        const float dx = ex * ex;
        if (dx >= loose) continue;
        const float ey = v[i].y * s.y - k.y;
        const float dxy = dx + ey * ey;
        if (dxy >= loose) continue;
        const float ez = v[i].z * s.z - k.z;
        if (dxy + ez * ez >= loose) continue;
        const glm::vec3 before = v[i];
        if (!push(v[i], f)) continue;
        ++moved;
        if (bounds && !fullBoundsNeeded_) {
            for (int a = 0; a < 3; ++a)
                if (before[a] <= lo[a] + eps[a] || before[a] >= hi[a] - eps[a]) fullBoundsNeeded_ = true;
            lo = glm::min(lo, v[i]);
            hi = glm::max(hi, v[i]);
        }
    }
    if (bounds && moved > 0 && !fullBoundsNeeded_) {
        bounds->center = (lo + hi) * 0.5f;
        bounds->extents = (hi - lo) * 0.5f;
    }
    return moved;
}

}  // namespace sk
