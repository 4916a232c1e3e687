/*
 * Computes where nested rectangles land on a canvas. A layout starts at root() and applies child()
 * once per level, each step multiplying its local matrix onto the parent's. canvasRect() and
 * contains() then read the finished matrix.
 */
#include "engine/ui/RectGeometry.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace sk {

Rect RectGeometry::canvasRect() const {
    glm::vec2 lo = localMin(), hi = localMax();
    glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    // Starting from infinities lets the first corner set both bounds.
    glm::vec2 mn(INFINITY), mx(-INFINITY);
    for (auto c : corners) {
        glm::vec2 p = glm::vec2(toCanvas * glm::vec3(c, 1.0f));
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return Rect::fromMinMax(mn, mx);
}

bool RectGeometry::contains(glm::vec2 canvasPoint) const {
    float det = glm::determinant(toCanvas);
    // Written as a negated comparison so that a NaN determinant is refused too; the inverse below
    // needs a non-zero one.
    if (!(std::abs(det) > 1e-12f) || size.x <= 0.0f || size.y <= 0.0f) return false;
    // Testing in the local frame makes a turned rectangle hit by its real shape, not by its wider
    // bounding box.
    glm::vec2 local = glm::vec2(glm::inverse(toCanvas) * glm::vec3(canvasPoint, 1.0f));
    glm::vec2 lo = localMin(), hi = localMax();
    return local.x >= lo.x && local.y >= lo.y && local.x <= hi.x && local.y <= hi.y;
}

RectGeometry RectGeometry::root(glm::vec2 canvasSize) {
    RectGeometry g;
    g.size = canvasSize;
    return g;
}

RectGeometry RectGeometry::child(const RectTransform& r, const Transform& t) const {
    RectGeometry g;
    g.pivot = r.pivot;
    // Anchors 0 and 1 in a parent 400 wide with a sizeDelta of -20 give 380; equal anchors leave
    // just sizeDelta.
    g.size = (r.anchorMax - r.anchorMin) * size + r.sizeDelta;
    // The anchored position is measured from the point between the anchors that lines up with the pivot.
    glm::vec2 anchorLo = localMin() + r.anchorMin * size;
    glm::vec2 anchorHi = localMin() + r.anchorMax * size;
    glm::vec2 pivotPos = anchorLo + (anchorHi - anchorLo) * r.pivot + r.anchoredPosition;

    // Only the turn about z shows on a flat canvas. Most UI is not turned at all: no trigonometry then.
    glm::quat q = t.localRotation();
    float z = 0.0f, c = 1.0f, sn = 0.0f;
    if (q.z != 0.0f || q.x != 0.0f || q.y != 0.0f) {
        z = t.localEulerAngles().z;
        // Brings the angle to the range around zero, so 350 adds -10 to the summed rotation.
        if (z > 180.0f) z -= 360.0f;
        float rad = z * kDegToRad;
        c = std::cos(rad);
        sn = std::sin(rad);
    }
    glm::vec3 s = t.localScale();
    glm::mat3 local(1.0f);
    // The columns are the scaled, turned x and y axes and the pivot's place in the parent. The
    // local origin is the pivot, so scale and turn happen about it.
    local[0] = glm::vec3(c * s.x, sn * s.x, 0.0f);
    local[1] = glm::vec3(-sn * s.y, c * s.y, 0.0f);
    local[2] = glm::vec3(pivotPos, 1.0f);
    g.toCanvas = toCanvas * local;
    g.rotation = rotation + z;
    g.scale = scale * glm::vec2(s.x, s.y);
    return g;
}

}  // namespace sk
