#pragma once
// game/world: water volumes — the car that leaves one is put back at a spawn point with a splash; anything else
// that leaves it is gone.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioClip;
class AudioSource;
class Controller;

// On a trigger volume tagged "Water". The volume's floor is open: whatever sinks through it leaves the volume.
class WaterCollision : public Component {
    SK_COMPONENT(WaterCollision)
public:
    Ref<Controller> controller;                      // the scene's car, looked up at set-up
    std::shared_ptr<AudioClip> waterSplash;          // splash sound
    static inline Ref<AudioSource> audioSource;      // one splash player for the scene: the last volume set up owns it
    std::vector<Ref<Object>> spawnPoints;            // where the car comes back; at least one
    bool ranPos = true;                              // a random spawn point (false: always the first)

    static void describe(Builder<WaterCollision>& t);

    void onStart() override;
    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;

    // World height of the volume's top, where the chase camera stops while the car sinks.
    float surfaceHeight() const { return surface_; }

private:
    float surface_ = 0.0f;
};

}  // namespace sk
