#pragma once
// engine/ui: where a laid-out rectangle is — its own size and pivot, and the map from its local frame (origin at
// the pivot, canvas units) to its canvas (canvas units from the lower-left corner).
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/Rect.h"

namespace sk {

class RectTransform;
class Transform;

struct RectGeometry {
    glm::mat3 toCanvas{1.0f};  // local point -> canvas point
    glm::vec2 size{0.0f};      // own size before scale, canvas units
    glm::vec2 pivot{0.0f};     // 0..1 inside the rectangle
    float rotation = 0.0f;     // degrees counter-clockwise on screen, summed down the tree
    glm::vec2 scale{1.0f};     // scale, multiplied down the tree

    glm::vec2 localMin() const { return -pivot * size; }
    glm::vec2 localMax() const { return (glm::vec2(1.0f) - pivot) * size; }
    glm::vec2 pivotInCanvas() const { return glm::vec2(toCanvas[2]); }
    // The axis-aligned box around the four transformed corners.
    Rect canvasRect() const;
    // False when the rectangle is flattened to nothing (a panel scaled to 0).
    bool contains(glm::vec2 canvasPoint) const;

    // The whole canvas: origin at its lower-left corner.
    static RectGeometry root(glm::vec2 canvasSize);
    // A child laid out inside this rectangle by its anchors, pivot, anchored position, size and the object's scale
    // and z rotation.
    RectGeometry child(const RectTransform& rect, const Transform& transform) const;
};

}  // namespace sk
