/*
 * Starts tweens on the current engine's TweenRunner and lets handles adjust them afterwards. A
 * handle holds just an id, which is looked up again on each use, so one that outlives its tween
 * does nothing. Without a current engine, starting a tween gives an empty handle and the other
 * calls have no effect.
 */
#include "engine/anim/Tween.h"

#include "engine/anim/AnimSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace sk {

// Read when a tween starts, so a change leaves running tweens alone.
Ease Tween::defaultEase = Ease::OutQuad;

namespace {
TweenRunner* runner() {
    Engine* e = Engine::tryCurrent();
    return e ? &AnimSystem::of(*e).tweens() : nullptr;
}
// Null for id 0, without an engine, or once the runner has dropped the tween. The pointer leads
// into the runner's list, so use it at once and don't keep it.
TweenState* state(std::uint64_t id) {
    TweenRunner* r = runner();
    return r && id ? r->find(id) : nullptr;
}
}  // namespace

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (TweenState* s = state(id_)) s->ease = ease;
    return *this;
}

// Also works after a tween of duration 0: it is already done but stays listed until the next step,
// which runs the callback.
TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
    if (TweenState* s = state(id_)) s->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::setUnscaled(bool unscaled) {
    if (TweenState* s = state(id_)) s->unscaled = unscaled;
    return *this;
}

// A replaced tween can still be listed, but its target has been reset, so it counts as stopped.
bool TweenHandle::isRunning() const {
    TweenState* s = state(id_);
    return s && !s->done && s->target;
}

void TweenHandle::cancel() {
    if (TweenRunner* r = runner()) r->cancel(id_);
}

// A null target throws even when there is no engine to run the tween.
TweenHandle Tween::scale(RectTransform* target, glm::vec3 to, float seconds) {
    TweenRunner* r = runner();
    if (!target) throw MissingReferenceError("the tween's target rectangle is not set");
    if (!r) return TweenHandle();
    return TweenHandle(r->add(target, TweenProperty::Scale, to, seconds, defaultEase).id);
}

TweenHandle Tween::scaleY(RectTransform* target, float to, float seconds) {
    TweenRunner* r = runner();
    if (!target) throw MissingReferenceError("the tween's target rectangle is not set");
    if (!r) return TweenHandle();
    // Only y matters for ScaleY; the zeros are never written to the target.
    return TweenHandle(r->add(target, TweenProperty::ScaleY, glm::vec3(0.0f, to, 0.0f), seconds, defaultEase).id);
}

TweenHandle Tween::move(RectTransform* target, glm::vec2 to, float seconds) {
    TweenRunner* r = runner();
    if (!target) throw MissingReferenceError("the tween's target rectangle is not set");
    if (!r) return TweenHandle();
    return TweenHandle(r->add(target, TweenProperty::AnchoredPosition, glm::vec3(to, 0.0f), seconds, defaultEase).id);
}

void Tween::cancel(RectTransform* target) {
    if (TweenRunner* r = runner()) r->cancel(target);
}

bool Tween::isTweening(RectTransform* target) {
    TweenRunner* r = runner();
    return r && r->isTweening(target);
}

}  // namespace sk
