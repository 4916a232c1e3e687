#include <cmath>

#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

using test::UiFixture;

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
    struct Case { glm::vec2 screen; float match; float scale; const char* why; };
    const Case cases[] = {
        {{1280, 720}, 0.0f, 1.0f, "the reference resolution itself"},
        {{2560, 1440}, 0.5f, 2.0f, "twice the reference both ways"},
        {{2400, 1080}, 0.0f, 1.875f, "a wide phone matched on width"},
        {{2400, 1080}, 1.0f, 1.5f, "the same phone matched on height"},
        {{2400, 1080}, 0.5f, std::sqrt(1.875f * 1.5f), "halfway: the geometric mean"},
        {{640, 360}, 0.5f, 0.5f, "a small screen scales down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(Canvas::scaleFactorFor(c.screen, {1280, 720}, c.match), c.scale, 1e-4f);
    }
}

class Layout : public UiFixture {};

// Each case is laid out on a 1280 x 720 screen (canvas 1280 x 720) and on a 1600 x 1200 screen matched on width
// (scale 1.25, canvas 1280 x 960), where only rectangles tied to the top or stretched vertically change.
TEST_F(Layout, AnchorsPivotsAndSizesAtTwoScreenSizes) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, pos, size, scale;
        Rect at720, at960;  // canvas units
    };
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {1, 1}, {540, 310, 200, 100}, {540, 430, 200, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {1, 1}, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1}, {1170, 660, 100, 50}, {1170, 900, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {1, 1}, {20, 10, 1240, 700}, {20, 10, 1240, 940}},
        {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 30}, {0, 80}, {1, 1}, {0, 30, 1280, 80}, {0, 30, 1280, 80}},
        {"top-left, half scale about its pivot", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 200}, {.5f, .5f}, {0, 620, 150, 100}, {0, 860, 150, 100}},
        {"flattened panel keeps its width", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 300}, {1, 0}, {440, 360, 400, 0}, {440, 480, 400, 0}},
    };
    Object* root = canvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* r = rect(c.name, root, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        r->setLocalScale({c.scale.x, c.scale.y, 1});
        Screen::setSize(1280, 720);
        EXPECT_EQ(r->rect(), c.at720);
        EXPECT_EQ(r->screenRect(), c.at720);
        Screen::setSize(1600, 1200);
        EXPECT_EQ(r->rect(), c.at960);
        Rect px = r->screenRect();
        EXPECT_NEAR(px.x, c.at960.x * 1.25f, 1e-3f);
        EXPECT_NEAR(px.y, c.at960.y * 1.25f, 1e-3f);
        EXPECT_NEAR(px.width, c.at960.width * 1.25f, 1e-3f);
        EXPECT_NEAR(px.height, c.at960.height * 1.25f, 1e-3f);
        Object::destroy(&r->object());
        engine.runFrame(1.0 / 60);
    }
}

TEST_F(Layout, ChildrenLayOutInsideTheirParentAndFollowItsScale) {
    Object* root = canvas();
    RectTransform* panel = rect("Panel", root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    // Anchored to the panel's right middle, just outside it.
    RectTransform* tab = rect("Tab", &panel->object(), {1, .5f}, {1, .5f}, {0, .5f}, {5, 0}, {50, 20});
    EXPECT_EQ(tab->rect(), (Rect{745, 350, 50, 20}));
    // Flattening the panel flattens the tab toward the panel's pivot line.
    panel->setLocalScale({1, 0, 1});
    EXPECT_EQ(tab->rect().height, 0.0f);
    EXPECT_EQ(tab->rect().y, 360.0f);
    // Halving the panel's scale pulls the tab in toward the panel's centre.
    panel->setLocalScale({.5f, .5f, 1});
    EXPECT_EQ(tab->rect(), (Rect{640 + 52.5f, 355, 25, 10}));
}

TEST_F(Layout, PanelFittedToTheSafeAreaMovesItsLeftEdgeByTheNotch) {
    Screen::setSize(2400, 1080);
    Screen::setSafeArea({80, 0, 2240, 1080});  // a notch on the left, rounded corner room on the right
    Object* root = canvas("Canvas", 0, 0.5f);
    RectTransform* full = rect("Full", root, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    RectTransform* safe = rect("Safe", root, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    // What a safe-area panel does: anchors from the safe rectangle over the screen size.
    Rect area = Screen::safeArea();
    safe->anchorMin = {area.x / Screen::width(), area.y / Screen::height()};
    safe->anchorMax = {(area.x + area.width) / Screen::width(), (area.y + area.height) / Screen::height()};

    Rect f = full->screenRect(), s = safe->screenRect();
    EXPECT_NEAR(f.x, 0, 1e-2f);
    EXPECT_NEAR(f.width, 2400, 1e-2f);
    EXPECT_NEAR(s.x, 80, 1e-2f);
    EXPECT_NEAR(s.x + s.width, 2320, 1e-2f);
    EXPECT_NEAR(s.height, 1080, 1e-2f);
}

TEST(ScreenSafeArea, IsTheWholeScreenUnlessSetAndStaysOnScreen) {
    Screen::reset();
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1280, 720}));
    Screen::setSafeArea({-50, 0, 400, 9000});
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 350, 720}));
    Screen::setSize(300, 200);  // shrinking the screen clips the safe area again
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 300, 200}));
    Screen::setSafeArea({});
    Screen::setSize(1280, 720);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1280, 720}));
    Screen::reset();
}

}  // namespace
}  // namespace sk
