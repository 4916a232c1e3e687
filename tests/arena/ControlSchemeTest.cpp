// "Drift" on a desktop: the first driving key picks the keyboard, the on-screen controls go away while it drives and
// come back at a touch, and the HUD says which scheme is in use.
#include "ArenaFixture.h"
#include "engine/ui/Text.h"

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

}  // namespace
}  // namespace sk::test
