/*
 * Passes HUD events on as bools to the Animator that onStart looks up, so the setters need onStart
 * to have run.
 */
#include "game/play/AnimationManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"

namespace sk {

void AnimationManager::describe(Builder<AnimationManager>& t) {
    t.property("Anim", &AnimationManager::anim)
        .field("restart", &AnimationManager::restart)
        .method("CoinAnim", &AnimationManager::CoinAnim)
        .method("RepairAnim", &AnimationManager::RepairAnim)
        .method("pauseAnim", &AnimationManager::pauseAnim);
}

void AnimationManager::onStart() {
    // The setters use this reference unchecked, so the object must carry an Animator.
    Anim.reset(getComponent<Animator>());
    // A test drive is timed: restarting it would hand out a fresh clock.
    if (Engine::current().activeScene().name() == "TestDrive") restart->interactable = false;
}

void AnimationManager::CoinAnim(bool pause) { Anim->setBool("Coin", pause); }

void AnimationManager::RepairAnim(bool repair) { Anim->setBool("Repair", repair); }

// Changes only the animation; game time and sound are left alone here.
void AnimationManager::pauseAnim(bool pause) { Anim->setBool("Pause", pause); }

}  // namespace sk
