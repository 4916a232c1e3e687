/*
 * Keeps the list of tweens and moves their targets along. add records the start value and, for a
 * duration of 0, writes the end value immediately; step then advances the rest, drops what has
 * ended and finally runs the completion callbacks. A tween whose target reference is empty is
 * treated as abandoned: it is dropped without a callback.
 */
#include "engine/anim/TweenRunner.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace sk {

namespace {
// Scale and ScaleY both write the local scale, so they clash with each other; the anchored
// position clashes only with itself.
bool overlaps(TweenProperty a, TweenProperty b) {
    bool aScale = a != TweenProperty::AnchoredPosition, bScale = b != TweenProperty::AnchoredPosition;
    return aScale == bScale;
}
}  // namespace

glm::vec3 TweenRunner::current(const RectTransform& r, TweenProperty p) {
    switch (p) {
        case TweenProperty::Scale: return r.localScale();
        case TweenProperty::ScaleY: return glm::vec3(0.0f, r.localScale().y, 0.0f);
        case TweenProperty::AnchoredPosition: return glm::vec3(r.anchoredPosition, 0.0f);
    }
    return glm::vec3(0.0f);
}

void TweenRunner::apply(RectTransform& r, TweenProperty p, glm::vec3 v) {
    switch (p) {
        case TweenProperty::Scale: r.setLocalScale(v); break;
        // x and z are read back from the target, so a vertical tween leaves them as they are.
        case TweenProperty::ScaleY: {
            glm::vec3 s = r.localScale();
            s.y = v.y;
            r.setLocalScale(s);
            break;
        }
        case TweenProperty::AnchoredPosition: r.anchoredPosition = glm::vec2(v); break;
    }
}

TweenState& TweenRunner::add(RectTransform* target, TweenProperty property, glm::vec3 to, float duration, Ease ease) {
    // Tweens already done are spared, so their pending callbacks still run.
    for (auto& t : tweens_)
        if (!t.done && t.target.get() == target && overlaps(t.property, property)) t.target.reset();  // dropped at the next step
    TweenState s;
    s.id = next_++;
    s.target.reset(target);
    s.property = property;
    s.from = target ? current(*target, property) : glm::vec3(0.0f);
    s.to = to;
    s.duration = duration > 0.0f ? duration : 0.0f;
    s.ease = ease;
    // Listed even though it is done, so a callback attached afterwards is run by the next step.
    if (s.duration == 0.0f && target) {
        apply(*target, property, to);
        s.done = true;
    }
    tweens_.push_back(std::move(s));
    return tweens_.back();
}

TweenState* TweenRunner::find(std::uint64_t id) {
    for (auto& t : tweens_)
        if (t.id == id) return &t;
    return nullptr;
}

void TweenRunner::step(float dt, float udt) {
    std::vector<std::pair<Ref<Component>, std::function<void()>>> callbacks;
    std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenState& t = tweens_[i];
        RectTransform* r = t.target.get();
        if (!r) continue;
        if (!t.done) {
            t.elapsed += t.unscaled ? udt : dt;
            // With a duration of 0.4 and 0.1 elapsed, k is 0.25. The cap at 1 absorbs a frame that
            // overshoots the end.
            float k = t.duration > 0.0f ? std::min(t.elapsed / t.duration, 1.0f) : 1.0f;
            t.done = k >= 1.0f;
            // The last step writes the end value itself, free of rounding from the interpolation.
            apply(*r, t.property, t.done ? t.to : t.from + (t.to - t.from) * ease(t.ease, k));
        }
        if (t.done) {
            if (t.onComplete) callbacks.emplace_back(Ref<Component>(r), std::move(t.onComplete));
            t.onComplete = nullptr;
        }
    }
    // Drop what ended (or lost its target) before running callbacks, which may start new tweens.
    std::size_t w = 0;
    // Survivors move forward in order: if the first of A, B, C is finished, B and C take places 0
    // and 1 and the list shrinks to two.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        bool finished = i < n && (tweens_[i].done || !tweens_[i].target);
        if (!finished) {
            if (w != i) tweens_[w] = std::move(tweens_[i]);
            ++w;
        }
    }
    tweens_.resize(w);
    for (auto& [owner, fn] : callbacks) Engine::guard(owner.get(), "tween completion", fn);
}

// Removes matches at once, along with callbacks not yet collected. Callbacks that step has already
// gathered still run.
void TweenRunner::cancel(const RectTransform* target) {
    std::erase_if(tweens_, [&](const TweenState& t) { return t.target.get() == target; });
}

void TweenRunner::cancel(std::uint64_t id) {
    std::erase_if(tweens_, [&](const TweenState& t) { return t.id == id; });
}

bool TweenRunner::isTweening(const RectTransform* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const TweenState& t) { return !t.done && t.target.get() == target; });
}

}  // namespace sk
