#include "game/camera/CameraSwitch.h"

namespace sk {

void CameraSwitch::describe(Builder<CameraSwitch>& t) {
    t.field("activeCamera", &CameraSwitch::activeCamera)
        .field("Cam1", &CameraSwitch::Cam1)
        .field("Cam2", &CameraSwitch::Cam2)
        .field("Cam3", &CameraSwitch::Cam3)
        .method("CameraSwitchButton", &CameraSwitch::CameraSwitchButton)
        .method("Camera", &CameraSwitch::Camera);
}

void CameraSwitch::CameraSwitchButton() {
    activeCamera += 1.0f;
    Camera();
}

void CameraSwitch::Camera() {
    if (activeCamera == 1.0f) show(true, false, false);
    if (activeCamera == 2.0f) show(false, true, false);
    if (activeCamera == 3.0f) show(false, false, true);
    // Only reached when a scene starts the count at 3 or more: no view at all.
    if (activeCamera == 4.0f) show(false, false, false);
    // After the third view the next press starts over at the first.
    if (activeCamera == 3.0f) activeCamera = 0.0f;
}

void CameraSwitch::show(bool one, bool two, bool three) {
    Cam1->setActive(one);
    Cam2->setActive(two);
    Cam3->setActive(three);
}

}  // namespace sk
