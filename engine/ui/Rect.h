#pragma once
// engine/ui: an axis-aligned rectangle — x, y of its lower-left corner, width and height.
#include <glm/glm.hpp>

#include "engine/core/Object.h"  // Reflect.h needs Object complete
#include "engine/core/Reflect.h"

namespace sk {

struct Rect {
    float x = 0.0f;       // left edge
    float y = 0.0f;       // bottom edge (y grows upward)
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    glm::vec2 size() const { return {width, height}; }
    // Edges are inside; an empty rectangle contains nothing.
    bool contains(glm::vec2 p) const {
        return width > 0.0f && height > 0.0f && p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    static Rect fromMinMax(glm::vec2 lo, glm::vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    friend bool operator==(const Rect&, const Rect&) = default;

    static void describe(Builder<Rect>& t) {
        t.field("x", &Rect::x).field("y", &Rect::y).field("width", &Rect::width).field("height", &Rect::height);
    }
};

}  // namespace sk
