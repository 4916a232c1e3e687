#include "game/effects/MeshDent.h"

#include <algorithm>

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

// Pushes the vertices named in `which` (they passed the quick test) and returns how many moved. Four at a time
// where the processor allows, by the same operations in the same order as push(), so to the same bits; a lane
// that has no direction (push()'s own fallback) and a turning blend go through push() itself.
std::size_t pushAll(glm::vec3* v, const std::uint32_t* which, std::size_t count, const Frame& f) {
    std::size_t moved = 0, c = 0;
#if defined(__SSE__)
    if (f.dirBlend <= 0.0f || f.dirBlend >= 1.0f) {
        const bool toAxis = !(f.dirBlend <= 0.0f);
        const glm::mat3 &m = f.toWorld, &r = f.toCar;
        const __m128 w00 = _mm_set1_ps(m[0][0]), w10 = _mm_set1_ps(m[1][0]), w20 = _mm_set1_ps(m[2][0]);
        const __m128 w01 = _mm_set1_ps(m[0][1]), w11 = _mm_set1_ps(m[1][1]), w21 = _mm_set1_ps(m[2][1]);
        const __m128 w02 = _mm_set1_ps(m[0][2]), w12 = _mm_set1_ps(m[1][2]), w22 = _mm_set1_ps(m[2][2]);
        const __m128 r00 = _mm_set1_ps(r[0][0]), r10 = _mm_set1_ps(r[1][0]), r20 = _mm_set1_ps(r[2][0]);
        const __m128 r01 = _mm_set1_ps(r[0][1]), r11 = _mm_set1_ps(r[1][1]), r21 = _mm_set1_ps(r[2][1]);
        const __m128 r02 = _mm_set1_ps(r[0][2]), r12 = _mm_set1_ps(r[1][2]), r22 = _mm_set1_ps(r[2][2]);
        const __m128 px = _mm_set1_ps(f.meshPosition.x), py = _mm_set1_ps(f.meshPosition.y), pz = _mm_set1_ps(f.meshPosition.z);
        const __m128 ox = _mm_set1_ps(f.origin.x), oy = _mm_set1_ps(f.origin.y), oz = _mm_set1_ps(f.origin.z);
        const __m128 cx = _mm_set1_ps(f.carPosition.x), cz = _mm_set1_ps(f.carPosition.z);
        const __m128 range = _mm_set1_ps(f.sqrRange), inv = _mm_set1_ps(f.invSqrRange);
        const __m128 strength = _mm_set1_ps(f.strength), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        const __m128 tiny = _mm_set1_ps(1e-10f);
        for (; c + 4 <= count; c += 4) {
            const glm::vec3 &a = v[which[c]], &b = v[which[c + 1]], &e = v[which[c + 2]], &g = v[which[c + 3]];
            const __m128 x = _mm_setr_ps(a.x, b.x, e.x, g.x), y = _mm_setr_ps(a.y, b.y, e.y, g.y),
                         z = _mm_setr_ps(a.z, b.z, e.z, g.z);
            const __m128 wx = _mm_add_ps(px, _mm_add_ps(_mm_add_ps(_mm_mul_ps(w00, x), _mm_mul_ps(w10, y)), _mm_mul_ps(w20, z)));
            const __m128 wy = _mm_add_ps(py, _mm_add_ps(_mm_add_ps(_mm_mul_ps(w01, x), _mm_mul_ps(w11, y)), _mm_mul_ps(w21, z)));
            const __m128 wz = _mm_add_ps(pz, _mm_add_ps(_mm_add_ps(_mm_mul_ps(w02, x), _mm_mul_ps(w12, y)), _mm_mul_ps(w22, z)));
            const __m128 dx = _mm_sub_ps(wx, ox), dy = _mm_sub_ps(wy, oy), dz = _mm_sub_ps(wz, oz);
            const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            const int within = _mm_movemask_ps(_mm_cmplt_ps(d2, range));
            if (!within) continue;
            // clamp01 of a number: max then min give the same for everything but a NaN, which d2 < range excludes.
            const __m128 falloff = _mm_sub_ps(one, _mm_min_ps(_mm_max_ps(_mm_mul_ps(d2, inv), zero), one));
            const __m128 ax = _mm_sub_ps(cx, wx), az = _mm_sub_ps(cz, wz);
            const __m128 qx = toAxis ? ax : dx, qy = toAxis ? zero : dy, qz = toAxis ? az : dz;
            const __m128 len2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(qx, qx), _mm_mul_ps(qy, qy)), _mm_mul_ps(qz, qz));
            const int aimless = _mm_movemask_ps(_mm_cmple_ps(len2, tiny));
            const __m128 k = _mm_div_ps(_mm_mul_ps(strength, falloff), _mm_sqrt_ps(len2));
            const __m128 sx = _mm_mul_ps(k, qx), sy = _mm_mul_ps(k, qy), sz = _mm_mul_ps(k, qz);
            alignas(16) float mx[4], my[4], mz[4];
            _mm_store_ps(mx, _mm_add_ps(_mm_add_ps(_mm_mul_ps(r00, sx), _mm_mul_ps(r10, sy)), _mm_mul_ps(r20, sz)));
            _mm_store_ps(my, _mm_add_ps(_mm_add_ps(_mm_mul_ps(r01, sx), _mm_mul_ps(r11, sy)), _mm_mul_ps(r21, sz)));
            _mm_store_ps(mz, _mm_add_ps(_mm_add_ps(_mm_mul_ps(r02, sx), _mm_mul_ps(r12, sy)), _mm_mul_ps(r22, sz)));
            for (int j = 0; j < 4; ++j) {
                if (!(within & (1 << j))) continue;
                glm::vec3& p = v[which[c + static_cast<std::size_t>(j)]];
                if (aimless & (1 << j)) {
                    moved += push(p, f);
                    continue;
                }
                p.x += mx[j], p.y += my[j], p.z += mz[j];
                ++moved;
            }
        }
    }
#endif
    for (; c < count; ++c) moved += push(v[which[c]], f);
    return moved;
}

// What the quick test needs: the impact point in the mesh's own (scaled) axes and the padded squared range.
struct Quick {
    glm::vec3 k, s;
    float loose;
};

// The frame and the quick test of one dent on one mesh; false when the dent moves nothing.
bool setUp(const MeshDent& dent, glm::vec3 meshPosition, glm::quat meshRotation, Frame& f, Quick& q) {
    const glm::vec3 origin = dent.origin, carScale = dent.carScale;
    const float sqrRange = dent.sqrRange;
    if (!(dent.force > 0.0f) || !(sqrRange > 0.0f) || dent.maxMoveDelta == 0.0f) return false;
    glm::mat3 scale(1.0f);
    scale[0][0] = carScale.x;
    scale[1][1] = carScale.y;
    scale[2][2] = carScale.z;
    f.toWorld = glm::mat3_cast(meshRotation) * scale;
    f.meshPosition = meshPosition;
    f.toCar = glm::mat3_cast(glm::inverse(dent.carRotation));
    f.origin = origin;
    f.carPosition = dent.carPosition;
    f.sqrRange = sqrRange;
    f.invSqrRange = 1.0f / sqrRange;
    f.strength = dent.force * dent.maxMoveDelta;
    f.dirBlend = dent.dirBlend;

    // Rotation keeps lengths, so |R(v*s) + p - o| = |v*s - R^-1(o - p)|: the quick test needs no rotation per
    // vertex. Its threshold is padded by far more than the rounding between the two forms; the few vertices that
    // pass it get the exact world-space test.
    q.k = glm::inverse(meshRotation) * (origin - meshPosition);
    const float range = std::sqrt(sqrRange);
    const float slack =
        1e-5f * (1.0f + glm::length(meshPosition) + glm::length(origin) + 2.0f * glm::length(q.k) + 2.0f * range);
    q.loose = (range + slack) * (range + slack);
    q.s = carScale;
    return true;
}

}  // namespace

std::size_t MeshDent::apply(std::vector<glm::vec3>& vertices, glm::vec3 meshPosition, glm::quat meshRotation,
                             Bounds* bounds) const {
    Frame f;
    Quick q;
    if (!setUp(*this, meshPosition, meshRotation, f, q)) return 0;
    const glm::vec3 k = q.k, s = q.s;
    const float loose = q.loose;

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

std::size_t MeshDent::apply(std::vector<glm::vec3>& vertices, glm::vec3 meshPosition, glm::quat meshRotation,
                             DentIndex& index, Bounds* bounds) const {
    Frame f;
    Quick q;
    if (!setUp(*this, meshPosition, meshRotation, f, q)) return 0;
    const glm::vec3 k = q.k, s = q.s;
    const float loose = q.loose;
    // Past what a box test can say (a scale or an impact point without a number): every vertex, as before.
    if (!std::isfinite(loose) || !std::isfinite(k.x + k.y + k.z) || !std::isfinite(s.x + s.y + s.z)) {
        const std::size_t moved = apply(vertices, meshPosition, meshRotation, bounds);
        if (moved > 0) index.refresh(vertices);
        return moved;
    }

    // A box's nearest point to the impact, worked out as the vertex test works out a vertex: rounding keeps the
    // order of numbers, so no vertex in the box can come out nearer than this, and the skip is exact.
    auto reaches = [&](const glm::vec3& lo, const glm::vec3& hi) {
        float e[3];
        for (int a = 0; a < 3; ++a) {
            const float p = lo[a] * s[a] - k[a], r = hi[a] * s[a] - k[a];
            const float l = std::min(p, r), h = std::max(p, r);
            e[a] = l > 0.0f ? l : h < 0.0f ? h : 0.0f;
        }
        return e[0] * e[0] + e[1] * e[1] + e[2] * e[2] < loose;
    };
    std::size_t moved = 0;
    glm::vec3* v = vertices.data();
    for (std::size_t g = 0; g < index.groups(); ++g) {
        if (!reaches(index.groupLo(g), index.groupHi(g))) continue;
        bool refit = false;
        for (std::size_t b = index.firstBlock(g); b < index.endBlock(g); ++b) {
            if (!reaches(index.blockLo(b), index.blockHi(b))) continue;
            // The block's vertices within reach, listed without a branch each, then pushed together.
            std::uint32_t which[DentIndex::kBlock];
            std::size_t count = 0;
            for (const std::uint32_t* i = index.begin(b); i != index.end(b); ++i) {
                const glm::vec3& x = v[*i];
                const float ex = x.x * s.x - k.x, ey = x.y * s.y - k.y, ez = x.z * s.z - k.z;
                which[count] = *i;
                count += ex * ex + ey * ey + ez * ez < loose;
            }
            const std::size_t movedHere = count > 0 ? pushAll(v, which, count, f) : 0;
            if (movedHere > 0) {
                index.refitBlock(b, vertices);
                refit = true;
            }
            moved += movedHere;
        }
        if (refit) index.refitGroup(g);
    }
    if (bounds && moved > 0) {
        glm::vec3 lo, hi;
        index.fold(lo, hi);
        bounds->center = (lo + hi) * 0.5f;
        bounds->extents = (hi - lo) * 0.5f;
    }
    return moved;
}

}  // namespace sk
