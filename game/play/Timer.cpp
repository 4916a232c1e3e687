#include "game/play/Timer.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Format.h"
#include "engine/ui/Text.h"
#include "game/vehicle/InputManager.h"

namespace sk {

void Timer::describe(Builder<Timer>& t) {
    t.field("TimerText", &Timer::TimerText)
        .field("timeLeft", &Timer::timeLeft)
        .field("TestEnded", &Timer::TestEnded)
        .field("IM", &Timer::IM)
        .staticField("testLevel", &Timer::testLevel)
        .field("source", &Timer::source);
}

void Timer::onStart() {
    IM.reset(Engine::current().findFirst<InputManager>());
    testLevel = true;
    // Found even while the scene keeps it disabled: it is switched on in the last ten seconds.
    source.reset(getComponent<AudioSource>());
}

void Timer::onFrame() {
    if (timeLeft > 0.0f) {
        timeLeft -= Time::deltaTime();
        UpdateTimer(timeLeft);
    } else {
        timeLeft = 0.0f;
        TestEnded->setActive(true);
        // Again every frame, so no brake button can let the car go.
        IM->Brake = 1.0f;
    }
    if (timeLeft < kWarningSeconds) {
        TimerText->color = Color{1.0f, 0.0f, 0.0f, 1.0f};
        source->setEnabled(true);
    }
}

std::string Timer::labelFor(float v) {
    const float u = v + 1.0f;
    const int minutes = static_cast<int>(std::floor(u / 60.0f));
    const int seconds = static_cast<int>(std::floor(std::fmod(u, 60.0f)));
    return formatComposite("{0:00} : {1:00}", {minutes, seconds});
}

void Timer::UpdateTimer(float currenTime) { TimerText->text = labelFor(currenTime); }

}  // namespace sk
