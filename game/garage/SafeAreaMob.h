#pragma once
// game/garage: fits its UI rectangle to the screen's safe area (clear of notches), once at creation.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace sk {

class RectTransform;

class SafeAreaMob : public Component {
    SK_COMPONENT(SafeAreaMob)
public:
    static void describe(Builder<SafeAreaMob>&) {}
    void onCreate() override;

private:
    Ref<RectTransform> recttransform;
    Rect safeArea;
    glm::vec2 minAnchor{0.0f}, maxAnchor{1.0f};
};

}  // namespace sk
