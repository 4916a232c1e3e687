// AnimationManager (the HUD's bool parameters, no restart in the test drive) and GradeInAndOut (the pulsing label).
#include "PauseFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/play/AnimationManager.h"
#include "game/play/GradeInAndOut.h"

namespace sk::test {
namespace {

using HudTest = PauseFixture;

// A minimal controller: the three parameters that the manager sets, and one state so that there is
// something to be in.
std::shared_ptr<AnimatorController> hudController() {
    return AnimatorController::parse(nlohmann::json::parse(R"({
        "parameters": {"Coin": "bool", "Repair": "bool", "Pause": "bool"},
        "states": [{"name": "Idle"}]
    })"), "test HUD controller");
}

// Plain pointers to components that live on the engine's objects; they are good only while that
// engine lives.
struct Hud {
    AnimationManager* manager;
    Animator* animator;
    Button* restart;
};

// The controller and the restart button are wired before any frame has run. The caller must run
// one frame before checking, since the manager finds its animator and sets the button's state by
// then.
Hud buildHud(Engine& engine) {
    Object* hud = engine.createObject("HUD");
    auto* animator = hud->addComponent<Animator>();
    animator->controller = hudController();
    auto* restart = engine.createObject("Restart")->addComponent<Button>();
    auto* manager = hud->addComponent<AnimationManager>();
    manager->restart = restart;
    return {manager, animator, restart};
}

TEST_F(HudTest, ThreeButtonsDriveThreeBoolParameters) {
    Hud h = buildHud(engine);
    frames(1);
    ASSERT_EQ(h.manager->anim().get(), h.animator);
    const struct {
        void (AnimationManager::*op)(bool);
        const char* parameter;
    } rows[] = {{&AnimationManager::CoinAnim, "Coin"}, {&AnimationManager::RepairAnim, "Repair"}, {&AnimationManager::pauseAnim, "Pause"}};
    // Each parameter is set and then cleared, so a method that ignored its argument or wrote to
    // another row's parameter would fail.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.parameter);
        (h.manager->*r.op)(true);
        EXPECT_TRUE(h.animator->getBool(r.parameter));
        (h.manager->*r.op)(false);
        EXPECT_FALSE(h.animator->getBool(r.parameter));
    }
    EXPECT_TRUE(h.restart->interactable) << "outside the test drive the restart button works";
}

TEST_F(HudTest, NoRestartInTheTestDriveFromTheFirstFrame) {
    // The scene's name has to be in place before the first frame, because the button is checked
    // right after it.
    engine.setActiveScene(std::make_unique<Scene>("TestDrive"));
    Hud h = buildHud(engine);
    frames(1);
    EXPECT_FALSE(h.restart->interactable);
}

TEST_F(HudTest, LabelPulsesToYellowAndBackEveryTwoSecondsOfGameTime) {
    Object* label = engine.createObject("Label");
    auto* text = label->addComponent<Text>();
    auto* pulse = label->addComponent<GradeInAndOut>();
    pulse->color = Color{0.2f, 0.4f, 0.6f, 0.5f};
    const Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    // The average of the starting colour and yellow, channel by channel: red (0.2 + 1) / 2 = 0.6,
    // alpha (0.5 + 1) / 2 = 0.75.
    const Color mid{0.6f, 0.66078431f, 0.30784314f, 0.75f};
    const struct {
        int frames;  // of 0.25 s, so the game time is exact
        Color expected;
        const char* why;
    } rows[] = {
        {2, mid, "T = 0.5: halfway from the colour to yellow"},
        {2, yellow, "T = 1: pure yellow"},
        {2, mid, "T = 1.5: halfway back"},
        {2, Color{0.2f, 0.4f, 0.6f, 0.5f}, "T = 2: its own colour"},
        {4, yellow, "T = 3: yellow again, every odd second"},
        {4, Color{0.2f, 0.4f, 0.6f, 0.5f}, "T = 4: the colour again, every even second"},
    };
    // The rows run on from one another, so T is the running total: 2 frames of 0.25 s give 0.5,
    // the next 2 give 1, and all 16 give 4.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        frames(r.frames, 0.25);
        EXPECT_NEAR(text->color.r, r.expected.r, 1e-5f);
        EXPECT_NEAR(text->color.g, r.expected.g, 1e-5f);
        EXPECT_NEAR(text->color.b, r.expected.b, 1e-5f);
        EXPECT_NEAR(text->color.a, r.expected.a, 1e-5f);
    }
    EXPECT_EQ(pulse->text().get(), text);

    frames(2, 0.25);  // T = 4.5
    const Color held = text->color;
    Time::setTimeScale(0.0f);
    // Five frames on purpose: if time still ran, T would reach 5.75 and the colour would differ.
    // Four would end at 5.5, halfway again, and the same colour would hide the failure.
    frames(5, 0.25);
    EXPECT_EQ(text->color, held) << "holds still while time is stopped";
}

}  // namespace
}  // namespace sk::test
