#pragma once
// engine/render: cameras — a perspective view from the object's transform (looking along its +Z, +Y up).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/EnabledList.h"

namespace sk {

SK_ENUM(CameraClear, Sky, SolidColor)

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

// The world frame is X right, Y up, Z forward: a left-handed frame. The view matrix mirrors Z into OpenGL's
// right-handed eye space, so +X lands on the right of the screen; the mirror also turns outward faces clockwise on
// screen, which is why the GL backend culls with a clockwise front face.
class Camera : public Component {
    SK_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;                       // vertical, degrees
    float nearClipPlane = 0.3f;                      // metres
    float farClipPlane = 1000.0f;                    // metres
    float depth = 0.0f;                              // of the enabled cameras, the one with the highest depth is shown
    CameraClear clearFlags = CameraClear::Sky;       // Sky: the scene's sky gradient; SolidColor: backgroundColor
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    static void describe(Builder<Camera>& t);

    void onEnable() override;
    void onDisable() override;
    ~Camera() override;

    // The camera tagged "MainCamera" (active and enabled), else the first enabled one; nullptr when there is none.
    static Camera* main();
    // The camera whose picture is shown: the enabled one with the highest depth; among equals the main camera, then
    // the first enabled. Other cameras are switched by showing and hiding their objects.
    static Camera* displayed();
    static const std::vector<Camera*>& allEnabled() { return EnabledList<Camera, true>::items(); }

    // World to OpenGL eye space (mirrors Z; scale of the transform is ignored).
    glm::mat4 viewMatrix() const;
    // Eye space to clip space for a viewport of the given width / height.
    glm::mat4 projectionMatrix(float aspect) const;
    // x and y from 0 (left, bottom) to 1 (right, top); z is the distance in front of the camera (negative behind).
    glm::vec3 worldToViewportPoint(glm::vec3 world, float aspect) const;
    // Pixels from the lower-left corner of a screen of the given size; z as above.
    glm::vec3 worldToScreenPoint(glm::vec3 world, glm::vec2 screenPixels) const;
    // The ray from the camera through a point of the screen (pixels from the lower-left corner).
    Ray screenPointToRay(glm::vec2 screenPoint, glm::vec2 screenPixels) const;

private:
    friend class EnabledList<Camera, true>;
    int enabledSlot_ = -1;
};

}  // namespace sk
