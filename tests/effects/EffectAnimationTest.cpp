// The HUD's effects: the drift-mode toggle with its badge, and the animator parameters and coin burst.
#include "EffectsFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace sk::test {
namespace {

// A HUD with the drift button and its badge wired up, taken through its first frame. The badge's
// RectTransform and picture sit on one object, so one scale governs both.
struct BadgeTest : ::testing::Test {
    Rig rig;
    // Declared after rig because it is built from rig.engine, and members are initialised in
    // declaration order.
    Hud hud{rig.engine};
    Image* button = nullptr;
    Image* picture = nullptr;
    RectTransform* badge = nullptr;
    // Two blank sprites, told apart only by pointer.
    std::shared_ptr<Sprite> on = std::make_shared<Sprite>(), off = std::make_shared<Sprite>();

    void SetUp() override {
        Object* hudObject = &hud.fx->object();
        button = rig.engine.createObject("Drift Button", hudObject)->addComponent<Image>();
        Object* b = rig.engine.createObject("Badge", hudObject);
        badge = b->addComponent<RectTransform>();
        badge->setLocalScale(glm::vec3(0.0f));
        picture = b->addComponent<Image>();
        hud.fx->driftImg.reset(button);
        hud.fx->driftActivatorImg.reset(picture);
        hud.fx->driftActivator.reset(badge);
        hud.fx->driftActivatedSprite = on;
        hud.fx->driftDeactivatedSprite = off;
        hud.fx->object().getComponent<AudioSource>()->clip = Assets::require<AudioClip>("click");
        // Set after the Rig has reset the flags and before the first frame, so that frame's set-up
        // has something to clear.
        EffectAnimation::drifting = true;  // left over from another scene
        rig.frames(1);
    }
    // Reads x alone; the toggle test compares all three axes once, at the end.
    float scale() const { return badge->localScale().x; }
};

TEST_F(BadgeTest, SetUpTurnsDriftModeOffAndTakesItsOwnPartners) {
    EXPECT_FALSE(EffectAnimation::drifting);
    EXPECT_EQ(hud.fx->anim.get(), hud.animator);
    EXPECT_EQ(hud.fx->driftActivatorSound.get(), hud.fx->object().getComponent<AudioSource>());
}

TEST_F(BadgeTest, TogglePopsTheBadgeHoldsItAndShrinksItAway) {
    // Frames of 1/64 s from the press: up over 0.2 s, a 1 s hold from when it is fully up, down over 0.2 s.
    struct Checkpoint {
        // Frames are counted from the press, not from the previous row. The 0.2 s pop takes 12.8
        // frames, so it ends in frame 13; the 64-frame hold then lasts to frame 77, which makes 76
        // a held frame, and the shrink's 12.8 frames end by frame 90.
        int frame;
        float lo, hi;
        const char* why;
    } checkpoints[] = {
        {6, 0.3f, 0.95f, "0.094 s: on its way up"},
        {13, 1.0f, 1.0f, "0.203 s: fully up (the tween ends in this frame)"},
        {50, 1.0f, 1.0f, "0.78 s: held"},
        {76, 1.0f, 1.0f, "1.19 s: still held, the shrink is due 1 s after the pop ended"},
        {83, 0.05f, 0.95f, "1.30 s: on its way down"},
        {90, 0.0f, 0.0f, "1.41 s: gone"},
        {130, 0.0f, 0.0f, "and stays gone"},
    };
    hud.fx->DriftCheck();
    EXPECT_TRUE(EffectAnimation::drifting);
    EXPECT_TRUE(hud.fx->driftActivatorSound->isPlaying());
    int done = 0;
    for (const Checkpoint& c : checkpoints) {
        // Runs only the difference, for example 13 - 6 = 7 frames for the second row.
        rig.frames(c.frame - done);
        done = c.frame;
        // Rows with lo equal to hi demand the exact scale, so a tween that stops just short of 1
        // or 0 fails.
        EXPECT_GE(scale(), c.lo) << c.why;
        EXPECT_LE(scale(), c.hi) << c.why;
    }
    EXPECT_EQ(badge->localScale(), glm::vec3(0.0f)) << "uniformly";
}

// No frame runs between a press and its checks: tint and picture must change within DriftCheck
// itself, unlike the badge's scale.
TEST_F(BadgeTest, TintAndPictureFollowTheMode) {
    const Color amber{1.0f, 0.92156863f, 0.015686275f, 1.0f};  // 255, 235, 4
    hud.fx->DriftCheck();
    EXPECT_TRUE(EffectAnimation::drifting);
    EXPECT_EQ(button->color, amber);
    EXPECT_EQ(picture->sprite, on);
    hud.fx->DriftCheck();
    EXPECT_FALSE(EffectAnimation::drifting);
    EXPECT_EQ(button->color, Color::white());
    EXPECT_EQ(picture->sprite, off);
}

TEST(HudEffects, ParametersAndTheCoinBurst) {
    Rig rig;
    Hud hud(rig.engine);
    auto* coins = rig.engine.createObject("Coin Burst")->addComponent<ParticleSystem>();
    // Keeps the system silent at start-up, so that isPlaying below can only come from
    // CoinParticle.
    coins->playOnAwake = false;
    hud.fx->coinParticle.reset(coins);
    rig.frames(1);

    hud.fx->DriftAnime(true);
    EXPECT_TRUE(hud.animator->getBool("Drift"));
    // The parameter is readable at once, but the state only follows when the animator updates in a
    // frame.
    rig.frames(1);
    EXPECT_EQ(hud.animator->currentState(), "Drifting");
    hud.fx->DriftAnime(false);
    EXPECT_FALSE(hud.animator->getBool("Drift"));

    hud.fx->CoinCollect();
    // Two transitions are open in this frame: Drifting to Idle, since Drift is now false, and Any
    // to Coin through the trigger. The coin has to win.
    rig.frames(1);
    EXPECT_EQ(hud.animator->currentState(), "Coin");
    hud.fx->Repair();
    rig.frames(1);
    EXPECT_EQ(hud.animator->currentState(), "Repairing");

    // Gives the system five particles to lose; without them the zero count below would prove
    // nothing about clearing.
    coins->emit(5);
    hud.fx->CoinParticle();
    EXPECT_TRUE(coins->isPlaying());
    EXPECT_EQ(coins->particleCount(), 0) << "played, and what it held cleared at once";
    EXPECT_FALSE(rig.loggedError());
}

// Calls the methods by name, once without an argument and once with a bool, and checks their
// effects as well as the returned success.
TEST(HudEffects, DriftCheckIsABindableMethod) {
    Rig rig;
    Hud hud(rig.engine);
    // Neither sprites nor a sound clip are set here, so the toggle has to work without them.
    hud.fx->driftImg.reset(rig.engine.createObject("Icon")->addComponent<Image>());
    Object* b = rig.engine.createObject("Badge");
    hud.fx->driftActivator.reset(b->addComponent<RectTransform>());
    hud.fx->driftActivatorImg.reset(b->addComponent<Image>());
    // Set-up must come first: it finds the animator that DriftAnime uses and turns drifting off,
    // so the toggle below starts from false.
    rig.frames(1);
    EXPECT_TRUE(hud.fx->callMethod("DriftCheck"));
    EXPECT_TRUE(EffectAnimation::drifting);
    EXPECT_TRUE(hud.fx->callMethod("DriftAnime", true));
    EXPECT_TRUE(hud.animator->getBool("Drift"));
}

}  // namespace
}  // namespace sk::test
