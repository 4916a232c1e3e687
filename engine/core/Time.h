#pragma once
// engine/core: game time — the time scale, scaled and unscaled frame time, the physics step, frame count.
#include <cstdint>

namespace sk {

struct TimeState {
    double time = 0.0;           // scaled seconds since start
    double unscaledTime = 0.0;   // real seconds since start
    double fixedTime = 0.0;      // scaled time of the last physics step
    float deltaTime = 0.0f;      // scaled length of this frame
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;    // physics step length, in scaled seconds
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame counts as this long (a hitch must not explode physics)
    int maxStepsPerFrame = 20;
    std::int64_t frameCount = 0;
    bool inPhysicsStep = false;
};

// Static access to the running engine's clock, for game code.
class Time {
public:
    // Scaled length of this frame; inside a physics step, the physics step length.
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static double fixedTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static std::int64_t frameCount();
    static bool inPhysicsStep();
};

}  // namespace sk
