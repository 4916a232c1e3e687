#include "game/effects/CarEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/io/Prefab.h"
#include "engine/math/Math.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "game/camera/CameraController.h"
#include "game/effects/MeshDent.h"
#include "game/effects/OneShotEffect.h"

namespace sk {

namespace {
constexpr float kCollisionHold = 0.3f;  // seconds the earnings stay blocked after a collision

// clamp01 that also turns a NaN (0 / 0 when maxCollisionStrength is 0) into no strength.
float unitOrZero(float x) { return x > 0.0f ? clamp01(x) : 0.0f; }
}  // namespace

void CarEffects::describe(Builder<CarEffects>& t) {
    t.field("maxMoveDelta", &CarEffects::maxMoveDelta)
        .field("maxCollisionStrength", &CarEffects::maxCollisionStrength)
        .field("YforceDamp", &CarEffects::YforceDamp)
        .field("demolutionRange", &CarEffects::demolutionRange)
        .field("impactDirManipulator", &CarEffects::impactDirManipulator)
        .field("CrashRockSpark", &CarEffects::CrashRockSpark)
        .field("CrashSpark", &CarEffects::CrashSpark)
        .field("crashSound", &CarEffects::crashSound)
        .field("crashClip", &CarEffects::crashClip)
        .field("MeshList", &CarEffects::MeshList)
        .property("meshfilters", &CarEffects::meshfilters)
        .property("sqrDemRange", &CarEffects::sqrDemRange)
        .property("repairs", &CarEffects::repairs)
        .staticField("collisionBool", &CarEffects::collisionBool)
        .method("Repair", &CarEffects::Repair)
        .method("OnMeshForce", static_cast<void (CarEffects::*)(glm::vec3, float)>(&CarEffects::OnMeshForce))
        .method("OnMeshForce", static_cast<void (CarEffects::*)(glm::vec4)>(&CarEffects::OnMeshForce))
        .method("delay", &CarEffects::delay);
}

void CarEffects::onStart() {
    crashSound.reset(getComponent<AudioSource>());
    if (crashSound) crashSound->clip = crashClip;

    meshfilters_.clear();
    if (!MeshList.empty()) meshfilters_ = MeshList;
    else
        for (MeshFilter* m : getComponentsInChildren<MeshFilter>()) meshfilters_.emplace_back(m);

    sqrDemRange_ = demolutionRange * demolutionRange;

    // mesh() gives each filter its own copy here, so this car's dents never reach another car.
    originalMeshData_.assign(meshfilters_.size(), {});
    dentIndexes_.assign(meshfilters_.size(), {});
    for (std::size_t i = 0; i < meshfilters_.size(); ++i)
        if (MeshFilter* m = meshfilters_[i].get())
            if (const auto& mesh = m->mesh()) originalMeshData_[i].permaVerts = mesh->vertices;
}

void CarEffects::onFrame() {
    if (Input::getKeyDown("R")) Repair();
}

void CarEffects::onCollisionEnter(const Collision& collision) {
    collisionBool = true;
    // Scheduled before anything that could fail, so the earnings can never stay blocked. A later collision adds
    // its own clearing and does not postpone this one.
    invoke("delay", kCollisionHold);
    throwSparks(collision);
    playCrash();
    const float strength = strengthOf(collision);
    feelCrash(strength);
    if (!collision.contacts.empty()) OnMeshForce(collision.contacts[0].point, strength);
}

float CarEffects::strengthOf(const Collision& collision) const {
    if (collision.contacts.empty()) return 0.0f;
    const ContactPoint& contact = collision.contacts[0];
    const glm::vec3 rv = collision.relativeVelocity;
    const glm::vec3 toCar = transform().position() - contact.point;
    const float distance = glm::length(toCar);
    const glm::vec3 u = distance > 1e-5f ? toCar / distance : glm::vec3(0.0f);
    // A hard landing counts for less than a side impact of the same speed.
    const float impact = glm::length(glm::vec3(rv.x, rv.y * YforceDamp, rv.z));
    return unitOrZero(impact * glm::dot(contact.normal, u) / maxCollisionStrength);
}

void CarEffects::throwSparks(const Collision& collision) {
    const Object* other = collision.other.get();
    if (!other || collision.contacts.empty()) return;
    const Prefab* spark = nullptr;
    if (other->compareTag("Metal")) spark = CrashSpark.get();
    else if (other->compareTag("Rock")) spark = CrashRockSpark.get();
    if (!spark) return;
    const glm::vec3 point = collision.contacts[0].point;
    Object* burst = OneShotEffect::spawn(*spark, point);
    if (!burst) return;
    // The car's origin is on the ground under it: sparks that fall bounce off the road there, not below it.
    const float ground = std::max(point.y - transform().position().y, 0.0f);
    for (ParticleSystem* p : burst->getComponentsInChildren<ParticleSystem>(true))
        if (p->floorDepth >= 0.0f) p->floorDepth = ground;
}

// A crash lands harder than a skid: it throws the chase camera and shakes the gamepad, both by its strength.
void CarEffects::feelCrash(float strength) {
    strength = unitOrZero(strength);
    CameraController::Jolt(0.08f + 0.3f * strength);
    Input::rumble(0.35f + 0.65f * strength, 0.2f + 0.8f * strength, 0.15f + 0.35f * strength);
}

void CarEffects::playCrash() {
    if (!crashSound) {
        // No source of its own: give the car one for the next crash; this one stays silent.
        auto* source = object().addComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = crashClip;
        crashSound.reset(source);
        return;
    }
    if (crashSound->isPlaying()) return;
    Random& random = Random::global();
    crashSound->volume = random.range(0.8f, 1.0f);
    crashSound->pitch = random.range(0.7f, 1.2f);
    crashSound->play();
}

void CarEffects::OnMeshForce(glm::vec3 originPos, float force) {
    const Transform& car = transform();
    MeshDent dent;
    dent.origin = originPos;
    dent.force = unitOrZero(force);
    dent.maxMoveDelta = maxMoveDelta;
    dent.sqrRange = sqrDemRange_;
    dent.dirBlend = clamp01(impactDirManipulator);
    dent.carPosition = car.position();
    dent.carRotation = car.rotation();
    dent.carScale = car.localScale();
    for (std::size_t i = 0; i < meshfilters_.size(); ++i) {
        MeshFilter* m = meshfilters_[i].get();
        if (!m) continue;
        const std::shared_ptr<Mesh>& mesh = m->mesh();
        if (!mesh) continue;
        // Bounds once per mesh and collision; normals wait for the repair.
        const Transform& at = m->transform();
        DentIndex& index = dentIndexes_[i];
        index.prepare(mesh);
        Bounds after;
        if (dent.apply(mesh->vertices, at.position(), at.rotation(), index, &after) > 0) {
            mesh->setBounds(after);
            index.sync(*mesh);
        }
    }
}

void CarEffects::OnMeshForce(glm::vec4 originPosAndForce) {
    OnMeshForce(glm::vec3(originPosAndForce), originPosAndForce.w);
}

void CarEffects::Repair() {
    ++repairs_;
    for (std::size_t i = 0; i < meshfilters_.size() && i < originalMeshData_.size(); ++i) {
        MeshFilter* m = meshfilters_[i].get();
        if (!m) continue;
        Mesh* mesh = m->mesh().get();
        // A mesh swapped for another since set-up is not the shape that was captured.
        if (!mesh || mesh->vertices.size() != originalMeshData_[i].permaVerts.size()) continue;
        mesh->vertices = originalMeshData_[i].permaVerts;
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        // The index follows now, so the next crash does not pay for it.
        if (i < dentIndexes_.size() && dentIndexes_[i].blocks() > 0) dentIndexes_[i].prepare(m->mesh());
    }
}

void CarEffects::delay() { collisionBool = false; }

}  // namespace sk
