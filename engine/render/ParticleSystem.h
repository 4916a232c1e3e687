#pragma once
// engine/render: particle systems — smoke, dust, sparks. Simulated on the CPU each frame (also headless, so counts
// are the same with or without a window), drawn as camera-facing soft round puffs, lit by the sun, or as streaks
// along their velocity (sparks, droplets).
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/math/Color.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Material.h"

namespace sk {

// World: particles stay where they were emitted; Local: they move with the object.
SK_ENUM(SimulationSpace, World, Local)

class ParticleSystem : public Component {
    SK_COMPONENT(ParticleSystem)
public:
    // Limits on what data may ask for: a system of this size already costs a frame on a phone.
    static constexpr int kMaxParticles = 100000;
    static constexpr float kMaxEmissionRate = 100000.0f;

    float duration = 5.0f;            // seconds of one emission cycle
    bool loop = true;                 // start the next cycle when one ends
    bool playOnAwake = true;          // play when the component is enabled
    float startLifetime = 2.0f;       // seconds a particle lives
    float startSpeed = 2.0f;          // m/s, along the emission cone
    float startSize = 0.5f;           // metres across
    Color startColor;                 // taken by each new particle; those already out keep theirs
    float gravityModifier = 0.0f;     // times 9.81 m/s² downwards
    float emissionRate = 10.0f;       // particles per second while emitting
    int maxParticles = 1000;
    float shapeAngle = 25.0f;         // degrees: half-angle of the emission cone around the object's +Z
    float shapeRadius = 0.1f;         // metres: particles start on a disc of this radius across +Z
    float sizeOverLifetime = 1.0f;    // size at the end of a particle's life, as a multiple of its start size
    bool fadeOut = true;              // alpha falls to 0 over a particle's life
    bool additive = false;            // adds its light to what is behind it (sparks, flames) instead of covering it
    bool lit = false;                 // shaded by the sun and the ambient light like a soft ball (smoke, dust)
    float stretch = 0.0f;             // seconds of travel a particle is drawn stretched along (streaks); 0: round
    float floorDepth = -1.0f;         // m below the emission point where the ground is: particles do not fall
                                      // through it and puffs are kept above it (world simulation; negative: none)
    float bounce = 0.0f;              // share of the speed into the ground a particle keeps when it hits it
    SimulationSpace simulationSpace = SimulationSpace::World;
    std::uint32_t randomSeed = 0;     // 0: derived from the object's path, so each emitter differs but repeats
    std::shared_ptr<Material> material;  // nullptr: a soft white puff

    struct Particle {
        glm::vec3 position{0.0f};  // world, or the object's local space when simulated locally
        glm::vec3 velocity{0.0f};
        float age = 0.0f, lifetime = 1.0f;
        float size = 1.0f;
        float floorY = -1e30f;  // world height of the ground under the emission point
        Color color;
    };

    static void describe(Builder<ParticleSystem>& t);
    void onEnable() override;
    void onDisable() override;
    ~ParticleSystem() override;

    // Starts emitting (from the start of a cycle); no effect while already playing.
    void play();
    // Stops emitting; the particles already out live on.
    void stop();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emittingCycle_; }
    // Removes every particle (a playing system goes on emitting).
    void clear();
    // Emits n particles at once, playing or not.
    void emit(int n);
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by dt seconds (the renderer runs it each frame after the frame's callbacks).
    void step(float dt);

    static const std::vector<ParticleSystem*>& allEnabled() { return EnabledList<ParticleSystem>::items(); }

private:
    friend class EnabledList<ParticleSystem>;
    void spawn();
    void seedIfNeeded();
    int enabledSlot_ = -1;
    std::vector<Particle> particles_;
    Random random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emittingCycle_ = false;  // inside a cycle (false once a non-looping system has run its duration)
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;       // fraction of a particle owed by the emission rate
};

}  // namespace sk
