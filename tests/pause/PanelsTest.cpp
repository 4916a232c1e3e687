// GameManager and TerrainCheck (one panel component under two names): panels pop open and then stop time, shrink
// shut and restart it, collapse at once; scene loads, the store page and the street lamps.
#include "PauseFixture.h"
#include "engine/anim/Tween.h"
#include "engine/io/FileSceneSource.h"
#include "game/play/GameManager.h"
#include "game/play/StoreLink.h"
#include "game/play/TerrainCheck.h"

namespace sk::test {
namespace {

// The fixture is a template over the component type, so each test below runs once for GameManager
// and once for TerrainCheck. The ball and the music are witnesses: a falling ball shows that
// physics runs, and the looping sound shows whether audio was paused.
template <class T>
struct PanelsTest : PauseFixture {
    T* mgr = nullptr;
    Object* shut = nullptr;
    AudioSource* music = nullptr;
    Object* ball = nullptr;
    void SetUp() override {
        mgr = engine.createObject("Panels")->template addComponent<T>();
        shut = shutPanel("Hint Panel");
        music = loopingSound("Music");
        ball = fallingBall();
        frames(1);
    }
    // The vertical scale stands for how far the panel is open: 0 is shut and 1 is fully open.
    float height() const { return shut->transform().localScale().y; }
    RectTransform* rect() const { return shut->getComponent<RectTransform>(); }
    // Opens the panel and lets the 0.3 s pop finish (25 frames of 1/60 s).
    void openFully() {
        mgr->OpenAnime(shut);
        // 25 frames are about 0.42 s. Time is stopped on return, so a test that needs game time
        // afterwards must restart it.
        frames(25);
    }
};

using PanelTypes = ::testing::Types<GameManager, TerrainCheck>;
TYPED_TEST_SUITE(PanelsTest, PanelTypes);

TYPED_TEST(PanelsTest, OpenPopsThePanelThenStopsTime) {
    // Members are reached through `this->` because the base class depends on the type parameter,
    // and plain names would not be looked up in it.
    this->mgr->OpenAnime(this->shut);
    EXPECT_TRUE(this->music->isPaused()) << "sound stops at the press";
    EXPECT_EQ(Time::timeScale(), 1.0f);
    const float y0 = this->ball->transform().position().y;
    // Ten frames are 0.17 s, in the middle of the 0.3 s pop; the 15 further on make 0.42 s, past
    // its end.
    this->frames(10);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the scene keeps moving during the pop";
    EXPECT_LT(this->ball->transform().position().y, y0);
    EXPECT_GT(this->height(), 0.0f);
    this->frames(15);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "time stops when the pop ends";
    // The pop writes all three axes: shutPanel() starts z at 1, and here it is 0.
    EXPECT_EQ(this->shut->transform().localScale(), glm::vec3(1, 1, 0));
    EXPECT_FALSE(PauseMenu::gameIsPaused) << "the panels' stop is not the pause menu's";
}

TYPED_TEST(PanelsTest, OpenOnAnOpenPanelChangesNothing) {
    this->openFully();
    Time::setTimeScale(1.0f);  // as a bought hint does, with the panel still open
    // Created after the first pause of the sound, so only a second one could silence it.
    AudioSource* later = this->loopingSound("Later");
    this->mgr->OpenAnime(this->shut);
    EXPECT_FALSE(Tween::isTweening(this->rect())) << "no second pop";
    EXPECT_TRUE(later->isPlaying()) << "no second audio pause";
    // 40 frames are 0.67 s, more than a whole pop, so a second stop of time would have come by
    // now.
    this->frames(40);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "no second stop of time";
    EXPECT_EQ(this->height(), 1.0f);
}

TYPED_TEST(PanelsTest, CloseRestartsTimeAndSoundWhileThePanelShrinks) {
    this->openFully();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    this->mgr->CloseAnime(this->shut);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(this->music->isPlaying());
    // After 0.1 s the panel is partly shrunk; the 20 frames that follow take it to 0.43 s and
    // shut.
    this->frames(6);
    EXPECT_GT(this->height(), 0.0f) << "still shrinking";
    EXPECT_LT(this->height(), 1.0f);
    this->frames(20);
    EXPECT_EQ(this->height(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TYPED_TEST(PanelsTest, CloseDuringThePopCancelsTheComingStop) {
    this->mgr->OpenAnime(this->shut);
    this->frames(5);
    this->mgr->CloseAnime(this->shut);
    // Runs well past the moment the cancelled pop would have ended, when its stop of time would
    // show.
    this->frames(40);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(this->height(), 0.0f);
}

TYPED_TEST(PanelsTest, HideCollapsesAtOnceAndLeavesTimeAlone) {
    this->openFully();
    this->mgr->HideAnime(this->shut);
    EXPECT_EQ(this->shut->transform().localScale(), glm::vec3(1, 0, 0));
    this->frames(10);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a panel hidden after a pop leaves the game stopped";
    EXPECT_TRUE(this->music->isPaused());

    // Hidden in the middle of a pop, the panel stays shut: the pop must not grow it back and freeze the game
    // behind an invisible panel.
    this->mgr->CloseAnime(this->shut);
    // Closing restarted time, so these frames finish the shrinking and the next pop starts from a
    // shut panel with time running.
    this->frames(30);
    this->mgr->OpenAnime(this->shut);
    this->frames(5);
    this->mgr->HideAnime(this->shut);
    this->frames(40);
    EXPECT_EQ(this->height(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TYPED_TEST(PanelsTest, OpenedWhileTimeIsStoppedThePanelWaitsForTime) {
    // Stops time without any panel, so the pop that follows has no game time to run in.
    this->mgr->pauseBackground();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    this->mgr->OpenAnime(this->shut);
    this->frames(30);
    EXPECT_EQ(this->height(), 0.0f) << "the pop runs in game time";
    Time::setTimeScale(1.0f);
    this->frames(25);
    EXPECT_EQ(this->height(), 1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TYPED_TEST(PanelsTest, StreetLampsAreDarkWhileTheCarIsOnTerrain) {
    Object* lamps = this->engine.createObject("Street Lamps");
    this->mgr->StreeLamp = lamps;
    // The second `true` checks that the lamps go dark again after being lit. The flag is static
    // and stays set after the test; the fixture's constructor clears it for the next one.
    for (bool onTerrain : {true, false, true}) {
        SkidMarks::terraintrigged = onTerrain;
        this->frames(1);
        EXPECT_EQ(lamps->activeSelf(), !onTerrain);
    }
}

TYPED_TEST(PanelsTest, LoadLevelRestartsTimeAndLoadsByName) {
    // Loading by name needs a source of scenes, which the fixture does not install.
    this->engine.setSceneSource(std::make_unique<FileSceneSource>());
    this->mgr->pauseBackground();
    this->mgr->LoadLevel("Demo");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Time restarts during the call itself, while the new scene is checked only after a frame.
    this->frames(1);
    EXPECT_EQ(this->engine.activeScene().name(), "Demo");
}

TYPED_TEST(PanelsTest, RateUsOpensTheStorePage) {
    std::string opened;
    StoreLink::url = "https://store.example/skidline";
    StoreLink::opener = [&](const std::string& link) { opened = link; };
    this->mgr->RateUs();
    EXPECT_EQ(opened, "https://store.example/skidline");
    // Removes the handler that holds a reference to the local `opened` before that local goes
    // away, and sets up the case with no handler.
    StoreLink::opener = nullptr;
    this->mgr->RateUs();
    EXPECT_TRUE(this->loggedError("no link handler"));
    // The address is static too and would carry over into later tests.
    StoreLink::url.clear();
}

TYPED_TEST(PanelsTest, SceneDataSeesOneSetOfFieldsAndButtons) {
    const TypeInfo* t = TypeRegistry::global().find(TypeParam::kTypeName);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->field("StreeLamp"));
    ASSERT_TRUE(t->field("ease"));
    EXPECT_EQ(this->mgr->ease, Ease::OutElastic);
    for (const char* m : {"OpenAnime", "CloseAnime", "HideAnime"}) EXPECT_EQ(t->method(m)->arg, ArgKind::Object) << m;
    EXPECT_EQ(t->method("LoadLevel")->arg, ArgKind::String);
    // A button passes its panel by path.
    ASSERT_TRUE(this->mgr->callMethod("OpenAnime", "/Hint Panel"));
    // The paused music shows that the call by name found the panel from its path and really opened
    // it.
    EXPECT_TRUE(this->music->isPaused());
}

}  // namespace
}  // namespace sk::test
