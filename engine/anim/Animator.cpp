/*
 * Runs a controller's state machine and writes the current clip's values into the objects at and
 * below the animator. Each update binds to the controller if it changed, advances the state's
 * time, fires the events passed, takes at most one transition and then poses. Game code steers it
 * through parameters and play, which bind first as well, so they also work before the first
 * update. Events can call back into the animator, so the code checks after them that it still
 * exists and is still bound.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/AnimSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace sk {

void Animator::describe(Builder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .property("state", &Animator::currentState)
        .property("stateTime", &Animator::stateTime)
        .method("setTrigger", &Animator::setTrigger)
        .method("resetTrigger", &Animator::resetTrigger)
        .method("play", &Animator::play);
}

void Animator::onEnable() { AnimSystem::of(Engine::current()).addAnimator(this); }

void Animator::onDisable() {
    if (Engine* e = Engine::tryCurrent()) AnimSystem::of(*e).removeAnimator(this);
}

// Makes the per-controller data match the controller field and returns false when there is none. A
// changed controller discards everything: parameters return to their defaults, track targets are
// forgotten and the default state starts again.
bool Animator::bind() {
    if (controller && controller.get() == bound_) return true;
    if (!controller) {
        bound_ = nullptr;
        keep_.reset();
        state_ = -1;
        return false;
    }
    // keep_ holds on to the controller so that the raw bound_ stays valid after the public field
    // is reassigned, until the next bind notices.
    keep_ = controller;
    bound_ = keep_.get();
    values_.assign(bound_->parameters.size(), 0);
    for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = bound_->parameters[i].defaultValue;
    targets_.assign(bound_->clips.size(), {});
    resolved_.assign(bound_->clips.size(), {});
    for (std::size_t i = 0; i < bound_->clips.size(); ++i) {
        targets_[i].resize(bound_->clips[i].tracks.size());
        resolved_[i].assign(bound_->clips[i].tracks.size(), 0);
    }
    enter(bound_->defaultState);
    return true;
}

// Searches the controller field rather than bound_, so it works before the first bind. A miss
// gives -1 and a warning naming the calling operation.
int Animator::param(std::string_view name, const char* op) const {
    const AnimatorController* c = controller.get();
    int i = c ? c->parameterIndex(name) : -1;
    if (i < 0)
        Log::warn("{} (Animator).{}: {} has no parameter \"{}\"", object().path(), op,
                  c ? "the controller \"" + c->name + "\"" : std::string("an animator without a controller"), name);
    return i;
}

void Animator::setBool(std::string_view name, bool value) {
    int i = param(name, "setBool");
    // Binding must come before the write: a later bind would refill values_ with the defaults and
    // lose this value.
    if (i < 0 || !bind()) return;
    values_[i] = value;
}

bool Animator::getBool(std::string_view name) const {
    int i = param(name, "getBool");
    if (i < 0) return false;
    // A const getter cannot bind, so it answers with the default that binding would set.
    if (bound_ != controller.get()) return controller->parameters[i].defaultValue;
    return values_[i] != 0;
}

void Animator::setTrigger(const std::string& name) {
    int i = param(name, "setTrigger");
    if (i < 0 || !bind()) return;
    // Stays set until a transition that lists this trigger is taken, resetTrigger clears it or
    // another controller is bound.
    values_[i] = 1;
}

void Animator::resetTrigger(const std::string& name) {
    int i = param(name, "resetTrigger");
    if (i < 0 || !bind()) return;
    values_[i] = 0;
}

void Animator::play(const std::string& state) {
    if (!bind()) return;
    int s = bound_->stateIndex(state);
    if (s < 0) {
        Log::warn("{} (Animator).play: the controller \"{}\" has no state \"{}\"", object().path(), bound_->name, state);
        return;
    }
    // Playing the state that is already current restarts it from time 0.
    enter(s);
}

std::string Animator::currentState() const {
    if (!bound_ || bound_ != controller.get()) return controller ? controller->states[controller->defaultState].name : "";
    return bound_->states[state_].name;
}

void Animator::enter(int state) {
    state_ = state;
    time_ = 0.0f;
    fresh_ = true;
}

void Animator::update(float dt) {
    if (!bind()) return;
    Ref<Component> self(this);
    const AnimatorState& st = bound_->states[state_];
    float prev = time_;
    // time_ is not wrapped for looping clips: transitions count whole passes from it, and pose
    // wraps its own copy.
    time_ += dt * speed * st.speed;
    // Events come before the transitions, so a parameter set by an event can already cause a
    // transition in this update.
    if (st.clip >= 0) fireEvents(prev, time_);
    fresh_ = false;
    // An event may have destroyed the animator, disabled it or swapped its controller.
    if (!self || !bind()) return;

    const AnimatorController& c = *bound_;
    // All conditions must hold: a trigger has to be set, whatever the condition's value says, and
    // any other parameter has to equal that value. With no conditions and no exit time the
    // transition holds at once.
    auto holds = [&](const AnimatorTransition& t) {
        for (const AnimatorCondition& cond : t.conditions) {
            bool v = values_[cond.parameter] != 0;
            if (c.parameters[cond.parameter].trigger ? !v : v != cond.value) return false;
        }
        if (t.hasExitTime) {
            int clip = c.states[state_].clip;
            float len = clip >= 0 ? c.clips[clip].length : 0.0f;
            // Exit time is measured in clip lengths: 3 s into a 2 s clip is 1.5. Without a clip,
            // or with an empty one, any time spent in the state satisfies every exit time.
            float normalised = len > 0.0f ? time_ / len : (time_ > 0.0f ? INFINITY : 0.0f);
            if (normalised < t.exitTime) return false;
        }
        return true;
    };
    // Transitions with a negative source apply from any state and are tried first, except into the
    // current state, which they would otherwise keep restarting. Within each group the first match
    // in list order wins.
    const AnimatorTransition* chosen = nullptr;
    for (const auto& t : c.transitions)
        if (t.from < 0 && t.to != state_ && holds(t)) { chosen = &t; break; }
    if (!chosen)
        for (const auto& t : c.transitions)
            if (t.from == state_ && holds(t)) { chosen = &t; break; }
    // Only the triggers of the transition taken are used up; others stay set for later updates.
    if (chosen) {
        for (const AnimatorCondition& cond : chosen->conditions)
            if (c.parameters[cond.parameter].trigger) values_[cond.parameter] = 0;
        enter(chosen->to);
    }
    // Posing after the transition shows the new state's first moment in this same update.
    pose();
}

void Animator::fireEvents(float from, float to) {
    const AnimationClip& clip = bound_->clips[bound_->states[state_].clip];
    // Time running backwards fires no events.
    if (clip.events.empty() || to < from) return;
    Ref<Component> self(this);
    const AnimatorController* owner = bound_;
    // The start of a step is excluded, so an event exactly where one step ends does not fire again
    // in the next. While fresh_ is set the start counts too, which lets events at time 0 fire.
    auto due = [&](float t) { return (fresh_ ? t >= from : t > from) && t <= to; };
    auto fire = [&](const ClipEvent& e) {
        Component* target = nullptr;
        if (!e.component.empty()) {
            if (const TypeInfo* type = TypeRegistry::global().find(e.component)) target = object().getComponent(*type);
        } else {
            for (const auto& comp : object().components())
                if (comp->type().method(e.method)) { target = comp.get(); break; }
        }
        if (!target) {
            Log::error("{} (Animator): the event of clip \"{}\" calls \"{}\", but {} has it", object().path(), clip.name, e.method,
                       e.component.empty() ? std::string("no component here") : "no " + e.component + " here");
            return;
        }
        Engine::guard(target, e.method.c_str(), [&] { target->callMethod(e.method, e.arg); });
    };
    std::vector<const ClipEvent*> fired;
    // A zero-length clip also goes here, even when looping, because the other branch divides by
    // the length. Time runs on past the end, so events placed beyond the length are filtered out.
    if (!clip.loop || clip.length <= 0.0f) {
        for (const ClipEvent& e : clip.events)
            if (due(e.time) && e.time <= std::max(clip.length, 0.0f)) fired.push_back(&e);
    } else {
        // Every pass of a loop fires its events again; a long step may cover several passes (capped).
        long first = static_cast<long>(std::floor(from / clip.length));
        long last = std::min(static_cast<long>(std::floor(to / clip.length)), first + 64);
        // With length 2 and a step from 3.5 to 4.25, passes 1 and 2 are checked: an event at 1.8
        // is due at 3.8, and one at 0.1 at 4.1, in that order.
        for (long k = first; k <= last; ++k)
            for (const ClipEvent& e : clip.events)
                if (due(static_cast<float>(k) * clip.length + e.time)) fired.push_back(&e);
    }
    for (const ClipEvent* e : fired) {
        fire(*e);
        // The remaining entries point into the old controller's clip, so stop once the animator is
        // gone or bound elsewhere.
        if (!self || bound_ != owner || !controller) return;
    }
}

// Looks up each track's object once per binding. The resolved flag also remembers a failed search,
// so a wrong path is logged once and not every frame.
Object* Animator::trackTarget(std::size_t clip, std::size_t track) {
    if (!resolved_[clip][track]) {
        resolved_[clip][track] = 1;
        const std::string& path = bound_->clips[clip].tracks[track].path;
        Object* o = path.empty() ? &object() : object().find(path);
        if (!o)
            Log::error("{} (Animator): clip \"{}\" animates \"{}\", which is not below it", object().path(), bound_->clips[clip].name, path);
        targets_[clip][track].reset(o);
    }
    return targets_[clip][track].get();
}

void Animator::pose() {
    int clipIndex = bound_->states[state_].clip;
    // A state without a clip leaves the objects as they were last posed.
    if (clipIndex < 0) return;
    const AnimationClip& clip = bound_->clips[clipIndex];
    float t = clip.clipTime(time_);
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        const ClipTrack& track = clip.tracks[i];
        Object* o = trackTarget(static_cast<std::size_t>(clipIndex), i);
        if (!o) continue;
        switch (track.property) {
            case ClipProperty::Scale: o->transform().setLocalScale(glm::vec3(AnimationClip::sample(track, t))); break;
            case ClipProperty::Position: {
                glm::vec4 v = AnimationClip::sample(track, t);
                if (auto* r = o->getComponent<RectTransform>()) {
                    r->anchoredPosition = glm::vec2(v);
                } else {
                    glm::vec3 p = o->transform().localPosition();
                    // Keys with two components leave the object's own z untouched.
                    o->transform().setLocalPosition(track.components == 2 ? glm::vec3(v.x, v.y, p.z) : glm::vec3(v));
                }
                break;
            }
            case ClipProperty::Color: {
                glm::vec4 v = AnimationClip::sample(track, t);
                if (auto* img = o->getComponent<Image>()) img->color = Color::fromVec4(v);
                else if (auto* text = o->getComponent<Text>()) text->color = Color::fromVec4(v);
                break;
            }
            case ClipProperty::TextColor:
                if (auto* text = o->getComponent<Text>()) text->color = Color::fromVec4(AnimationClip::sample(track, t));
                break;
            case ClipProperty::Sprite:
                if (auto* img = o->getComponent<Image>()) img->sprite = AnimationClip::stepKey(track, t).sprite;
                break;
            case ClipProperty::Active: {
                bool on = AnimationClip::stepKey(track, t).value.x > 0.5f;
                // Skips the call while the activation already matches the held key.
                if (o->activeSelf() != on) o->setActive(on);
                break;
            }
        }
    }
}

}  // namespace sk
