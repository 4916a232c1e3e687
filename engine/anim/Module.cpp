/*
 * Hooks animation into the engine: registers the Animator type and a by-name controller loader,
 * and attaches the animation system.
 */
#include "engine/anim/Module.h"

#include <filesystem>

#include "engine/anim/AnimSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataError.h"

namespace sk {

void registerAnimTypes() {
    TypeRegistry::global().add<Animator>();
    // A path that cannot be resolved or a missing file gives null, while errors in an existing
    // file still throw from load.
    Assets::addLoader<AnimatorController>("animation controller", [](const std::string& name) -> std::shared_ptr<AnimatorController> {
        std::string path;
        try {
            path = Assets::pathOf("animators/" + name + ".json");
        } catch (const DataError&) {
            return nullptr;
        }
        if (!std::filesystem::exists(path)) return nullptr;
        return AnimatorController::load(name);
    });
}

void installAnim(Engine& engine) { AnimSystem::of(engine); }

}  // namespace sk
