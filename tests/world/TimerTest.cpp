// The test drive's countdown: its label, the warning in the last ten seconds, the end with the panel and the
// handbrake, and the pause.
#include <string>

#include "WorldFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/play/Timer.h"
#include "game/vehicle/InputManager.h"

namespace sk::test {
namespace {

// The label rounds down and adds one: 65 gives 66 s, shown as 01 : 06, and 59.5 gives 60 s, shown
// as 01 : 00. By the same rule -0.4 becomes -1 + 1 = 0, so the crossing frame shows no negative
// time.
TEST(Countdown, TheLabelShowsTheSecondInProgress) {
    struct Case {
        float left;
        const char* label;
    } cases[] = {
        {65, "01 : 06"}, {59.5f, "01 : 00"}, {0.2f, "00 : 01"}, {90, "01 : 31"}, {119, "02 : 00"},
        {9.99f, "00 : 10"}, {600, "10 : 01"},
        {-0.4f, "00 : 00"},  // the frame that crosses zero
    };
    for (const Case& k : cases) EXPECT_EQ(Timer::labelFor(k.left), k.label) << k.left;
}

// Must equal the colour given to the label in the scene text below, as it stands for the label
// before the warning.
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

// A HUD with the timer, its label, its panel and a disabled warning sound, plus a car that holds
// only the input manager.
struct Countdown : WorldRig {
    Timer* timer = nullptr;
    Text* label = nullptr;
    AudioSource* warning = nullptr;
    Object* panel = nullptr;
    InputManager* im = nullptr;

    explicit Countdown(float start) : WorldRig(false, "TestDrive") {
        engine.time().fixedDeltaTime = 1e6f;
        // Created before the HUD, so the input manager already exists when the timer looks for it
        // at set-up.
        im = engine.createObject("Car")->addComponent<InputManager>();
        Object* o = build(R"({"name": "HUD", "children": [
            {"name": "Time", "components": [{"type": "Text", "text": "01 : 30", "color": [1, 1, 1, 1]}]},
            {"name": "Test Ended", "active": false},
            {"name": "Countdown", "components": [
                {"type": "AudioSource", "clip": "warning", "loop": true, "enabled": false},
                {"type": "Timer", "TimerText": "Time", "TestEnded": "Test Ended"}]}]})");
        label = o->find("Time")->getComponent<Text>();
        panel = o->find("Test Ended");
        timer = o->find("Countdown")->getComponent<Timer>();
        warning = o->find("Countdown")->getComponent<AudioSource>();
        // Replaces the starting time after the build but before any frame, so the first frame
        // already counts down from it.
        timer->timeLeft = start;
    }
    // A quarter second is exact in binary, which lets the tests compare timeLeft with == for
    // starts such as 10.5 or 30.
    void frame() { engine.runFrame(0.25); }
};

// The time goes 10.5, 10.25, 10.0, 9.75. The warning begins only in the third frame, so the limit
// is strictly below ten.
TEST(Countdown, RedWithTheWarningFromTheFirstFrameBelowTenSeconds) {
    Countdown c(10.5f);
    c.frame();
    EXPECT_EQ(c.timer->timeLeft, 10.25f);
    EXPECT_EQ(c.timer->IM.get(), c.im) << "the car's input manager, found at set-up";
    EXPECT_TRUE(Timer::testLevel);
    EXPECT_EQ(c.label->text, "00 : 11");
    c.frame();
    EXPECT_EQ(c.timer->timeLeft, 10.0f);
    EXPECT_EQ(c.label->color, kWhite) << "10.0 s left is not yet the warning";
    EXPECT_FALSE(c.warning->enabled());
    c.frame();
    EXPECT_EQ(c.label->color, kRed);
    EXPECT_TRUE(c.warning->enabled());
    EXPECT_TRUE(c.warning->isPlaying()) << "the warning plays once switched on";
    EXPECT_EQ(c.label->text, "00 : 10");
    EXPECT_FALSE(c.panel->activeSelf());
}

// The time goes 0.3, 0.05, -0.2. The crossing frame still only writes the label. The frame after
// it finds no time left, sets the value to 0 and ends the drive.
TEST(Countdown, TimeUpShowsThePanelAndHoldsTheHandbrake) {
    Countdown c(0.3f);
    c.frame();
    c.frame();
    EXPECT_EQ(c.label->text, "00 : 00") << "the frame crossing zero";
    EXPECT_FALSE(c.panel->activeSelf());
    c.frame();
    EXPECT_EQ(c.timer->timeLeft, 0.0f);
    EXPECT_TRUE(c.panel->activeSelf());
    EXPECT_EQ(c.im->Brake, 1.0f);
    for (int i = 0; i < 3; ++i) {
        // Clears the brake between frames, so a handbrake applied only once at the end would fail
        // the check below.
        c.im->BrakeInput(0.0f);  // a brake button let go
        c.frame();
        EXPECT_EQ(c.im->Brake, 1.0f) << "held again every frame";
    }
    EXPECT_EQ(c.label->text, "00 : 00") << "not written again";
    EXPECT_EQ(c.label->color, kRed) << "the warning lasts to the end";
    EXPECT_TRUE(c.warning->enabled());
}

// Zero and negative starts take the ending branch straight away, without a countdown step that
// would write the label. The red colour still applies, as both are below ten.
TEST(Countdown, NoTimeAtTheStartEndsItInTheFirstFrame) {
    for (float start : {0.0f, -5.0f}) {
        Countdown c(start);
        c.frame();
        EXPECT_TRUE(c.panel->activeSelf()) << start;
        EXPECT_EQ(c.im->Brake, 1.0f);
        EXPECT_EQ(c.label->text, "01 : 30") << "the label keeps what the scene wrote";
        EXPECT_EQ(c.label->color, kRed);
    }
}

TEST(Countdown, StandsStillWhilePaused) {
    Countdown c(30.0f);
    c.frame();
    Time::setTimeScale(0.0f);
    // Twenty frames would take off 5 s at normal speed, leaving 24.75.
    for (int i = 0; i < 20; ++i) c.frame();
    EXPECT_EQ(c.timer->timeLeft, 29.75f);
    Time::setTimeScale(1.0f);
    c.frame();
    EXPECT_EQ(c.timer->timeLeft, 29.5f) << "and goes on from the same value";
}

}  // namespace
}  // namespace sk::test
