#pragma once
// engine/anim: the animation system — steps tweens, then animation controllers, once a frame after onLateFrame.
#include <vector>

#include "engine/anim/TweenRunner.h"
#include "engine/core/Engine.h"

namespace sk {

class Animator;

class AnimSystem : public System {
public:
    // The running engine's animation system (added on first use when installAnim was not called).
    static AnimSystem& of(Engine& engine);

    void animate(float deltaTime, float unscaledDeltaTime) override;

    TweenRunner& tweens() { return tweens_; }
    void addAnimator(Animator* a);
    void removeAnimator(Animator* a);

private:
    TweenRunner tweens_;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> running_;  // this frame's copy of animators_, kept so a frame allocates nothing
};

}  // namespace sk
