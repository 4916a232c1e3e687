// "Drift" on a desktop: the first driving key picks the keyboard, the on-screen controls go away while it drives and
// come back at a touch, and the HUD says which scheme is in use.
#include "ArenaFixture.h"
#include "engine/ui/Text.h"
#include "game/play/PauseMenu.h"

namespace sk::test {
namespace {

TEST(ControlScheme, TheKeyboardTakesOverAtTheFirstKeyAndATouchGivesItBack) {
    Game g;
    ASSERT_TRUE(g.load("Drift"));
    g.seconds(1.25);
    Object* canvas = selectObject(*g.engine, "VehicleCanvas");
    Object* labelObject = selectObject(*g.engine, "HUD/HUD Canvas/Control Scheme");
    ASSERT_TRUE(canvas && labelObject);
    const Text& label = *labelObject->getComponent<Text>();
    InputManager& im = *selectObject(*g.engine, "@InputManager")->getComponent<InputManager>();
    EXPECT_EQ(label.text, "TOUCH");
    EXPECT_TRUE(canvas->activeSelf());

    ASSERT_TRUE(g.request({{"do", "key"}, {"key", "W"}, {"action", "down"}})["ok"].get<bool>());
    g.frames(2);
    EXPECT_EQ(im.control, ControlMode::Keyboard);
    EXPECT_EQ(im.Accel, 1.0f) << "the key drives at once";
    EXPECT_EQ(label.text, "KEYS");
    EXPECT_FALSE(canvas->activeSelf()) << "no on-screen pedals while the keyboard drives";
    g.request({{"do", "key"}, {"key", "W"}, {"action", "up"}});

    g.request({{"do", "touch"}, {"id", 0}, {"phase", "began"}, {"x", 640}, {"y", 360}});
    g.frames(1);
    g.request({{"do", "touch"}, {"id", 0}, {"phase", "ended"}, {"x", 640}, {"y", 360}});
    g.frames(1);
    EXPECT_EQ(im.control, ControlMode::Touch);
    EXPECT_TRUE(canvas->activeSelf()) << "a touch brings them back";
    EXPECT_EQ(label.text, "TOUCH");
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

// The pause window's tilt row: each sensitivity button and LEVEL (the lean held now steers straight) reach the car's
// input manager and the store, and a new run reads them back.
TEST(ControlScheme, ThePauseWindowSetsTiltSensitivityAndLevel) {
    Game g;
    ASSERT_TRUE(g.load("Drift"));
    g.seconds(1.25);  // the loading cover has gone
    InputManager& im = *selectObject(*g.engine, "@InputManager")->getComponent<InputManager>();
    selectObject(*g.engine, "@PauseMenu")->getComponent<PauseMenu>()->Pause();
    g.frames(1);
    auto tap = [&](const char* name) {
        const std::string path = std::string("HUD/Pause Canvas/Pause Panel/Window/") + name;
        EXPECT_TRUE(g.click(path).value("clicked", false)) << name << " takes a tap on the paused window";
    };
    const struct {
        const char* button;
        float sensitivity;
        int stored;
    } rows[] = {{"Tilt Sharp", 2.0f, 200}, {"Tilt Gentle", 0.5f, 50}, {"Tilt Normal", 1.0f, 100}, {"Tilt Sharp", 2.0f, 200}};
    for (const auto& r : rows) {
        tap(r.button);
        EXPECT_FLOAT_EQ(im.tiltSensitivity, r.sensitivity) << r.button;
        EXPECT_EQ(g.prefs->getInt("TiltSensitivity", -1), r.stored) << r.button;
    }
    Input::setAcceleration({0.3f, 0.0f, -0.95f});
    tap("Tilt Level");
    EXPECT_NEAR(im.tiltNeutral, 0.3f, 1e-6f);
    EXPECT_EQ(g.prefs->getInt("TiltNeutral", -1), 300);

    ASSERT_TRUE(g.load("Drift"));
    g.frames(1);
    InputManager& again = *selectObject(*g.engine, "@InputManager")->getComponent<InputManager>();
    EXPECT_FLOAT_EQ(again.tiltSensitivity, 2.0f) << "kept for the next scene";
    EXPECT_NEAR(again.tiltNeutral, 0.3f, 1e-6f);
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

}  // namespace
}  // namespace sk::test
