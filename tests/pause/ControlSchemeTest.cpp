// InputManager's control-scheme buttons on the pause panel: switch scheme and HUD, and resume play in one press.
#include <functional>

#include "PauseFixture.h"
#include "engine/io/Prefab.h"
#include "game/vehicle/InputManager.h"

namespace sk::test {
namespace {

// Builds a pause menu and a real car from its prefab, so that the buttons act on the same
// InputManager the game uses.
struct ControlSchemeTest : PauseFixture {
    PauseMenu* pm = nullptr;
    InputManager* im = nullptr;
    Object* tiltHud = nullptr;
    void SetUp() override {
        pm = &pauseMenu();
        tiltHud = engine.createObject("Tilt HUD");
        tiltHud->setActive(false);
        auto prefab = Assets::get<Prefab>("car0");
        ASSERT_TRUE(prefab);
        Object* car = instantiate(*prefab, {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        im = car->getComponent<InputManager>();
        // Set before the first frame. The pause menu also has to exist by then, because the input
        // manager looks it up during that frame.
        im->TiltCanvas = tiltHud;
        frames(1);  // the input manager finds the pause menu at its set-up
        ASSERT_EQ(im->pauseMenu().get(), pm);
    }
};

TEST_F(ControlSchemeTest, TiltAndTouchButtonsSwapTheHudAndResume) {
    struct Row {
        std::function<void(InputManager&)> press;
        ControlMode mode;
        bool touchShown, tiltShown;
        const char* why;
    };
    // The order matters: the touch row starts from the HUDs the tilt row left behind, so it has to
    // undo that swap.
    const Row rows[] = {
        {[](InputManager& m) { m.tiltpause(); }, ControlMode::tilt, false, true, "tilt: the touch HUD goes, the tilt HUD comes"},
        {[](InputManager& m) { m.uipause(); }, ControlMode::Touch, true, false, "touch: the other way round"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // Values other than the resting ones, so that a reset would show. No frame runs between
        // here and the checks, which is why exact comparison works.
        im->Accel = 0.7f;
        im->Brake = 1.0f;
        im->Steer = -0.4f;
        pm->Pause();
        r.press(*im);
        EXPECT_EQ(im->control, r.mode);
        EXPECT_EQ(touchHud->activeSelf(), r.touchShown);
        EXPECT_EQ(tiltHud->activeSelf(), r.tiltShown);
        EXPECT_EQ(Time::timeScale(), 1.0f) << "play resumes in the same press";
        EXPECT_FALSE(PauseMenu::gameIsPaused);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(im->Accel, 0.7f) << "the input values keep what they held";
        EXPECT_EQ(im->Brake, 1.0f);
        EXPECT_EQ(im->Steer, -0.4f);
    }
}

}  // namespace
}  // namespace sk::test
