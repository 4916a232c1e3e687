#pragma once
// engine/render: running bounds over vertex positions packed as x y z floats, taken four vertices at a time.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#if defined(__SSE__)
#include <xmmintrin.h>

namespace sk {

// Four packed vertices are three registers whose lanes hold x y z x / y z x y / z x y z. Each register keeps its
// own running minimum and maximum; the lanes are sorted back into x, y and z once, at the end.
class PackedBounds {
public:
    static_assert(sizeof(glm::vec3) == 12, "vertices are packed x, y, z floats");

    void add(__m128 a, __m128 b, __m128 c) {
        la_ = _mm_min_ps(la_, a), lb_ = _mm_min_ps(lb_, b), lc_ = _mm_min_ps(lc_, c);
        ha_ = _mm_max_ps(ha_, a), hb_ = _mm_max_ps(hb_, b), hc_ = _mm_max_ps(hc_, c);
    }
    // Widens lo and hi by everything added.
    void foldInto(glm::vec3& lo, glm::vec3& hi) const {
        alignas(16) float l[12], h[12];
        _mm_store_ps(l, la_), _mm_store_ps(l + 4, lb_), _mm_store_ps(l + 8, lc_);
        _mm_store_ps(h, ha_), _mm_store_ps(h + 4, hb_), _mm_store_ps(h + 8, hc_);
        for (int k = 0; k < 12; ++k) {
            lo[k % 3] = std::min(lo[k % 3], l[k]);
            hi[k % 3] = std::max(hi[k % 3], h[k]);
        }
    }

private:
    __m128 la_ = _mm_set1_ps(INFINITY), lb_ = la_, lc_ = la_;
    __m128 ha_ = _mm_set1_ps(-INFINITY), hb_ = ha_, hc_ = ha_;
};

}  // namespace sk
#endif
