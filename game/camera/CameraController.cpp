#include "game/camera/CameraController.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

namespace sk {

namespace {

// The scene's main camera. Looked up by tag rather than through Camera::main(): at the rig's creation the camera
// below it has not been enabled yet.
Object* mainCameraObject() {
    for (Object* o : Engine::current().findWithTag("MainCamera"))
        if (o->getComponent<Camera>()) return o;
    Camera* c = Camera::main();
    return c ? &c->object() : nullptr;
}

}  // namespace

void CameraController::describe(Builder<CameraController>& t) {
    t.property("rootNode", &CameraController::rootNode)
        .property("carCam", &CameraController::carCam)
        .property("car", &CameraController::car)
        .property("carPhysics", &CameraController::carPhysics)
        .field("lerptime", &CameraController::lerptime)
        .staticField("Shake", &CameraController::Shake)
        .field("cameraRotationSpeed", &CameraController::cameraRotationSpeed)
        .property("originalpos", &CameraController::originalpos)
        .property("look", &CameraController::look)
        .method("CameraShake", &CameraController::CameraShake);
}

void CameraController::onCreate() {
    carCam_.reset(mainCameraObject());
    rootNode_.reset(&object());
    car_.reset(object().parent());
    carPhysics_.reset(car_ ? car_->getComponent<RigidBody>() : nullptr);
}

void CameraController::onStart() {
    // Free of the car from now on, so its bumps and spins do not throw the camera about.
    rootNode_->setParent(nullptr, true);
    originalpos_ = carCam_->transform().localPosition();
}

void CameraController::onPhysicsStep() {
    const float dt = Time::deltaTime();
    Transform& rig = rootNode_->transform();
    Transform& carT = car_->transform();

    const glm::vec3 p = rig.position();
    rig.setPosition(p + (carT.position() - p) * clamp01(lerptime * dt));

    const glm::vec3 v = carPhysics_->velocity();
    const float speed = glm::length(v);
    glm::vec3 direction;
    if (speed < rotationThreshold) direction = carT.forward();
    else direction = speed > 1e-5f ? v / speed : glm::vec3(0.0f);

    look_ = lookRotation(direction);
    look_ = slerpClamped(rig.rotation(), look_, cameraRotationSpeed * dt);
    rig.setRotation(look_);

    CameraShake();
}

void CameraController::CameraShake() {
    const float dt = Time::deltaTime();
    Transform& cam = carCam_->transform();
    const glm::vec3 c = cam.localPosition();
    if (Shake) {
        // Offsets pile up step after step: the camera wanders while the flag stays set.
        cam.setLocalPosition(c + Random::global().insideUnitSphere() * dt * shakeStrenght);
    } else {
        cam.setLocalPosition(c + (originalpos_ - c) * clamp01(dt * cameraRotationSpeed));
    }
}

}  // namespace sk
