// "TestDrive" end to end: the countdown from 90 s to the test-ended panel with the car held, no restart, the
// panel's way back to the garage, and a coin driven through.
#include "ParkFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/play/Timer.h"

namespace sk::test {
namespace {

struct TestDrive : Park {
    Timer* timer = nullptr;
    Text* label = nullptr;
    Object* panel = nullptr;
    void SetUp() override {
        start("TestDrive", 4);
        timer = selectObject(*g.engine, "@Timer")->getComponent<Timer>();
        label = g.engine->findObject("Test Drive HUD/Time")->getComponent<Text>();
        panel = g.engine->findObject("Test Drive HUD/Test Ended");
        ASSERT_TRUE(timer && label && panel);
    }
};

TEST_F(TestDrive, TheCountdownEndsWithThePanelAndTheCarHeld) {
    EXPECT_NEAR(timer->timeLeft, 90.0f - 1.25f, 0.05f);
    EXPECT_EQ(label->text, "01 : 29");
    EXPECT_FALSE(selectObject(*g.engine, "HUD/HUD Canvas/Buttons/Restart")->getComponent<Button>()->interactable)
        << "no fresh clock from a restart";
    throttle(true);
    g.seconds(79.5);  // 9.25 s left
    EXPECT_EQ(label->text, "00 : 10");
    EXPECT_EQ(label->color, (Color{1, 0, 0, 1})) << "red in the last ten seconds";
    EXPECT_TRUE(g.engine->findObject("Test Drive HUD/Countdown")->getComponent<AudioSource>()->isPlaying()) << "the warning";
    EXPECT_FALSE(panel->activeSelf());
    g.seconds(9.5);
    EXPECT_TRUE(panel->activeSelf()) << "time is up";
    EXPECT_EQ(label->text, "00 : 00");
    EXPECT_EQ(im->Brake, 1.0f);
    g.seconds(4);
    EXPECT_LT(car->getComponent<Controller>()->CurrentSpeed(), 1.0f) << "held still with the throttle down";
    EXPECT_EQ(im->Accel, 1.0f);
    throttle(false);
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(TestDrive, ThePanelsButtonHeadsForTheGarage) {
    timer->timeLeft = 0.01f;
    g.frames(2);
    ASSERT_TRUE(panel->activeSelf());
    ASSERT_TRUE(g.click("Test Drive HUD/Test Ended/Window/Garage")["clicked"].get<bool>());
    g.frames(2);
    // Until the garage is in the scene list the load fails with the same error as the pause menu's, and play goes on.
    if (g.engine->buildIndexOf("Main Menu") < 0) {
        EXPECT_EQ(g.engine->activeScene().name(), "TestDrive");
        EXPECT_TRUE(Log::contains("Main Menu", g.logStart, LogLevel::Error)) << g.problems();
        EXPECT_FALSE(g.engine->findObject("HUD/Pause Canvas/Loading")->activeSelf()) << "no cover over the running scene";
    } else {
        EXPECT_EQ(g.engine->activeScene().name(), "Main Menu");
    }
}

TEST_F(TestDrive, EveryCoinPaysAHundred) {
    const int paid = g.currency();
    // Along the south straight, heading east from the grid.
    Object* taken = driveThroughACoin(90, [](glm::vec3 p) { return std::abs(p.z + 45) < 4.0f && p.x > -55 && p.x < 60; });
    ASSERT_TRUE(taken) << "a coin of the south straight was on show and driven through";
    EXPECT_EQ(g.currency(), paid + 100);
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

}  // namespace
}  // namespace sk::test
