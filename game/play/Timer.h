#pragma once
// game/play: the test drive's countdown — minutes and seconds on the HUD, red with a warning sound in the last
// ten seconds, and at zero the test-ended panel with the handbrake held on.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioSource;
class InputManager;
class Text;

class Timer : public Component {
    SK_COMPONENT(Timer)
public:
    Ref<Text> TimerText;                 // the countdown label
    float timeLeft = 0.0f;               // seconds left; the scene sets the starting value
    Ref<Object> TestEnded;               // the test-ended panel, hidden until the time is up
    Ref<InputManager> IM;                // the car's input manager, looked up at set-up
    static inline bool testLevel = false;  // set by every countdown's set-up, never cleared
    Ref<AudioSource> source;             // the warning sound on this object: disabled, plays once enabled

    static constexpr float kWarningSeconds = 10.0f;

    static void describe(Builder<Timer>& t);

    void onStart() override;
    void onFrame() override;

    // The label for v seconds left: the number of the second in progress, "MM : SS".
    static std::string labelFor(float v);

private:
    void UpdateTimer(float currenTime);
};

}  // namespace sk
