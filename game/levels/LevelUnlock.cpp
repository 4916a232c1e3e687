/*
 * Derives progress from the active scene's build index and sets the brake on an InputManager,
 * found by lookup if none was assigned.
 */
#include "game/levels/LevelUnlock.h"

#include "engine/core/Engine.h"
#include "engine/storage/Prefs.h"
#include "game/vehicle/InputManager.h"

namespace sk {

void LevelUnlock::describe(Builder<LevelUnlock>& t) {
    t.field("IM", &LevelUnlock::IM).property("currentLevel", &LevelUnlock::currentLevelValue);
}

void LevelUnlock::onEnable() {
    if (!IM) IM.reset(Engine::current().findFirst<InputManager>());
    const int b = Engine::current().activeScene().buildIndex();
    currentLevel = b;
    // At build index 4, a stored 2 becomes 3.
    Prefs& prefs = Prefs::current();
    // Progress only ever rises: replaying an earlier level leaves it alone.
    if (b - 1 > prefs.getInt("Level", 0)) prefs.setInt("Level", b - 1);
    // Checked last, so progress is stored even when this throws.
    if (!IM) throw MissingReferenceError("LevelUnlock found no car input manager");
    IM->Brake = 1.0f;
}

}  // namespace sk
