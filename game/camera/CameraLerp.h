#pragma once
// game/camera: eases one camera towards a target pose, every frame.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class CameraLerp : public Component {
    SK_COMPONENT(CameraLerp)
public:
    float lerpTime = 5.0f;  // 1/s: share of the remaining way covered per second
    Ref<Object> _camera;    // the camera to move
    Ref<Object> lerpPos;    // the pose to move it to

    static void describe(Builder<CameraLerp>& t);

    void onFrame() override;
};

}  // namespace sk
