#pragma once
// game/levels: on the level-complete panel — each time the panel opens it raises the saved level progress to
// what finishing this level earns, and pulls the car's handbrake.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class InputManager;

class LevelUnlock : public Component {
    SK_COMPONENT(LevelUnlock)
public:
    Ref<InputManager> IM;  // the car's, looked up when the panel first opens

    static void describe(Builder<LevelUnlock>& t);

    void onEnable() override;

    int currentLevelValue() const { return currentLevel; }

private:
    int currentLevel = 0;  // the active scene's position in the scene list
};

}  // namespace sk
