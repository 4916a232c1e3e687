#include "game/world/WaterCollision.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/camera/CameraController.h"
#include "game/vehicle/Controller.h"

namespace sk {

void WaterCollision::describe(Builder<WaterCollision>& t) {
    t.field("controller", &WaterCollision::controller)
        .field("waterSplash", &WaterCollision::waterSplash)
        .field("spawnPoints", &WaterCollision::spawnPoints)
        .field("ranPos", &WaterCollision::ranPos);
}

void WaterCollision::onStart() {
    controller.reset(Engine::current().findFirst<Controller>());
    auto* source = object().addComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = waterSplash;
    audioSource.reset(source);
    // Said once here rather than on every car that sinks: without a spawn point the car cannot come back.
    if (spawnPoints.empty()) Log::error("{}: WaterCollision has no spawnPoints; a car that sinks here stays lost", object().path());
    // The surface is the top of the volume's box (the highest of its corners, should the volume be turned).
    const Transform& t = transform();
    surface_ = t.position().y;
    if (const auto* box = object().getComponent<BoxCollider>()) {
        surface_ = -std::numeric_limits<float>::infinity();
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
            surface_ = std::max(surface_, t.transformPoint(box->center + corner * box->size).y);
        }
    }
}

// A little above the surface: the camera looks at the splash, never at the lake from below.
constexpr float kCameraOverSurface = 0.4f;

void WaterCollision::onTriggerEnter(Component& other) {
    if (!other.object().compareTag("Player")) return;
    if (auto* camera = Engine::current().findFirst<CameraController>()) camera->holdAbove(surface_ + kCameraOverSurface);
}

void WaterCollision::onTriggerExit(Component& other) {
    // Drawn for every leaving collider, so the generator's sequence does not depend on what left.
    const int drawn = Random::global().range(0, static_cast<int>(spawnPoints.size()));
    Object& leaving = other.object();
    if (!leaving.compareTag("Player")) {
        Object::destroy(&leaving);
        return;
    }
    if (auto* camera = Engine::current().findFirst<CameraController>()) camera->release();
    if (spawnPoints.empty()) return;
    Object& spawn = *spawnPoints.at(ranPos ? static_cast<std::size_t>(drawn) : 0);
    Transform& car = controller->transform();
    car.setPositionAndRotation(spawn.transform().position(), spawn.transform().rotation());
    // Kinematic for an instant: the body comes back at rest instead of keeping the speed it sank with.
    RigidBody& body = *controller->carBody();
    body.setKinematic(true);
    body.setKinematic(false);
    audioSource->play();
}

}  // namespace sk
