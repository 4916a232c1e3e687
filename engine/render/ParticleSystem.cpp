/*
 * Simulates particles on the CPU: play() opens an emission cycle, and step() advances the live
 * particles, drops the expired ones and then emits new ones through emit() and spawn(). Positions
 * and velocities are kept in world space or in the emitter's own space, depending on
 * simulationSpace, and spawning and gravity both follow that choice. Emission is counted in
 * fractions of a particle carried between steps, so the rate holds whatever the frame time.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace sk {

void ParticleSystem::describe(Builder<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("emissionRate", &ParticleSystem::emissionRate, 0, kMaxEmissionRate)
        .field("maxParticles", &ParticleSystem::maxParticles, 0, kMaxParticles)
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("fadeOut", &ParticleSystem::fadeOut)
        .field("additive", &ParticleSystem::additive)
        .field("lit", &ParticleSystem::lit)
        .field("stretch", &ParticleSystem::stretch, 0, 10)
        .field("floorDepth", &ParticleSystem::floorDepth, -1, 1000)
        .field("bounce", &ParticleSystem::bounce, 0, 1)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .field("material", &ParticleSystem::material)
        .property("isPlaying", &ParticleSystem::isPlaying)
        .property("particleCount", &ParticleSystem::particleCount)
        .method("Play", &ParticleSystem::play)
        .method("Stop", &ParticleSystem::stop)
        .method("Clear", &ParticleSystem::clear)
        .method("Emit", &ParticleSystem::emit);
}

void ParticleSystem::onEnable() {
    EnabledList<ParticleSystem>::add(this);
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() { EnabledList<ParticleSystem>::remove(this); }
// Repeated here so that an object destroyed without onDisable running leaves no pointer to itself
// in the list.
ParticleSystem::~ParticleSystem() { EnabledList<ParticleSystem>::remove(this); }

void ParticleSystem::play() {
    // A one-shot system counts as playing until its last particle dies, so a call during that tail
    // does not restart it.
    if (playing_) return;
    playing_ = true;
    emittingCycle_ = true;
    cycleTime_ = 0.0f;
    emitDebt_ = 0.0f;
}

// Ends emission only: live particles stay, and step() goes on moving and ageing them until they
// expire.
void ParticleSystem::stop() {
    playing_ = false;
    emittingCycle_ = false;
    emitDebt_ = 0.0f;
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int n) {
    // Never more than there is room for: a huge count from a binding or the driver costs nothing.
    n = std::min(n, std::max(0, maxParticles) - static_cast<int>(particles_.size()));
    // A negative n, passed in or caused by maxParticles dropping below the live count, emits
    // nothing.
    for (int i = 0; i < n; ++i) spawn();
}

// Runs at the first spawn, so later changes to randomSeed or to the object's path do not affect
// the sequence. A randomSeed of 0 means the seed is taken from the path.
void ParticleSystem::seedIfNeeded() {
    if (seeded_) return;
    seeded_ = true;
    std::uint64_t seed = randomSeed;
    if (seed == 0) {
        // FNV-1a of the object's path: stable from run to run, different between emitters.
        seed = 1469598103934665603ull;
        for (char c : object().path()) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    random_.setSeed(seed);
}

void ParticleSystem::spawn() {
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    seedIfNeeded();
    // A direction inside the cone around +Z (uniform over the cap), a start point on the disc across it.
    float cosMax = std::cos(std::clamp(shapeAngle, 0.0f, 180.0f) * kDegToRad);
    // Uniform in the cosine means uniform over the cap's area. At a shapeAngle of 90, cosMax is 0
    // and cosT spreads evenly between 0 and 1, a half sphere.
    float cosT = 1.0f - random_.value() * (1.0f - cosMax);
    float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    float phi = random_.value() * 6.2831853f;
    glm::vec3 dir(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
    // The square root spreads points evenly over the disc instead of crowding the centre: a draw
    // of 0.25 lands at half the radius.
    float r = shapeRadius * std::sqrt(random_.value());
    float phi2 = random_.value() * 6.2831853f;
    glm::vec3 start(r * std::cos(phi2), r * std::sin(phi2), 0.0f);

    Particle p;
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = transform();
        p.position = t.transformPoint(start);
        p.velocity = t.rotation() * dir * startSpeed;
        // The floor is a fixed world height taken at birth, so it does not follow an emitter that
        // moves afterwards. A negative floorDepth leaves floorY at its default.
        if (floorDepth >= 0.0f) p.floorY = t.position().y - floorDepth;
    } else {
        p.position = start;
        p.velocity = dir * startSpeed;
    }
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::step(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // The particles already out move first; those born this frame start where they are emitted.
    glm::vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    // Local particles are stored in the emitter's axes, so world-down gravity must be turned into
    // them to keep pulling down when the emitter is tilted.
    if (simulationSpace == SimulationSpace::Local) gravity = transform().inverseTransformDirection(gravity);
    const float keep = std::clamp(bounce, 0.0f, 1.0f);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (p.position.y < p.floorY) {
            // Off the ground: what went into it comes back scaled, and the scrape slows it along the ground.
            p.position.y = p.floorY;
            if (p.velocity.y < 0.0f) {
                // With bounce at 0.5, a fall at 4 comes back up at 2 and the sideways speed is
                // multiplied by 0.75.
                p.velocity.y = -p.velocity.y * keep;
                p.velocity.x *= 0.5f + 0.5f * keep;
                p.velocity.z *= 0.5f + 0.5f * keep;
            }
        }
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (!playing_) return;
    if (emittingCycle_) {
        float cycle = std::max(duration, 1e-3f);
        cycleTime_ += dt;
        float emitting = dt;
        if (cycleTime_ >= cycle) {
            if (loop) {
                cycleTime_ = std::fmod(cycleTime_, cycle);
            } else {
                // Counts just the part of the step inside the cycle: with duration 1, a step of
                // 0.3 from 0.9 reaches 1.2 and emits for 0.1.
                emitting = std::max(0.0f, dt - (cycleTime_ - cycle));
                emittingCycle_ = false;
            }
        }
        emitDebt_ += std::max(0.0f, emissionRate) * emitting;
        int n = static_cast<int>(std::floor(emitDebt_));
        // The whole part is paid off even when emit() is held back by maxParticles, so a full
        // system does not save up a burst for later. At 10 a second and steps of 0.016, the debt
        // grows by 0.16 and the first particle comes on the seventh step.
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
    // A finished one-shot system stops playing once its last particle is gone.
    if (!emittingCycle_ && particles_.empty()) playing_ = false;
}

}  // namespace sk
