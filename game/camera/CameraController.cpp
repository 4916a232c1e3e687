#include "game/camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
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
        .field("clearance", &CameraController::clearance)
        .field("speedFov", &CameraController::speedFov, 0, 30)
        .field("fullFovSpeed", &CameraController::fullFovSpeed, 0.1, 1000)
        .field("fovEase", &CameraController::fovEase, 0, 100)
        .property("fovWidening", &CameraController::fovWidening)
        .property("originalpos", &CameraController::originalpos)
        .property("look", &CameraController::look)
        .method("CameraShake", &CameraController::CameraShake)
        .method("KeepInSight", &CameraController::KeepInSight);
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
    for (Camera* c : object().getComponentsInChildren<Camera>(true)) rigCameras_.emplace_back(Ref<Camera>(c), c->fieldOfView);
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
    CrashJolt();
    KeepInSight();
    KeepAboveHold();
}

void CameraController::Jolt(float metres) { crashJolt = std::max(crashJolt, metres); }

// Each step throws the camera a fresh random way by the jolt left, which halves about every 0.07 s; the easing of
// CameraShake brings it home again.
void CameraController::CrashJolt() {
    constexpr float kDecay = 10.0f;  // 1/s
    if (crashJolt < 1e-3f) {
        crashJolt = 0.0f;
        return;
    }
    const float dt = Time::deltaTime();
    Transform& cam = carCam_->transform();
    cam.setLocalPosition(cam.localPosition() + Random::global().insideUnitSphere() * crashJolt);
    crashJolt *= std::exp(-kDecay * dt);
}

// The car has moved in this frame's physics steps since the last look: check again before the picture is drawn.
void CameraController::onLateFrame() {
    KeepInSight();
    KeepAboveHold();
    WidenWithSpeed();
}

void CameraController::KeepAboveHold() {
    if (!holdAbove_ || !carCam_) return;
    Transform& cam = carCam_->transform();
    const glm::vec3 eye = cam.position();
    if (eye.y < *holdAbove_) cam.setPosition({eye.x, *holdAbove_, eye.z});
}

// Eased by frame time, so a pause (no time passing) holds the view where it is.
void CameraController::WidenWithSpeed() {
    if (!carPhysics_) return;
    const float target = speedFov * clamp01(glm::length(carPhysics_->velocity()) / std::max(fullFovSpeed, 0.1f));
    widening_ += (target - widening_) * clamp01(fovEase * Time::deltaTime());
    for (auto& [camera, base] : rigCameras_)
        if (camera) camera->fieldOfView = base + widening_;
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

void CameraController::KeepInSight() {
    PhysicsWorld* world = PhysicsWorld::current();
    if (!world || !carPhysics_) return;
    Transform& cam = carCam_->transform();
    const RigidBody* car = carPhysics_.get();
    const glm::vec3 target = car->worldCenterOfMass();
    const glm::vec3 eye = cam.position();
    // In sight when a ray from the point to the car meets the car first. A ray that starts inside a collider
    // meets nothing at all, so a point inside a wall is out of sight too.
    auto inSight = [&](glm::vec3 from) {
        const glm::vec3 d = target - from;
        const float length = glm::length(d);
        if (length < 1e-3f) return true;
        RigidBody* body = nullptr;
        return world->raycastBody(from, d, length, body) && body == car;
    };
    if (inSight(eye)) return;
    // Walk in from the camera to the first point that sees the car, then narrow down to the edge of what
    // blocks the view and keep a little clear of it.
    constexpr int kSamples = 16;
    float blocked = 0.0f, clear = 1.0f;
    for (int i = 1; i < kSamples; ++i) {
        const float t = static_cast<float>(i) / kSamples;
        if (inSight(eye + (target - eye) * t)) {
            clear = t;
            break;
        }
        blocked = t;
    }
    for (int i = 0; i < 4; ++i) {
        const float mid = 0.5f * (blocked + clear);
        (inSight(eye + (target - eye) * mid) ? clear : blocked) = mid;
    }
    const float full = glm::length(target - eye);
    const float t = std::min(clear + clearance / std::max(full, 1e-3f), 1.0f);
    cam.setPosition(eye + (target - eye) * t);
}

}  // namespace sk
