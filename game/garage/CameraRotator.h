#pragma once
// game/garage: turns the garage camera round the car by dragging a finger (or the mouse). Up and down are held to
// a range; round the car it turns without limit.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/input/Input.h"

namespace sk {

class CameraRotator : public Component {
    SK_COMPONENT(CameraRotator)
public:
    float rotationY = 0.0f;              // degrees about z, held to [-35, 10]
    float rotationx = 0.0f;              // degrees about y
    float rotateSpeedModifier = -0.3f;   // degrees per pixel-second of finger movement

    static void describe(Builder<CameraRotator>& t);
    void onStart() override;
    void onFrame() override;

private:
    Touch touch;
    glm::quat originalRotation{1, 0, 0, 0};
};

}  // namespace sk
