#pragma once
// game/camera: the cameras of play — the chase camera that follows the player's car, the view switch and easing.
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class Camera;
class RigidBody;

// The chase camera's rig. It starts as a child of the car (in the car's template) with the scene's main camera
// below it; before the first frame it lets go of the car and from then on trails it, turns to look along the
// direction of travel (along the nose when slow) and shakes the camera while `Shake` is set. The rig's cameras
// widen their view a little with speed, so pace reads on screen; views outside the rig (the bonnet) keep theirs.
class CameraController : public Component {
    SK_COMPONENT(CameraController)
public:
    float lerptime = 0.0f;                            // 1/s: how fast the rig closes on the car (0: never moves)
    static inline bool Shake = false;                 // set by the tyre marks each physics step while the car skids
    static constexpr float shakeStrenght = 0.5f;      // m per second of shaking, at most, per step
    static inline float crashJolt = 0.0f;             // m: a crash's throw of the camera, dying away (see Jolt)
    static constexpr float rotationThreshold = 6.0f;  // m/s: below it the rig looks along the car's nose
    float cameraRotationSpeed = 5.0f;                 // 1/s: turn rate towards the travel, and the shake's way back
    float clearance = 0.3f;                           // m kept between the camera and scenery it is pulled in front of
    float speedFov = 6.0f;                            // degrees the rig's cameras widen by at fullFovSpeed
    float fullFovSpeed = 45.0f;                       // m/s (about 100 mph) at which the widening is all there
    float fovEase = 2.5f;                             // 1/s: how fast the view follows the speed

    static void describe(Builder<CameraController>& t);

    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onLateFrame() override;

    // Run at the end of every physics step: shake the camera, or ease it back to its rest position.
    void CameraShake();
    // Pulls the camera in along a ray from the car when scenery stands between them; the shake's easing back to
    // rest then lets it out again once the way is clear.
    void KeepInSight();
    // A crash throws the camera by up to `metres`; the throw dies away over a few tenths of a second. The
    // strongest of overlapping crashes wins.
    static void Jolt(float metres);
    // Keeps the camera's eye at or above a height (the surface of water the car sinks in) until released, so
    // the view stays on the splash instead of following the car under.
    void holdAbove(float height) { holdAbove_ = height; }
    void release() { holdAbove_.reset(); }
    std::optional<float> heldAbove() const { return holdAbove_; }

    Ref<Object> rootNode() const { return rootNode_; }
    Ref<Object> carCam() const { return carCam_; }
    Ref<Object> car() const { return car_; }
    Ref<RigidBody> carPhysics() const { return carPhysics_; }
    glm::vec3 originalpos() const { return originalpos_; }  // the camera's rest position, local to the rig
    glm::quat look() const { return look_; }                // the rig's rotation after the last step
    float fovWidening() const { return widening_; }           // degrees added to the rig's cameras now

private:
    void CrashJolt();
    void WidenWithSpeed();
    void KeepAboveHold();

    Ref<Object> rootNode_;
    Ref<Object> carCam_;
    Ref<Object> car_;
    Ref<RigidBody> carPhysics_;
    glm::vec3 originalpos_{0.0f};
    glm::quat look_{1, 0, 0, 0};
    std::vector<std::pair<Ref<Camera>, float>> rigCameras_;  // each camera below the rig and its own field of view
    float widening_ = 0.0f;
    std::optional<float> holdAbove_;
};

}  // namespace sk
