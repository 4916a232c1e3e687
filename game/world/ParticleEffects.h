#pragma once
// game/world: surface and terrain triggers — water spray, grass bursts, falling leaves, and in the stunt park the
// camera rig on cylinder ramps and the direction of travel before the bounce walls.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioSource;
class Controller;
class ParticleSystem;

// Sits on the car's collider (a child of the car's root), so it hears the trigger volumes the car passes and
// "its parent" is the car itself. Volumes are told apart by their tags.
class ParticleEffects : public Component {
    SK_COMPONENT(ParticleEffects)
public:
    Ref<ParticleSystem> waterParticle;       // spray while driving fast through water
    Ref<ParticleSystem> grassParticle;       // burst on entering grass
    Ref<ParticleSystem> LeafParticle;        // falls while inside a tree volume
    Ref<sk::Controller> Controller;            // on this object or the nearest ancestor with one, taken at creation
    bool enteredWater = false;               // inside a "Water" volume
    Ref<AudioSource> GrassSound;             // this object's audio source, taken at creation
    static inline bool leftDirection = false;   // the car last entered a "LeftDirection" volume (stunt park)
    static inline bool rightDirection = false;  // the car last entered a "RightDirection" volume (stunt park)
    Ref<Object> camParentControl;            // the camera rig's control object

    static constexpr float kSpraySpeedMph = 10.0f;  // spray only above this

    static void describe(Builder<ParticleEffects>& t);

    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;

private:
    static bool inStuntPark();
};

}  // namespace sk
