#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/io/Prefab.h"

namespace sk {

// Drops copies of a template above itself from a waiting routine; each copy removes itself after `lifetime`.
class Spawner : public Component {
    SK_COMPONENT(Spawner)
public:
    std::shared_ptr<Prefab> prefab;  // what to drop
    float period = 1.0f;             // seconds of game time between drops
    float lifetime = 3.0f;           // seconds each copy lives
    int maxCount = 10;               // drops in all
    int spawned = 0;

    static void describe(Builder<Spawner>& t);
    void onStart() override;
    void SpawnOne();

private:
    Routine run();
};

}  // namespace sk
