#pragma once
// engine/ui: a canvas — the root of a UI tree, drawn over the 3D view and scaled from a reference resolution so the
// same layout fits every screen.
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace sk {

class Canvas : public Component {
    SK_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};  // canvas units the layout is designed for
    float matchWidthOrHeight = 0.5f;                 // 0: scale with the width, 1: with the height, between: blend
    int sortOrder = 0;                               // higher canvases draw on top and are hit first

    static void describe(Builder<Canvas>& t);

    // Screen pixels per canvas unit at the current screen size.
    float scaleFactor() const;
    // The canvas's own size in canvas units (the screen divided by the scale factor).
    glm::vec2 size() const;

    static float scaleFactorFor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight);
};

}  // namespace sk
