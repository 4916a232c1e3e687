#include "engine/core/Log.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

class HitTest : public test::UiFixture {
protected:
    // Two 200 x 100 buttons overlapping by 100 px in the middle of a 1280 x 720 screen; B is drawn over A.
    void SetUp() override {
        UiFixture::SetUp();
        root = canvas();
        a = button("A", root, {-50, 0}, {200, 100});
        b = button("B", root, {50, 0}, {200, 100});
    }
    static constexpr glm::vec2 kOverlap{640, 360}, kOnlyA{560, 360}, kOnlyB{720, 360}, kNowhere{100, 100};
    Object* root = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
};

TEST_F(HitTest, TheTopmostTargetWinsAndHiddenOrFlattenedOnesLetHitsThrough) {
    EXPECT_EQ(hit(kOverlap).button, b);
    EXPECT_EQ(hit(kOnlyA).button, a);
    EXPECT_EQ(hit(kOnlyB).button, b);
    EXPECT_EQ(hit(kNowhere).object, nullptr);

    b->object().setActive(false);
    EXPECT_EQ(hit(kOverlap).button, a);
    EXPECT_EQ(hit(kOnlyB).object, nullptr);
    b->object().setActive(true);

    b->transform().setLocalScale({1, 0, 1});  // a panel shrunk shut by a tween
    EXPECT_EQ(hit(kOverlap).button, a);
    b->transform().setLocalScale({1, 1, 1});

    b->object().getComponent<Image>()->setEnabled(false);
    EXPECT_EQ(hit(kOverlap).button, a);
}

TEST_F(HitTest, ImagesDrawnAboveBlockUnlessTheyAreNotRaycastTargets) {
    RectTransform* cover = rect("Cover", root, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    Image* img = cover->object().addComponent<Image>();
    UiHit h = hit(kOnlyA);
    EXPECT_EQ(h.object, &cover->object());
    EXPECT_EQ(h.button, nullptr);

    img->raycastTarget = false;
    EXPECT_EQ(hit(kOnlyA).button, a);

    // A canvas with a higher sort order is above, even when it comes first in the scene.
    img->raycastTarget = true;
    Object* top = canvas("Top", 5);
    RectTransform* topButton = rect("TopButton", top, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-80, 0}, {100, 100});
    topButton->object().addComponent<Image>();
    Button* tb = topButton->object().addComponent<Button>();
    root->getComponent<Canvas>()->sortOrder = 10;
    EXPECT_EQ(hit(kOnlyA).object, &cover->object());
    root->getComponent<Canvas>()->sortOrder = 0;
    EXPECT_EQ(hit(kOnlyA).button, tb);
}

TEST_F(HitTest, LabelsOnAButtonPassTheHitToTheButton) {
    RectTransform* label = rect("Label", &b->object(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    Text* t = label->object().addComponent<Text>();
    t->text = "Go";
    EXPECT_EQ(hit(kOnlyB).object, &b->object());  // labels take no hits by default
    t->raycastTarget = true;
    UiHit h = hit(kOnlyB);
    EXPECT_EQ(h.object, &label->object());
    EXPECT_EQ(h.button, b);  // the nearest button above the label
}

TEST_F(HitTest, ARotatedButtonIsHitWhereItIsDrawn) {
    Button* bar = button("Bar", root, {0, 200}, {200, 20});
    bar->transform().setLocalEulerAngles({0, 0, 90});  // now 20 wide, 200 tall, centred at (640, 560)
    EXPECT_EQ(hit({640, 640}).button, bar);
    EXPECT_NE(hit({720, 560}).button, bar);
    Rect r = bar->object().getComponent<RectTransform>()->rect();
    EXPECT_NEAR(r.width, 20, 1e-3f);
    EXPECT_NEAR(r.height, 200, 1e-3f);
}

TEST_F(HitTest, ANonInteractableButtonTakesTheHitAndFiresNothing) {
    int aPresses = 0, bPresses = 0;
    a->addListener(ButtonEvent::Press, [&] { ++aPresses; });
    b->addListener(ButtonEvent::Press, [&] { ++bPresses; });
    b->interactable = false;
    auto r = ui().pointerDown(UiSystem::kMousePointer, kOverlap);
    EXPECT_EQ(r.hit.button, b);
    EXPECT_FALSE(r.pressed);
    EXPECT_EQ(aPresses + bPresses, 0);
    ui().pointerUp(UiSystem::kMousePointer, kOverlap);
    b->interactable = true;
    EXPECT_TRUE(ui().pointerDown(UiSystem::kMousePointer, kOverlap).pressed);
    EXPECT_EQ(bPresses, 1);
}

TEST_F(HitTest, PressReleaseAndClickFollowEachPointer) {
    std::vector<std::string> events;
    for (auto [btn, n] : {std::pair{a, "A"}, std::pair{b, "B"}})
        for (ButtonEvent e : {ButtonEvent::Press, ButtonEvent::Release, ButtonEvent::Click})
            btn->addListener(e, [&events, e, n = std::string(n)] { events.push_back(n + enumName(e)); });

    // Down on A, slide off onto B, up: A is released but not clicked.
    ui().pointerDown(0, kOnlyA);
    EXPECT_TRUE(a->isPressed());
    ui().pointerUp(0, kOnlyB);
    EXPECT_FALSE(a->isPressed());
    EXPECT_EQ(events, (std::vector<std::string>{"APress", "ARelease"}));
    events.clear();

    // A button made non-interactable while held still gets its release (a pedal must not stick).
    ui().pointerDown(0, kOnlyA);
    a->interactable = false;
    ui().pointerUp(0, kOnlyA);
    EXPECT_EQ(events, (std::vector<std::string>{"APress", "ARelease"}));
    a->interactable = true;
    events.clear();

    ui().pointerDown(0, kOnlyB);
    ui().pointerUp(0, kOnlyB);
    EXPECT_EQ(events, (std::vector<std::string>{"BPress", "BRelease", "BClick"}));
}

TEST_F(HitTest, TwoFingersHoldTwoButtonsThroughInput) {
    int aHeld = 0, bHeld = 0, aClicks = 0;
    a->addListener(ButtonEvent::Press, [&] { ++aHeld; });
    a->addListener(ButtonEvent::Release, [&] { --aHeld; });
    a->addListener(ButtonEvent::Click, [&] { ++aClicks; });
    b->addListener(ButtonEvent::Press, [&] { ++bHeld; });
    b->addListener(ButtonEvent::Release, [&] { --bHeld; });
    Input::setTouch(0, TouchPhase::Began, kOnlyA, {0, 0});
    Input::setTouch(1, TouchPhase::Began, kOnlyB, {0, 0});
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(aHeld, 1);
    EXPECT_EQ(bHeld, 1);
    engine.runFrame(1.0 / 60);  // both fingers stay down
    EXPECT_EQ(aHeld + bHeld, 2);

    Input::setTouch(0, TouchPhase::Ended, kOnlyA, {0, 0});
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(aHeld, 0);
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bHeld, 1);  // the other thumb still holds B

    Input::setTouch(1, TouchPhase::Canceled, kOnlyB, {0, 0});
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(bHeld, 0);

    // A tap too quick for a frame to see it begin still clicks.
    Input::setTouch(3, TouchPhase::Ended, kOnlyA, {0, 0});
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(aClicks, 2);
    EXPECT_EQ(aHeld, 0);
}

}  // namespace
}  // namespace sk
