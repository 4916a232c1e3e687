// The menu framework: the back key and the quit panel, mute restore, quality and control highlights, the level
// buttons, the stripe colour, the cross-promotion gift, the safe area and the garage camera's drag.
#include "GarageFixture.h"
#include "engine/math/Math.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/garage/CameraRotator.h"
#include "game/garage/LevelSelection.h"
#include "game/garage/SafeAreaMob.h"
#include "game/garage/Setting.h"

namespace sk::test {
namespace {

// Holds a menu wired by hand. The stripe material belongs to the test, so it outlives each menu
// that is built and destroyed around it.
struct MenuTest : GarageFixture {
    Manager* menu = nullptr;
    Object* root = nullptr;
    std::shared_ptr<Material> stripe = material({0.2f, 0.3f, 0.4f, 1});
    // May be called again within a test once the old menu object is destroyed. The stored values
    // must be written before the call, since its last step runs the frame in which the menu reads
    // them.
    void build() {
        Object* o = engine.createObject("Menu");
        root = object("Main Panel");
        menu = o->addComponent<Manager>();
        menu->checkActive = root;
        menu->QuitConfirm = object("Quit");
        menu->QuitConfirm->setActive(false);
        menu->quitRectAnime = menu->QuitConfirm->getComponent<RectTransform>();
        menu->mute = object("Mute Mark");
        // Starts hidden, so a visible mark after the build can only come from the restored
        // setting.
        menu->mute->setActive(false);
        menu->mat = stripe;
        menu->RewardPanel = panel("Promo Gift", {1, 0, 1});
        frames(1);
    }
    float quitHeight() const { return menu->quitRectAnime->localScale().y; }
    // The tap is only seen when a frame runs, so both belong together.
    void back() {
        Input::tapKey("Escape");
        frames(1);
    }
};

// The flag flips in the frame of the key press, while the height needs the tween: 0.4 s, or 24
// frames, is enough for it to finish in either direction.
TEST_F(MenuTest, TheBackKeyOpensAndFlattensTheQuitPanel) {
    build();
    back();
    EXPECT_TRUE(menu->QuitPanel);
    EXPECT_TRUE(menu->QuitConfirm->activeSelf());
    seconds(0.4);
    EXPECT_EQ(quitHeight(), 1.0f);
    back();
    seconds(0.4);
    EXPECT_FALSE(menu->QuitPanel);
    EXPECT_TRUE(menu->QuitConfirm->activeSelf()) << "flattened, not hidden";
    EXPECT_EQ(quitHeight(), 0.0f);
}

// Covers the two conditions that block the back key: a panel opened through the static ShrinkOpen
// and not yet closed, and an inactive checkActive object.
TEST_F(MenuTest, TheBackKeyWaitsWhileAShrinkOpenPanelIsUpOrTheMenuIsHidden) {
    build();
    RectTransform* welcome = panel("Welcome");
    Manager::ShrinkOpen(welcome);
    back();
    EXPECT_FALSE(menu->QuitPanel) << "a panel is up";
    Manager::ShrinkClose(welcome);
    back();
    EXPECT_TRUE(menu->QuitPanel) << "works again once it closes";
    // Closes the quit panel again, so the last check starts from false and would notice if the key
    // were not ignored.
    back();
    root->setActive(false);
    back();
    EXPECT_FALSE(menu->QuitPanel) << "inside a sub-screen";
}

// Only a stored value of exactly 1 mutes; 2 and -1 both leave the sound running.
TEST_F(MenuTest, MuteIsRestoredOnlyFromOneAndToggledBack) {
    for (int stored : {2, -1}) {
        prefs->setInt("MuteCheck", stored);
        build();
        EXPECT_FALSE(AudioListener::paused()) << stored;
        // The old menu goes, with a frame to complete the removal, before the next build adds
        // another.
        Object::destroy(&menu->object());
        frames(1);
    }
    prefs->setInt("MuteCheck", 1);
    build();
    EXPECT_TRUE(AudioListener::paused());
    EXPECT_TRUE(menu->mute->activeSelf());
    // One toggle has to change three things together: the listener, the mark and the stored value,
    // which becomes 0.
    menu->Mute();
    EXPECT_FALSE(AudioListener::paused());
    EXPECT_FALSE(menu->mute->activeSelf());
    EXPECT_EQ(prefs->getInt("MuteCheck"), 0);
}

// The stored index picks the colour when the menu starts: 0 gives black, 3 and 7 give white, and 5
// leaves the material as it was.
TEST_F(MenuTest, TheStripeFollowsPlyMountBody) {
    struct Case {
        int stored;
        Color expected;
    };
    const Color keep{0.2f, 0.3f, 0.4f, 1};
    for (Case c : {Case{0, {0, 0, 0, 1}}, Case{3, {1, 1, 1, 1}}, Case{5, keep}, Case{7, {1, 1, 1, 1}}}) {
        // Reset for each case, or the white from case 3 would still be there when case 5 expects
        // an untouched colour.
        stripe->setColor(keep);
        prefs->setInt("PlyMountBody", c.stored);
        build();
        EXPECT_EQ(stripe->color, c.expected) << c.stored;
        Object::destroy(&menu->object());
        frames(1);
    }
}

// After 54 frames the gift is still flat and after 84 it is fully open, which brackets the
// one-second delay plus the opening tween.
TEST_F(MenuTest, TheCrossPromotionGiftIsOfferedOncePerKeyAfterASecond) {
    build();
    menu->PanelOpenForAppInstalling("promo.kartgame");
    seconds(0.9);
    EXPECT_EQ(menu->RewardPanel->localScale().y, 0.0f);
    seconds(0.5);
    EXPECT_EQ(menu->RewardPanel->localScale().y, 1.0f);
    // Flattened by hand, so a second offer for the same key would show up as a height above 0. The
    // wait that follows is longer than the 1.4 s the first opening was given.
    menu->RewardPanel->setLocalScale({1, 0, 1});
    menu->PanelOpenForAppInstalling("promo.kartgame");
    seconds(1.5);
    EXPECT_EQ(menu->RewardPanel->localScale().y, 0.0f) << "never again for that key";
    menu->ThankUForInstalling();
    menu->ThankUForInstalling();
    // The store began without a balance, so 2000 is the total after both calls.
    EXPECT_EQ(balance(), 2000);
}

// A refused link is still recorded, with allowed set to false, so both requests appear in call
// order.
TEST_F(MenuTest, LinksOutsideTheAllowListAreRefusedAndLogged) {
    build();
    menu->OpenLink("file:///etc/passwd");
    menu->OpenLink("https://skidline.game/store");
    ASSERT_EQ(Links::requests().size(), 2u);
    EXPECT_FALSE(Links::requests()[0].allowed);
    EXPECT_TRUE(Links::requests()[1].allowed);
    EXPECT_TRUE(logged("Refused to open the link \"file:///etc/passwd\"", LogLevel::Warning));
}

// Builds the settings page with parallel lists: index 0, 1 and 2 stand for Low, Medium and High in
// both the levels and their images, so the two must be filled in the same order.
struct SettingTest : GarageFixture {
    Setting* setting = nullptr;
    void build() {
        Object* o = engine.createObject("Settings");
        setting = o->addComponent<Setting>();
        for (const char* q : {"Low", "Medium", "High"}) {
            setting->QualityLevels.push_back(RenderQuality::builtIn(q));
            setting->qualityImage.emplace_back(object(std::string("Q ") + q)->addComponent<Image>());
        }
        for (int i = 0; i < 3; ++i) setting->controlImage.emplace_back(object("C " + std::to_string(i))->addComponent<Image>());
        setting->mute = object("Mute Mark");
        setting->mute->setActive(false);
        frames(1);
    }
};

// With no key in the store the page picks index 1, applies that level to the renderer and colours
// its image; the other images stay white.
TEST_F(SettingTest, NoStoredQualityMeansMediumAndTheFirstControlButton) {
    build();
    EXPECT_EQ(setting->currentIndex, 1);
    EXPECT_EQ(QualitySettings::renderQuality(), setting->QualityLevels[1]);
    EXPECT_EQ(setting->qualityImage[1]->color, setting->selectedColor);
    EXPECT_EQ(setting->qualityImage[0]->color, Color(1, 1, 1, 1));
    EXPECT_EQ(setting->controlImage[0]->color, setting->selectedColor);
}

// Each choice must whiten the old image as well as colour the new one. Here quality moves from the
// default 1 to 2, and the control highlight from 0 to 2.
TEST_F(SettingTest, ChoosingAQualityStoresItAndMovesTheHighlight) {
    build();
    setting->QualityLev(2);
    EXPECT_EQ(prefs->getInt("Quality"), 2);
    EXPECT_EQ(QualitySettings::renderQuality(), setting->QualityLevels[2]);
    EXPECT_EQ(setting->qualityImage[1]->color, Color(1, 1, 1, 1));
    EXPECT_EQ(setting->qualityImage[2]->color, setting->selectedColor);
    // Valid indices are 0 to 2, so 7 is ignored and the stored 2 survives.
    setting->QualityLev(7);
    EXPECT_EQ(prefs->getInt("Quality"), 2) << "no such level";
    setting->setControlColor(2);
    EXPECT_EQ(setting->controlImage[0]->color, Color(1, 1, 1, 1));
    EXPECT_EQ(setting->controlImage[2]->color, setting->selectedColor);
}

// 40 lies past the three levels and would index outside the list if it were used as it stands.
TEST_F(SettingTest, AStoredQualityOutsideTheListFallsBackToTheDefault) {
    prefs->setInt("Quality", 40);
    build();
    EXPECT_EQ(setting->currentIndex, 1);
}

// Starts muted, so the first toggle stores 0 and the second stores 1 again.
TEST_F(SettingTest, AudioMuteTogglesAndStores) {
    prefs->setInt("MuteCheck", 1);
    build();
    EXPECT_TRUE(setting->mute->activeSelf());
    setting->AudioMute();
    EXPECT_FALSE(AudioListener::paused());
    EXPECT_EQ(prefs->getInt("MuteCheck"), 0);
    setting->AudioMute();
    EXPECT_TRUE(AudioListener::paused());
    EXPECT_EQ(prefs->getInt("MuteCheck"), 1);
    // The pause is global and this test ends muted, so it is lifted here and not left for the next
    // test.
    AudioListener::setPause(false);
}

// The stored number is a count of open levels, held between 0 and the number of buttons: 3 opens
// indices 0 to 2, -4 opens none and 99 opens all five. A missing key opens the first.
TEST_F(GarageFixture, LevelButtonsOpenAsFarAsTheStoredLevel) {
    auto open = std::make_shared<Sprite>();
    struct Case {
        std::optional<int> stored;
        int expectedOpen;
    };
    // The case without a key must come first, because the loop never removes Level once a later
    // case has written it.
    for (Case c : {Case{std::nullopt, 1}, Case{3, 3}, Case{0, 0}, Case{-4, 0}, Case{99, 5}}) {
        if (c.stored) prefs->setInt("Level", *c.stored);
        Object* o = engine.createObject("Levels");
        auto* sel = o->addComponent<LevelSelection>();
        sel->UnlockedImage = open;
        for (int i = 0; i < 5; ++i) {
            Button* b = button("Level " + std::to_string(i + 1), o);
            b->object().addComponent<Image>();
            sel->LevelButton.emplace_back(b);
        }
        frames(1);
        for (int i = 0; i < 5; ++i) {
            Button& b = *sel->LevelButton[static_cast<std::size_t>(i)];
            // The -99 only marks the absent key in a failure message.
            EXPECT_EQ(b.interactable, i < c.expectedOpen) << "level " << i + 1 << " with Level " << c.stored.value_or(-99);
            EXPECT_EQ(b.getComponent<Image>()->sprite == open, i < c.expectedOpen);
        }
        // Takes the child buttons with it, so the next case starts with its own five.
        Object::destroy(o);
        frames(1);
    }
}

// The anchors are the safe area as fractions of the screen: the left edge is 132 / 2340, about
// 0.056, and the right edge is (132 + 2208) / 2340 = 1. No frame is stepped, so adding the
// component must set them at once.
TEST_F(GarageFixture, TheSafeAreaPanelClearsANotchOnTheLeft) {
    Screen::setSize(2340, 1080);
    Screen::setSafeArea({132, 0, 2208, 1080});
    Object* o = engine.createObject("Safe");
    auto* r = o->addComponent<RectTransform>();
    o->addComponent<SafeAreaMob>();
    EXPECT_FLOAT_EQ(r->anchorMin.x, 132.0f / 2340.0f);
    EXPECT_FLOAT_EQ(r->anchorMin.y, 0.0f);
    EXPECT_FLOAT_EQ(r->anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(r->anchorMax.y, 1.0f);
    // The screen size is static state, so it is put back for later tests.
    Screen::reset();
}

struct CameraTest : GarageFixture {
    CameraRotator* cam = nullptr;
    void SetUp() override {
        Object* o = engine.createObject("Garage Camera");
        // Set before the component is added, because later turns are applied on top of this
        // starting rotation.
        o->transform().setRotation(eulerToQuat({10, 0, 0}));
        cam = o->addComponent<CameraRotator>();
        frames(1);
    }
    // Further fingers move by -5000 vertically, so counting one by mistake would shift rotationY
    // visibly.
    void drag(glm::vec2 delta, int fingers = 1) {
        for (int f = 0; f < fingers; ++f) Input::setTouch(f, TouchPhase::Moved, {400, 300}, f == 0 ? delta : glm::vec2(0, -5000));
        frames(1);
    }
};

TEST_F(CameraTest, DraggingUpRaisesTheCameraUntilItsStop) {
    drag({0, 60});
    const float dt = 1.0f / 60.0f;
    // The step is delta times 0.3 times the frame time: 60 * 0.3 / 60 = 0.3.
    EXPECT_NEAR(cam->rotationY, 60 * 0.3f * dt, 1e-4f);
    // Each drag adds 3, so 200 of them would reach 600 without the upper stop at 10. Going down,
    // 15 drags already cover the 45 from there to -35.
    for (int i = 0; i < 200; ++i) drag({0, 600});
    EXPECT_EQ(cam->rotationY, 10.0f);
    for (int i = 0; i < 400; ++i) drag({0, -600});
    EXPECT_EQ(cam->rotationY, -35.0f);
}

TEST_F(CameraTest, SidewaysTurnsWithoutLimitAndAStillFingerOrASecondOneTurnsNothing) {
    for (int i = 0; i < 100; ++i) drag({-1200, 0});
    // Each frame turns by -6, giving -600 in total: the angle keeps adding up and does not wrap at
    // a full turn. The tolerance covers float error over 100 additions.
    EXPECT_NEAR(cam->rotationx, -100 * 1200 * 0.3f / 60.0f, 0.5f);
    const glm::quat before = cam->transform().rotation();
    const float y = cam->rotationY;
    Input::setTouch(0, TouchPhase::Stationary, {400, 300}, {0, 0});
    frames(3);
    EXPECT_EQ(cam->transform().rotation(), before);
    drag({0, 0}, 2);  // only the first finger counts, and it did not move
    EXPECT_EQ(cam->rotationY, y);
    // The starting rotation stays on the left and the accumulated angles go on the right; swapping
    // them gives a different orientation. Equal unit quaternions have a dot product of 1.
    const glm::quat expected = eulerToQuat({10, 0, 0}) * eulerToQuat({0, cam->rotationx, cam->rotationY});
    EXPECT_NEAR(glm::dot(cam->transform().rotation(), expected), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace sk::test
