/*
 * Drives tweens on UI rectangles through whole engine frames and checks values, callbacks and
 * lifetimes. A tween is started by a static call and refined by chained setters, then advances as
 * frames run, by scaled time unless told otherwise. The tests cover pausing, replacement by a
 * newer tween, cancelling, a destroyed target, and callbacks that start tweens or throw.
 */
#include "engine/anim/AnimSystem.h"
#include "engine/anim/Module.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

class Tweens : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        installAnim(engine);
        panel = rect("Panel", canvas(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 300});
        // Shut: height 0, with x already at the 0.8 that most targets below keep.
        panel->setLocalScale({0.8f, 0.0f, 0.0f});
    }
    // Frames of 0.05 s, so 0.3 s is exactly 6 frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(0.05);
    }
    RectTransform* panel = nullptr;
};

TEST_F(Tweens, ScaledTweensStandStillAtTimeScaleZeroAndFinishOnceTimeRuns) {
    int done = 0;
    Time::setTimeScale(0.0f);
    Tween::scale(panel, {0.8f, 1, 0}, 0.3f).onComplete([&] { ++done; });
    // Ten frames are 0.5 s, longer than the tween, so only the stopped clock can hold it back.
    frames(10);
    EXPECT_EQ(panel->localScale().y, 0.0f);
    EXPECT_TRUE(Tween::isTweening(panel));
    EXPECT_EQ(done, 0);

    Time::setTimeScale(1.0f);
    frames(3);  // half way, out-quad by default: 0.75
    EXPECT_NEAR(panel->localScale().y, 0.75f, 1e-4f);
    EXPECT_EQ(panel->localScale().x, 0.8f);
    frames(3);
    EXPECT_EQ(panel->localScale(), glm::vec3(0.8f, 1, 0));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Tween::isTweening(panel));
    // Further frames must not run the callback a second time.
    frames(5);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, UnscaledTweensRunThroughAPause) {
    Time::setTimeScale(0.0f);
    Tween::scaleY(panel, 1.0f, 0.3f).setEase(Ease::Linear).setUnscaled();
    // Linear, so 0.15 of 0.3 s gives exactly one half.
    frames(3);
    EXPECT_NEAR(panel->localScale().y, 0.5f, 1e-4f);
    frames(3);
    EXPECT_EQ(panel->localScale().y, 1.0f);
}

TEST_F(Tweens, APopOpenSnapsAtOnceThenGrowsAndItsCallbackStopsTime) {
    // The in-level panel opening: snap shut with a 0 s tween, grow over 0.3 s with out-elastic, then stop time.
    panel->setLocalScale({0.8f, 1, 0});
    Tween::scale(panel, {0.8f, 0, 0}, 0.0f);
    EXPECT_EQ(panel->localScale().y, 0.0f);  // at once, before any frame
    Tween::scale(panel, {0.8f, 1, 0}, 0.3f).setEase(Ease::OutElastic).onComplete([] { Time::setTimeScale(0.0f); });
    frames(3);
    EXPECT_NEAR(panel->localScale().y, 1.015625f, 1e-4f);  // overshooting
    // The callback belongs to the end of the tween, so time still runs half way through.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    frames(3);
    EXPECT_EQ(panel->localScale().y, 1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(Tweens, ANewTweenTakesOverTheValueAndTheOldCallbackNeverRuns) {
    bool openDone = false, closeDone = false;
    Tween::scale(panel, {0.8f, 1, 0}, 0.3f).onComplete([&] { openDone = true; });
    // The opening is a third done, at 1 - (2/3)^2, about 0.56, and has four frames left. The six
    // frames after the takeover would reach its end too if it were still alive.
    frames(2);
    auto close = Tween::scale(panel, {0.8f, 0, 0}, 0.3f).setEase(Ease::InCirc).onComplete([&] { closeDone = true; });
    frames(6);
    EXPECT_FALSE(openDone);  // it would stop time after the panel had closed
    EXPECT_TRUE(closeDone);
    EXPECT_EQ(panel->localScale().y, 0.0f);
    EXPECT_FALSE(close.isRunning());

    // Moves do not replace scales.
    bool moved = false, scaled = false;
    // Position and scale are separate values, so both tweens on the same panel run to their end
    // and both callbacks are called.
    Tween::move(panel, {0, 70}, 0.3f).onComplete([&] { moved = true; });
    Tween::scaleY(panel, 1.0f, 0.3f).onComplete([&] { scaled = true; });
    frames(6);
    EXPECT_TRUE(moved && scaled);
    EXPECT_EQ(panel->anchoredPosition, glm::vec2(0, 70));
}

TEST_F(Tweens, ATweenDiesWithItsTargetAndCancelStopsItWhereItIs) {
    bool done = false;
    Tween::scale(panel, {1, 1, 1}, 0.3f).onComplete([&] { done = true; });
    frames(1);
    // Destroyed after one frame of six. The tween must leave the list without calling back, and
    // without touching the panel again.
    Object::destroy(&panel->object());
    frames(10);
    EXPECT_FALSE(done);
    EXPECT_EQ(AnimSystem::of(engine).tweens().count(), 0u);

    // The panel is gone, so the cancel half needs another target. done is still false and serves
    // again.
    RectTransform* other = rect("Other", canvas("C2"), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    Tween::move(other, {100, 0}, 0.3f).setEase(Ease::Linear).onComplete([&] { done = true; });
    frames(3);
    // Stopped at 0.15 of 0.3 s, linear, so x stays at 50: it neither jumps to 100 nor returns to
    // 0.
    Tween::cancel(other);
    frames(6);
    EXPECT_NEAR(other->anchoredPosition.x, 50.0f, 1e-3f);
    EXPECT_FALSE(done);
    // A null target throws at the call itself, not on a later frame.
    EXPECT_THROW(Tween::scale(nullptr, {1, 1, 1}, 1.0f), MissingReferenceError);
}

TEST_F(Tweens, CallbacksMayChainTweensAndOneFailingDoesNotStopTheOthers) {
    // The drift badge: pop in over 0.2 s, then shrink away.
    RectTransform* badge = rect("Badge", canvas("C2"), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    badge->setLocalScale({0, 0, 0});
    bool gone = false;
    // The inner tween starts on the frame the outer one ends and takes no step in it, which is why
    // the scale is exactly 1 after four frames and 0 after eight.
    Tween::scale(badge, {1, 1, 1}, 0.2f).onComplete([&] { Tween::scale(badge, {0, 0, 0}, 0.2f).onComplete([&] { gone = true; }); });
    // Ends on the same frame as the badge's first tween, so the throw happens while the other
    // callback is also due. It is logged as an error and does not leave runFrame.
    Tween::scaleY(panel, 1.0f, 0.2f).onComplete([] { throw std::runtime_error("broken handler"); });
    Log::setEcho(false);
    std::size_t mark = Log::count();
    frames(4);
    EXPECT_EQ(badge->localScale(), glm::vec3(1));
    frames(4);
    Log::setEcho(true);
    EXPECT_TRUE(gone);
    EXPECT_EQ(badge->localScale(), glm::vec3(0));
    EXPECT_TRUE(Log::contains("broken handler", mark, LogLevel::Error));
}

}  // namespace
}  // namespace sk
