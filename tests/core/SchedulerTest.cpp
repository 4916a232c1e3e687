/*
 * Tests delayed calls and coroutine routines by running whole frames and looking at what a small
 * component recorded. The frame counts rest on 60 frames to a second of game time, and most are
 * picked to land clearly before or after a due time. Scheduler counts and log lines show that work
 * ended by destruction, deactivation or an error leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "tests/core/Fixture.h"

namespace sk::test {
namespace {

// Counts delayed calls and routine steps.
class Ticker : public Component {
    SK_COMPONENT(Ticker)
public:
    int pings = 0;
    std::vector<double> steps;
    // Delayed calls find their method by name, so Ping has to be described here to be callable.
    static void describe(Builder<Ticker>& t) { t.method("Ping", &Ticker::Ping); }
    void Ping() { ++pings; }
    // Notes the time at the start and after each wait, so the number of steps tells how far it
    // got.
    Routine waitTwice(double seconds) {
        steps.push_back(Time::time());
        co_await waitSeconds(seconds);
        steps.push_back(Time::time());
        co_await waitSeconds(seconds);
        steps.push_back(Time::time());
    }
    Routine everyFrame(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back(static_cast<double>(Time::frameCount()));
            co_await nextFrame();
        }
    }
    Routine fails() {
        // Waits first, so that the throw happens when the scheduler resumes the routine and not
        // inside startRoutine.
        co_await nextFrame();
        throw std::runtime_error("routine broke");
    }
};

struct SchedulerTest : EngineFixture {
    Ticker* ticker = nullptr;
    SchedulerTest() { ticker = engine.createObject("T")->addComponent<Ticker>(); }
};

TEST_F(SchedulerTest, DelayedCallRunsOnceWhenDueInGameTime) {
    frames(1);
    ticker->invoke("Ping", 0.5f);
    EXPECT_TRUE(ticker->isInvoking("Ping"));
    // 29 frames are about 0.483 s, just short of 0.5. Two more make 0.517 s, which is past it.
    frames(29);
    EXPECT_EQ(ticker->pings, 0);
    frames(2);
    EXPECT_EQ(ticker->pings, 1);
    EXPECT_FALSE(ticker->isInvoking("Ping"));
    frames(60);
    EXPECT_EQ(ticker->pings, 1);
}

TEST_F(SchedulerTest, TimeScaleZeroFreezesDelayedCallsAndWaits) {
    frames(1);
    ticker->invoke("Ping", 0.1f);
    ticker->startRoutine(ticker->waitTwice(0.1));
    ASSERT_EQ(ticker->steps.size(), 1u) << "a routine runs at once up to its first wait";
    engine.time().timeScale = 0.0f;
    frames(120);
    EXPECT_EQ(ticker->pings, 0);
    EXPECT_EQ(ticker->steps.size(), 1u);
    engine.time().timeScale = 1.0f;
    // 0.1 s is 6 frames, and the seventh leaves room for rounding.
    frames(7);
    EXPECT_EQ(ticker->pings, 1);
    EXPECT_EQ(ticker->steps.size(), 2u);
    frames(7);
    EXPECT_EQ(ticker->steps.size(), 3u);
    // The waits lasted at least their length of game time.
    EXPECT_GE(ticker->steps[1] - ticker->steps[0], 0.1 - 1e-9);
    EXPECT_GE(ticker->steps[2] - ticker->steps[1], 0.1 - 1e-9);
}

TEST_F(SchedulerTest, CancelByNameAndRepeating) {
    ticker->invoke("Ping", 0.1f);
    ticker->cancelInvoke("Ping");
    frames(30);
    EXPECT_EQ(ticker->pings, 0);
    ticker->invokeRepeating("Ping", 0.0f, 0.25f);
    frames(60);  // one second: at 0, 0.25, 0.5, 0.75 (and maybe 1.0)
    EXPECT_GE(ticker->pings, 4);
    EXPECT_LE(ticker->pings, 5);
    ticker->cancelInvoke();
    int n = ticker->pings;
    frames(60);
    EXPECT_EQ(ticker->pings, n);
}

TEST_F(SchedulerTest, UnknownMethodIsLoggedNotFatal) {
    // Accepted without complaint here; the missing method is reported once the call falls due.
    ticker->invoke("Nope", 0.0f);
    frames(2);
    EXPECT_TRUE(logged("no method \"Nope\""));
}

TEST_F(SchedulerTest, CallsAndRoutinesDieWithTheirComponent) {
    ticker->invoke("Ping", 0.1f);
    ticker->startRoutine(ticker->everyFrame(100));
    frames(3);
    // At this point the Ping is still waiting, with 3 of its 6 frames gone, and the routine has
    // most of its 100 steps left.
    Object::destroy(&ticker->object());
    frames(30);
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
    EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulerTest, RoutinesStopWhenTheObjectGoesInactive) {
    ticker->startRoutine(ticker->everyFrame(100));
    frames(3);
    std::size_t n = ticker->steps.size();
    ticker->object().setActive(false);
    frames(3);
    EXPECT_EQ(ticker->steps.size(), n);
    // Going inactive ends the routine for good; it is not kept paused.
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(SchedulerTest, AnErrorInARoutineEndsItWithALogLine) {
    ticker->startRoutine(ticker->fails());
    frames(3);
    EXPECT_TRUE(logged("routine broke"));
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

}  // namespace
}  // namespace sk::test
