#include "engine/anim/AnimSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace sk {

AnimSystem& AnimSystem::of(Engine& engine) {
    if (auto* s = engine.system<AnimSystem>()) return *s;
    return *engine.addSystem(std::make_unique<AnimSystem>());
}

void AnimSystem::animate(float dt, float udt) {
    tweens_.step(dt, udt);
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    // An animation event may enable or disable animators: walk a copy. A nested call (an event that steps the
    // animation itself) gets a list of its own.
    std::vector<Ref<Animator>> list = std::move(running_);
    list.assign(animators_.begin(), animators_.end());
    for (auto& ref : list) {
        Animator* a = ref.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        Engine::guard(a, "animate", [&] { a->update(a->unscaledTime ? udt : dt); });
    }
    list.clear();
    running_ = std::move(list);
}

void AnimSystem::addAnimator(Animator* a) {
    for (auto& r : animators_)
        if (r.get() == a) return;
    animators_.emplace_back(a);
}

void AnimSystem::removeAnimator(Animator* a) {
    std::erase_if(animators_, [&](const Ref<Animator>& r) { return !r || r.get() == a; });
}

}  // namespace sk
