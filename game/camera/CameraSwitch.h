#pragma once
// game/camera: the HUD's camera button — cycles the player through three camera views.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class CameraSwitch : public Component {
    SK_COMPONENT(CameraSwitch)
public:
    float activeCamera = 0.0f;  // the view shown: 1, 2 or 3 (0 before the first press)
    Ref<Object> Cam1;           // the three views, each a camera object shown or hidden
    Ref<Object> Cam2;
    Ref<Object> Cam3;

    static void describe(Builder<CameraSwitch>& t);

    // Bound to the HUD's camera button: the next view.
    void CameraSwitchButton();
    // Shows the view for the current activeCamera.
    void Camera();

private:
    void show(bool one, bool two, bool three);
};

}  // namespace sk
