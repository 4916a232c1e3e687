/*
 * Moves the camera by a share of the remaining way, so it slows as it nears the target.
 */
#include "game/camera/CameraLerp.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace sk {

void CameraLerp::describe(Builder<CameraLerp>& t) {
    t.field("lerpTime", &CameraLerp::lerpTime).field("_camera", &CameraLerp::_camera).field("lerpPos", &CameraLerp::lerpPos);
}

void CameraLerp::onFrame() {
    // With lerpTime 5, a 0.02 s frame covers 0.1 of the way; from 0.2 s the clamp gives 1, which
    // lands on the target without overshooting.
    const float k = clamp01(lerpTime * Time::deltaTime());
    Transform& cam = _camera->transform();
    const Transform& target = lerpPos->transform();
    const glm::vec3 p = cam.position();
    cam.setPosition(p + (target.position() - p) * k);
    cam.setRotation(slerpClamped(cam.rotation(), target.rotation(), k));
}

}  // namespace sk
