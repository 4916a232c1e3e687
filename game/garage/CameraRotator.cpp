/*
 * Adds each frame's drag to two running angles and rebuilds the rotation from the one saved at
 * start, so rounding errors do not pile up.
 */
#include "game/garage/CameraRotator.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace sk {

void CameraRotator::describe(Builder<CameraRotator>& t) {
    t.field("rotationY", &CameraRotator::rotationY)
        .field("rotationx", &CameraRotator::rotationx)
        .field("rotateSpeedModifier", &CameraRotator::rotateSpeedModifier);
}

void CameraRotator::onStart() { originalRotation = transform().rotation(); }

void CameraRotator::onFrame() {
    if (Input::touchCount() == 0) return;
    touch = Input::touch(0);
    if (touch.phase != TouchPhase::Moved) return;
    const float t = Time::deltaTime();
    // The modifier is negative, so subtracting adds: 100 pixels in a 0.02 s frame at -0.3 raises
    // the angle by 0.6 degrees.
    rotationY -= touch.deltaPosition.y * rotateSpeedModifier * t;
    rotationx -= touch.deltaPosition.x * rotateSpeedModifier * t;
    rotationY = std::clamp(rotationY, -35.0f, 10.0f);
    // Euler (0, rotationx, rotationY): about z first, then y.
    transform().setRotation(originalRotation * eulerToQuat({0.0f, rotationx, rotationY}));
}

}  // namespace sk
