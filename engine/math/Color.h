#pragma once
// engine/math: an RGBA colour with linear blends and HSV conversion.
#include <glm/glm.hpp>

namespace sk {

struct Color {
    float r = 1.0f;  // red, 0..1
    float g = 1.0f;  // green, 0..1
    float b = 1.0f;  // blue, 0..1
    float a = 1.0f;  // opacity, 0 (clear) .. 1 (opaque)

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    // Hue, saturation and value each in [0, 1] (hue 0 and 1 are both red); the result is clamped to [0, 1].
    static Color fromHSV(float h, float s, float v, float a = 1.0f);
    // Hue, saturation, value of this colour, hue in [0, 1); alpha is ignored.
    glm::vec3 toHSV() const;

    static Color lerp(Color from, Color to, float t);           // t clamped to [0, 1]
    static Color lerpUnclamped(Color from, Color to, float t);

    static constexpr Color fromVec4(glm::vec4 v) { return {v.x, v.y, v.z, v.w}; }
    constexpr glm::vec4 toVec4() const { return {r, g, b, a}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
};

}  // namespace sk
