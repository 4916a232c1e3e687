#pragma once
// engine/ui: keeps a rectangle clear of the screen's notch and rounded corners.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace sk {

// On a rectangle laid out directly on a canvas: moves it (and, when it stretches, shrinks it) by the safe area's
// insets, as if the canvas ended where the notch begins. It adds only the change in the insets to the rectangle,
// so tweens and scripts that move the rectangle keep working.
class SafeArea : public Component {
    SK_COMPONENT(SafeArea)
public:
    static void describe(Builder<SafeArea>& t);

    void onEnable() override;
    void onLateFrame() override;

    // Applies the present insets now (the engine does it each frame before drawing).
    void Apply();

private:
    glm::vec2 appliedMin_{0.0f}, appliedMax_{0.0f};  // canvas units added to the rectangle's lower-left and upper-right corners
};

}  // namespace sk
