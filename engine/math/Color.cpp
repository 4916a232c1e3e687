/*
 * Converts colours to and from hue, saturation and value, and blends them channel by channel. Both
 * directions treat hue as a fraction of a full turn split into six sectors. Alpha is passed
 * through by fromHSV and dropped by toHSV.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace sk {

Color Color::fromHSV(float h, float s, float v, float a) {
    if (s <= 0.0f) {
        float c = std::clamp(v, 0.0f, 1.0f);
        return {c, c, c, a};
    }
    float h6 = (h - std::floor(h)) * 6.0f;  // hue 1 wraps to red, like hue 0
    // A tiny negative hue can round to exactly 1 after the floor, giving sector 6, so the switch
    // takes the remainder to land on red.
    int sector = static_cast<int>(std::floor(h6));
    float f = h6 - static_cast<float>(sector);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    float r, g, b;
    switch (sector % 6) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return {clamp01(r), clamp01(g), clamp01(b), a};
}

glm::vec3 Color::toHSV() const {
    float mx = std::max({r, g, b});
    float mn = std::min({r, g, b});
    float d = mx - mn;
    float h = 0.0f;
    if (d > 0.0f) {
        if (mx == r) h = (g - b) / d;
        else if (mx == g) h = 2.0f + (b - r) / d;
        else h = 4.0f + (r - g) / d;
        h /= 6.0f;
        // Red dominant with more blue than green gives a negative hue; adding 1 can round up to
        // 1.0, which the next line folds to 0.
        if (h < 0.0f) h += 1.0f;
        if (h >= 1.0f) h -= 1.0f;
    }
    float s = mx > 0.0f ? d / mx : 0.0f;
    return {h, s, mx};
}

Color Color::lerp(Color from, Color to, float t) { return lerpUnclamped(from, to, clamp01(t)); }

Color Color::lerpUnclamped(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace sk
