#pragma once
// engine/anim: the animator — plays an animation controller on its object: keeps the parameter values, the
// current state and its time, poses the animated objects each frame and fires the clips' events.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Object.h"

namespace sk {

class Animator : public Component {
    SK_COMPONENT(Animator)
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;          // multiplies every state's speed
    bool unscaledTime = false;   // plays on real time, through a time scale of 0 (pause menus)

    static void describe(Builder<Animator>& t);
    void onEnable() override;
    void onDisable() override;

    // Parameters. An unknown name is logged and ignored (reads give false).
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    // Jumps to a state by name, at its start.
    void play(const std::string& state);
    // The state playing now ("" without a controller) and seconds spent in it.
    std::string currentState() const;
    float stateTime() const { return time_; }

    // One step, called by the animation system each frame: advance the state's time and fire the events passed,
    // take at most one transition, then pose the animated objects.
    void update(float deltaTime);

private:
    bool bind();
    int param(std::string_view name, const char* op) const;
    void enter(int state);
    void fireEvents(float from, float to);
    void pose();
    Object* trackTarget(std::size_t clip, std::size_t track);

    const AnimatorController* bound_ = nullptr;
    std::shared_ptr<AnimatorController> keep_;  // keeps bound_ alive
    std::vector<char> values_;
    int state_ = -1;
    float time_ = 0.0f;
    bool fresh_ = true;          // just entered: events at time 0 are still due
    std::vector<std::vector<Ref<Object>>> targets_;  // per clip, per track
    std::vector<std::vector<char>> resolved_;
};

}  // namespace sk
