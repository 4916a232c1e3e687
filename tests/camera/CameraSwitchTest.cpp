// CameraSwitch: the HUD button cycles the views 1, 2, 3, 1 ...; 4 hides all; other values change nothing.
#include "CameraFixture.h"
#include "game/camera/CameraSwitch.h"

namespace sk::test {
namespace {

// The switch sits on an object of its own, not on one of the cameras, so hiding a view never
// deactivates the object that carries the switch.
struct CameraSwitchTest : CameraFixture {
    Object* cams[3] = {};
    CameraSwitch* sw = nullptr;
    void SetUp() override {
        Object* holder = engine.createObject("Camera Button");
        for (int i = 0; i < 3; ++i) cams[i] = engine.createObject("Cam" + std::to_string(i + 1));
        sw = holder->addComponent<CameraSwitch>();
        sw->Cam1 = cams[0];
        sw->Cam2 = cams[1];
        sw->Cam3 = cams[2];
    }
    // One digit per camera in the order Cam1 to Cam3, so "010" means only the second is on. It
    // reads each object's own flag.
    std::string shown() const {
        std::string s;
        for (Object* c : cams) s += c->activeSelf() ? '1' : '0';
        return s;
    }
};

// The rows are one run of presses on the same switch, so their order matters: each press starts
// from the count the row before it left.
TEST_F(CameraSwitchTest, PressesFromAFreshSceneCycleTheThreeViews) {
    const struct {
        const char* shown;
        float activeAfter;
        const char* why;
    } presses[] = {
        {"100", 1, "0 + 1: the first view"},
        {"010", 2, "the second"},
        {"001", 0, "the third; the count goes back to 0"},
        {"100", 1, "so the fourth press shows the first again"},
        {"010", 2, "and round it goes"},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.why);
        sw->CameraSwitchButton();
        EXPECT_EQ(shown(), p.shown);
        EXPECT_EQ(sw->activeCamera, p.activeAfter);
    }
}

// Unlike the press cycle, each row stands alone. All three views are switched on and the count
// overwritten before the press, so "111" afterwards proves that nothing was touched, while "000"
// proves that all were hidden.
TEST_F(CameraSwitchTest, CountsThatStartHighHideOrLeaveTheViews) {
    const struct {
        float start;
        const char* shownAfter;  // all three start shown
        float activeAfter;
        const char* why;
    } rows[] = {
        {3, "000", 4, "3 + 1 = 4 hides every view and is not reset"},
        {4, "111", 5, "5 matches no view: nothing changes"},
        {0.5f, "111", 1.5f, "a fractional count matches no view either"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        for (Object* c : cams) c->setActive(true);
        sw->activeCamera = r.start;
        sw->CameraSwitchButton();
        EXPECT_EQ(shown(), r.shownAfter);
        EXPECT_EQ(sw->activeCamera, r.activeAfter);
    }
}

// A call by name must find the method and do the same as a direct press: from a fresh count of 0
// it shows the first view.
TEST_F(CameraSwitchTest, TheButtonIsCallableByName) {
    ASSERT_TRUE(sw->callMethod("CameraSwitchButton"));
    EXPECT_EQ(shown(), "100");
}

}  // namespace
}  // namespace sk::test
