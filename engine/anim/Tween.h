#pragma once
// engine/anim: tweens of UI rectangles — scale (all axes), vertical scale and anchored position, over a duration
// in scaled time (or real time), with an ease and a completion callback:
//   Tween::scale(panel, {1, 1, 1}, 0.3f).setEase(Ease::OutElastic).onComplete([] { Time::setTimeScale(0); });
// A duration of 0 sets the value at once. A tween ends with its target; a new tween of the same value on the same
// target replaces an unfinished one (see TweenRunner).
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/anim/Ease.h"

namespace sk {

class RectTransform;

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& setEase(Ease ease);
    TweenHandle& onComplete(std::function<void()> fn);
    // Runs on real time, so it moves while the time scale is 0.
    TweenHandle& setUnscaled(bool unscaled = true);
    // Not yet at its end, not cancelled or replaced, target alive.
    bool isRunning() const;
    void cancel();
    std::uint64_t id() const { return id_; }

private:
    friend class Tween;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

class Tween {
public:
    static TweenHandle scale(RectTransform* target, glm::vec3 to, float seconds);
    static TweenHandle scaleY(RectTransform* target, float to, float seconds);
    static TweenHandle move(RectTransform* target, glm::vec2 to, float seconds);
    // Stops every tween of the target where it is, without callbacks.
    static void cancel(RectTransform* target);
    static bool isTweening(RectTransform* target);
    // The ease of tweens that set none.
    static Ease defaultEase;
};

}  // namespace sk
