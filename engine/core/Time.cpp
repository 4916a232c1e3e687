/*
 * Reads and sets the clock held by the current engine. Inside a physics step, deltaTime and time
 * answer with the step length and the fixed time, so the same game code works in both places.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sk {

namespace {
TimeState& t() { return Engine::current().time(); }
}  // namespace

float Time::deltaTime() { return t().inPhysicsStep ? t().fixedDeltaTime : t().deltaTime; }
float Time::unscaledDeltaTime() { return t().unscaledDeltaTime; }
double Time::time() { return t().inPhysicsStep ? t().fixedTime : t().time; }
double Time::unscaledTime() { return t().unscaledTime; }
double Time::fixedTime() { return t().fixedTime; }
float Time::timeScale() { return t().timeScale; }
void Time::setTimeScale(float scale) { t().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return t().fixedDeltaTime; }
// The floor keeps the step above zero: a request for 0 gives 0.0001 seconds.
void Time::setFixedDeltaTime(float seconds) { t().fixedDeltaTime = std::max(1e-4f, seconds); }
float Time::maximumDeltaTime() { return t().maximumDeltaTime; }
std::int64_t Time::frameCount() { return t().frameCount; }
bool Time::inPhysicsStep() { return t().inPhysicsStep; }

}  // namespace sk
