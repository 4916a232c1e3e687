#pragma once
// engine/anim: the running tweens — stepped once a frame after onLateFrame, each writing its target rectangle's
// scale or anchored position until it ends. A tween whose target is destroyed is dropped without a callback.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/Ease.h"
#include "engine/core/Ref.h"

namespace sk {

class RectTransform;

SK_ENUM(TweenProperty, Scale, ScaleY, AnchoredPosition)

struct TweenState {
    std::uint64_t id = 0;
    Ref<RectTransform> target;
    TweenProperty property = TweenProperty::Scale;
    glm::vec3 from{0.0f}, to{0.0f};  // ScaleY uses y; AnchoredPosition x and y
    float duration = 0.0f;           // seconds
    float elapsed = 0.0f;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;           // runs on real time, through a time scale of 0
    std::function<void()> onComplete;
    bool done = false;               // reached its end; the callback is due
};

class TweenRunner {
public:
    // Starts a tween from the target's current value. A new tween takes over from any unfinished one on the same
    // target that writes the same value (scale and vertical scale overlap), so two tweens never fight over a
    // panel and the replaced one's callback never runs. A duration of 0 or less sets the value at once; its
    // callback runs at the next step.
    TweenState& add(RectTransform* target, TweenProperty property, glm::vec3 to, float duration, Ease ease);
    TweenState* find(std::uint64_t id);
    // Advances every tween that existed when the step began; finished ones write their end value, then their
    // callbacks run (an error in one is logged and the rest still run).
    void step(float deltaTime, float unscaledDeltaTime);
    void cancel(const RectTransform* target);
    void cancel(std::uint64_t id);
    bool isTweening(const RectTransform* target) const;
    std::size_t count() const { return tweens_.size(); }
    void clear() { tweens_.clear(); }

private:
    static glm::vec3 current(const RectTransform& r, TweenProperty p);
    static void apply(RectTransform& r, TweenProperty p, glm::vec3 v);
    std::vector<TweenState> tweens_;
    std::uint64_t next_ = 1;
};

}  // namespace sk
