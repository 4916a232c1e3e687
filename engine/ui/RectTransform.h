#pragma once
// engine/ui: a UI rectangle — placed inside its parent's rectangle by anchors, a pivot, an anchored position and a
// size. The object's Transform scale scales it about the pivot (tweens animate that), and its z rotation turns it.
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectGeometry.h"

namespace sk {

class Canvas;

class RectTransform : public Component {
    SK_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};        // fractions of the parent rectangle (0,0 lower left .. 1,1 upper right)
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};            // fractions of this rectangle
    glm::vec2 anchoredPosition{0.0f, 0.0f}; // canvas units, pivot from the anchor point
    glm::vec2 sizeDelta{100.0f, 100.0f};    // canvas units added to the span between the anchors

    static void describe(Builder<RectTransform>& t);

    // The object's Transform scale (the rectangle's scale).
    glm::vec3 localScale() const;
    void setLocalScale(glm::vec3 s);

    // The root canvas this rectangle is laid out in; nullptr when it is under none.
    Canvas* canvas() const;
    // Layout now, from the canvas down. An empty geometry when there is no canvas above.
    RectGeometry geometry() const;
    // Where it is on its canvas (canvas units from the lower-left corner), scale and rotation included.
    Rect rect() const;
    // Where it is on the screen, in pixels from the lower-left corner.
    Rect screenRect() const;
    // Its own size before scale, canvas units.
    glm::vec2 size() const;
};

}  // namespace sk
