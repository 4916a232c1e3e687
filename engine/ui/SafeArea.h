#pragma once
// engine/ui: keeps a rectangle clear of the screen's notch and rounded corners.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace sk {

class Canvas;
class RectTransform;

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
    // Everything the insets are worked out from. While none of it changes there is nothing to add, and the
    // lookups of the rectangle and its canvas (a walk up the tree each) are skipped.
    struct Inputs {
        int width = 0, height = 0;  // screen, pixels
        Rect safe;
        glm::vec2 anchorMin{0.0f}, anchorMax{0.0f};
        glm::vec2 reference{0.0f};
        float match = 0.0f;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    bool lookUp();
    bool sameChain() const;

    glm::vec2 appliedMin_{0.0f}, appliedMax_{0.0f};  // canvas units added to the rectangle's lower-left and upper-right corners
    Ref<RectTransform> rect_;
    Ref<Canvas> canvas_;
    std::vector<const Object*> chain_;  // the ancestors when canvas_ was found; another chain means another look
    Inputs seen_;
    bool seenValid_ = false;
};

}  // namespace sk
