// Ten minutes of random driving in each park: throttle, brake, steering, handbrake, boost and the flip key at random,
// a new choice every half second to two seconds. The car's pose must stay a number and inside the park.
#include "ParkFixture.h"
#include "game/play/Timer.h"

namespace sk::test {
namespace {

struct RandomDrive : Park, ::testing::WithParamInterface<const char*> {};

TEST_P(RandomDrive, TenMinutesLeaveNoNaNAndNoCrash) {
    start(GetParam(), 7);
    // The whole ten minutes at the wheel: a test drive's countdown would hold the car still after 90 s.
    if (Object* t = selectObject(*g.engine, "@Timer")) t->getComponent<Timer>()->timeLeft = 610.0f;
    Random dice(20261225);
    Input::tapKey("K");  // the keyboard scheme, so the axes drive
    g.frames(1);
    double next = 0, driven = 0;
    glm::vec3 last = position();
    for (int second = 0; second < 600; ++second) {
        for (int f = 0; f < 60; ++f) {
            if (Time::time() >= next) {
                Input::setAxisOverride("Vertical", dice.range(-1.0f, 1.0f) > -0.4f ? 1.0f : -1.0f);
                Input::setAxisOverride("Horizontal", dice.range(-1.0f, 1.0f));
                Input::setAxisOverride("Jump", dice.value() < 0.15f ? 1.0f : 0.0f);
                Input::setAxisOverride("Fire3", dice.value() < 0.1f ? 1.0f : 0.0f);
                if (dice.value() < 0.05f) Input::tapKey("P");
                next = Time::time() + dice.range(0.5f, 2.0f);
            }
            g.frames(1);
        }
        ASSERT_TRUE(finitePose()) << "after " << second << " s";
        const glm::vec3 p = position();
        driven += glm::length(p - last);
        last = p;
        ASSERT_LT(std::abs(p.x), 400.0f) << second;
        ASSERT_LT(std::abs(p.z), 400.0f) << second;
        ASSERT_GT(p.y, -30.0f) << second;
    }
    EXPECT_GT(driven, 300.0) << "the car was driven about, not parked";
    for (const char* axis : {"Vertical", "Horizontal", "Jump", "Fire3"}) Input::setAxisOverride(axis, std::nullopt);
    EXPECT_FALSE(Log::contains("", g.logStart, LogLevel::Error)) << g.problems();
}

INSTANTIATE_TEST_SUITE_P(Parks, RandomDrive, ::testing::Values("Stunt", "TestDrive", "Game"));

}  // namespace
}  // namespace sk::test
