// SafeArea keeps a stretched panel on the safe rectangle through every change of what it is worked out from, and
// leaves alone what scripts and tweens do to the panel in between.
#include <functional>

#include "tests/ui/UiFixture.h"
#include "engine/ui/SafeArea.h"

namespace sk {
namespace {

using test::UiFixture;

class SafeAreaTest : public UiFixture {};

TEST_F(SafeAreaTest, FollowsTheScreenTheNotchTheAnchorsAndTheCanvas) {
    Screen::setSize(2400, 1080);
    Object* root = canvas("Canvas", 0, 0.0f);
    Object* other = canvas("Other Canvas", 0, 1.0f);
    other->getComponent<Canvas>()->referenceResolution = {1920, 1080};
    RectTransform* panel = rect("Panel", root, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    panel->object().addComponent<SafeArea>();

    // Each step changes one thing, runs a frame and expects the panel on the left `share` of the safe rectangle.
    struct Step { const char* what; std::function<void()> change; float share; };
    const Step steps[] = {
        {"no notch: the whole screen", [] {}, 1.0f},
        {"a notch on the left", [] { Screen::setSafeArea({80, 0, 2240, 1080}); }, 1.0f},
        {"a smaller screen clips the safe area", [] { Screen::setSize(1280, 720); }, 1.0f},
        {"the canvas scales with the height", [&] { root->getComponent<Canvas>()->matchWidthOrHeight = 1.0f; }, 1.0f},
        {"another reference resolution", [&] { root->getComponent<Canvas>()->referenceResolution = {800, 600}; }, 1.0f},
        {"anchored on the left half", [&] { panel->anchorMax = {0.5f, 1.0f}; }, 0.5f},
        {"moved onto a canvas of another scale", [&] { panel->object().setParent(other, false); }, 0.5f},
        {"the notch gone", [] { Screen::setSafeArea({}); }, 0.5f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        engine.runFrame(1.0 / 60.0);
        const Rect safe = Screen::safeArea();
        const Rect r = panel->screenRect();
        EXPECT_NEAR(r.x, safe.x, 0.05f);
        EXPECT_NEAR(r.y, safe.y, 0.05f);
        EXPECT_NEAR(r.width, safe.width * s.share, 0.05f);
        EXPECT_NEAR(r.height, safe.height, 0.05f);
    }

    // A tween's move between frames stays: only changes of the insets are added, and there are none.
    const Rect before = panel->screenRect();
    panel->anchoredPosition.x += 10.0f;
    engine.runFrame(1.0 / 60.0);
    const float ppu = other->getComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(panel->screenRect().x, before.x + 10.0f * ppu, 0.05f);
}

}  // namespace
}  // namespace sk
