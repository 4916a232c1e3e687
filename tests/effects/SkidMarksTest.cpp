// Tyre marks, smoke and drift earnings: the skid rule, the earnings by car and condition, and real slides on the
// starter car through the physics world.
#include <cmath>

#include "EffectsFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Prefab.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/InputManager.h"

namespace sk::test {
namespace {

constexpr float kMphPerMs = 2.2369363f;

TEST(SkidRule, SlideOrBrakingWithTheWheelDown) {
    struct Case {
        const char* why;
        float slip, threshold;
        bool touching;
        float drag, speedometer;
        bool skids;
    } cases[] = {
        {"slip equal to the threshold counts", 0.5f, 0.5f, true, 0, 0, true},
        {"just under it does not", std::nextafter(0.5f, 0.0f), 0.5f, true, 0, 0, false},
        {"the drift handling's 0.3", 0.31f, 0.3f, true, 0, 0, true},
        {"any slide in the air is none (a wheel in the air reads no collider)", 1.0f, 0.5f, false, 0, 0, false},
        {"braking drag at a speedometer reading of exactly 15 is not yet a skid", 0, 0.5f, true, 0.8f, 15, false},
        {"braking drag above 15", 0, 0.5f, true, 0.8f, 15.01f, true},
        {"coasting drag 0.3 is not above 0.3", 0, 0.5f, true, 0.3f, 100, false},
        {"braking in the air", 0, 0.5f, false, 0.8f, 100, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SkidMarks::isSkidding(k.slip, k.threshold, k.touching, k.drag, k.speedometer), k.skids) << k.why;
}

// A car with no physics world, so its body keeps the velocity given and no physics step runs: the sampled slip
// stays what the case sets, and only the frame's earnings run.
struct EarningRig : Rig {
    Hud hud{engine};
    Object* car = nullptr;
    Controller* ctl = nullptr;
    RigidBody* body = nullptr;
    SkidMarks* skid = nullptr;

    EarningRig(std::string scene, int vehicle, int balance) : Rig(false, std::move(scene)) {
        engine.time().fixedDeltaTime = 1e6f;
        GameControl::selectedVehicle = vehicle;
        prefs->setInt("Currency", balance);
        car = engine.createObject("Car");
        body = car->addComponent<RigidBody>();
        body->useGravity = false;
        auto* wheel = engine.createObject("Wheel", car)->addComponent<PhysicsWheel>();
        ctl = car->addComponent<Controller>();
        ctl->m_PhysicsWheels[0].reset(wheel);
        ctl->speedNum.reset(engine.createObject("Speed")->addComponent<Text>());
        skid = car->addComponent<SkidMarks>();
        skid->SkidMat = std::make_shared<Material>();
        skid->colliders.reset(wheel);
        skid->brake.reset(car->addComponent<AudioSource>());
        skid->CurrencyText.reset(hud.currency);
        skid->Displaytext.reset(hud.display);
    }
    void slideAt(float slip, float metresPerSecond) {
        skid->currentfrictionvalue = slip;
        body->setVelocity({metresPerSecond, 0, 0});
    }
    int balance() const { return prefs->getInt("Currency"); }
};

TEST(DriftEarnings, RateByCar) {
    struct Case {
        int vehicle, rate;
        const char* why;
    } cases[] = {
        {0, 10, "the starter car earns the base rate"}, {1, 10, "base rate"}, {2, 10, "base rate"},
        {3, 12, "car 3's own rate"}, {4, 13, "cars 4 and 5 share a rate"}, {5, 13, "cars 4 and 5 share a rate"},
        {6, 15, "car 6"}, {7, 17, "car 7"}, {8, 25, "car 8 is the best earner"}, {9, 20, "car 9"},
        {10, 10, "an index past the list falls back to the base rate"}, {-1, 10, "so does a negative one"},
    };
    for (const Case& k : cases) {
        EarningRig r("Drift", k.vehicle, 100);
        r.slideAt(0.6f, 20.0f);    // 44.7 mph
        r.frames(4, 0.25);         // one second in exact quarters
        EXPECT_EQ(r.skid->addCurrency, k.rate) << k.why;
        EXPECT_EQ(r.balance(), 100 + k.rate) << k.why << ": one second from a stored 100";
        EXPECT_EQ(r.hud.currency->text, " " + std::to_string(100 + 3 * k.rate / 4)) << "also a frame behind, whole units";
        // The label is written before the frame's earnings, so it shows three quarters of a second's worth,
        // rounded half away from zero.
        EXPECT_EQ(r.hud.display->text, std::to_string(std::lround(100 + 0.75 * k.rate))) << k.why;
        EXPECT_TRUE(r.hud.animator->getBool("Drift"));
    }
}

TEST(DriftEarnings, WhatCountsAsAnEarningSlide) {
    const float twenty = 20.0f / kMphPerMs;  // the speed that reads exactly 20 mph
    struct Case {
        const char* why;
        const char* scene;
        float slip, metresPerSecond;
        bool collision, paused;
        bool earns;
    } cases[] = {
        {"slip equal to skidAt counts", "Drift", 0.5f, 20, false, false, true},
        {"slip just under skidAt does not", "Drift", std::nextafter(0.5f, 0.0f), 20, false, false, false},
        {"exactly 20 mph is not above 20", "Drift", 0.6f, twenty, false, false, false},
        {"the next speed up is", "Drift", 0.6f, std::nextafter(twenty, 100.0f), false, false, true},
        {"nothing while a collision is fresh", "Drift", 0.6f, 20, true, false, false},
        {"nothing while paused", "Drift", 0.6f, 20, false, true, false},
        {"nothing outside the drift arena", "Game", 0.6f, 20, false, false, false},
    };
    for (const Case& k : cases) {
        EarningRig r(k.scene, 0, 100);
        r.slideAt(k.slip, k.metresPerSecond);
        CarEffects::collisionBool = k.collision;
        PauseMenu::gameIsPaused = k.paused;
        r.hud.animator->setBool("Drift", true);  // as a previous slide would have left it
        r.frames(4, 0.25);
        if (k.metresPerSecond == twenty) {
            ASSERT_EQ(r.ctl->CurrentSpeed(), 20.0f) << "the case needs exactly 20";
        }
        EXPECT_EQ(r.balance(), k.earns ? 110 : 100) << k.why;
        EXPECT_EQ(r.hud.display->text, k.earns ? "108" : "100") << k.why << ": 107.5 shows as 108";
        EXPECT_EQ(r.hud.currency->text, k.earns ? " 107" : " 100") << k.why << ": labels refresh in every case";
        const bool skipped = k.paused || std::string(k.scene) != "Drift";
        EXPECT_EQ(r.hud.animator->getBool("Drift"), k.earns || skipped) << k.why << ": skipped frames leave the bool alone";
    }
}

TEST(DriftEarnings, ThresholdFollowsTheDriftHandling) {
    EarningRig r("Drift", 0, 0);
    SkidMarks::skidAt = 0.3f;  // the drift handling's standing value
    r.slideAt(0.35f, 20);
    r.frames(4, 0.25);
    EXPECT_EQ(r.balance(), 10);
}

TEST(DriftEarnings, ACrashPausesThemForThreeTenths) {
    EarningRig r("Drift", 0, 0);
    auto* fx = r.car->addComponent<CarEffects>();
    r.slideAt(0.6f, 20);
    r.frames(10);  // 10/64 s at 10 a second
    EXPECT_FLOAT_EQ(r.skid->CurrentCurrency, 10 * 10.0f / 64);
    Collision c;
    c.contacts.push_back({{0, 0, 2}, {0, 0, -1}, 0.0f});
    fx->onCollisionEnter(c);
    r.frames(20);  // the clearing falls due in the 20th frame, after that frame's earnings
    EXPECT_FLOAT_EQ(r.skid->CurrentCurrency, 10 * 10.0f / 64);
    EXPECT_FALSE(r.hud.animator->getBool("Drift"));
    r.frames(1);
    EXPECT_FLOAT_EQ(r.skid->CurrentCurrency, 11 * 10.0f / 64);
    EXPECT_EQ(r.balance(), 1) << "1.72 stored as 1";
}

TEST(DriftEarnings, ALargeBalanceIsStoredWithoutOverflow) {
    EarningRig r("Drift", 8, 2147483600);
    r.slideAt(0.6f, 20);
    r.frames(4, 0.25);
    // The float total is already 2^31 (the nearest float to the balance): held at the largest stored value
    // instead of wrapping negative.
    EXPECT_EQ(r.balance(), 2147483647);
}

TEST(DriftEarnings, ASetUpProblemNeverCostsTheBalance) {
    {
        EarningRig r("Drift", 8, 100);
        r.skid->SkidMat = nullptr;  // no mark material: the marks cannot fade, the earnings still run
        r.slideAt(0.6f, 20);
        r.frames(4, 0.25);
        EXPECT_EQ(r.balance(), 125) << "at car 8's rate, from the stored balance";
    }
    {
        // The store is not there when the car is set up, so the balance was never read...
        EarningRig r("Drift", 0, 500);
        Prefs::setCurrent(nullptr);
        r.slideAt(0.6f, 20);
        r.frames(1, 0.25);
        // ...and must not be overwritten by a total counted from 0 once it is.
        Prefs::setCurrent(r.prefs.get());
        r.frames(4, 0.25);
        EXPECT_EQ(r.balance(), 500);
    }
}

// The starter car on flat ground with the tyre effects fitted: marks and smoke on the rear wheels, the squeal on
// the car, the rear-left wheel sampled. Each frame is one physics step; a slide is held by giving the body its
// velocity before every step (the wheel reads the slip from the state at the start of the step).
struct SlideTest : ::testing::Test {
    Rig rig{true, "Drift"};
    Object* car = nullptr;
    RigidBody* body = nullptr;
    SkidMarks* skid = nullptr;
    std::shared_ptr<Material> mat;
    std::vector<TrailRenderer*> marks;
    std::vector<ParticleSystem*> smoke;
    AudioSource* squeal = nullptr;
    const Color kMarkColor{0.1f, 0.1f, 0.1f, 0.8f};

    void SetUp() override {
        rig.build(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]})");
        // The starter car without its own marks and damage: each case sets up the ones it measures.
        Prefab bare = *Assets::require<Prefab>("car0");
        auto& comps = bare.data["components"];
        for (auto it = comps.begin(); it != comps.end();)
            it = ((*it)["type"] == "SkidMarks" || (*it)["type"] == "CarEffects") ? comps.erase(it) : it + 1;
        car = instantiate(bare, {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(car);
        body = car->getComponent<RigidBody>();
        car->getComponent<Controller>()->speedNum.reset(rig.engine.createObject("Speed")->addComponent<Text>());
        rig.frames(75, 0.02);  // settle on the springs
        mat = Assets::require<Material>("skid_marks");  // the shipped mark material, shared for the run
        mat->setColor(kMarkColor);
        skid = car->addComponent<SkidMarks>();
        skid->SkidMat = mat;
        skid->colliders.reset(car->find("Wheels/RL")->getComponent<PhysicsWheel>());
        for (const char* w : {"Wheels/RL", "Wheels/RR"}) {
            Object* at = rig.engine.createObject("Skid", car->find(w));
            auto* t = at->addComponent<TrailRenderer>();
            t->emitting = false;
            t->material = mat;
            marks.push_back(t);
            auto* p = at->addComponent<ParticleSystem>();
            p->playOnAwake = false;
            smoke.push_back(p);
        }
        for (auto* t : marks) skid->tireMarks.emplace_back(t);
        for (auto* p : smoke) skid->tireSmoke.emplace_back(p);
        squeal = car->addComponent<AudioSource>();
        squeal->playOnAwake = false;
        squeal->loop = true;
        squeal->clip = Assets::require<AudioClip>("squeal");
        skid->brake.reset(squeal);
        Hud hud(rig.engine);
        skid->CurrencyText.reset(hud.currency);
        skid->Displaytext.reset(hud.display);
        rig.frames(1, 0.02);
        ASSERT_FALSE(skid->tiremarksFlag) << "standing still is no skid";
    }
    // World velocity held for n steps: x is the car's right, z its nose.
    void slide(glm::vec3 v, int n) {
        for (int i = 0; i < n; ++i) {
            body->setVelocity(v);
            body->setAngularVelocity(glm::vec3(0.0f));
            rig.engine.runFrame(0.02);
        }
    }
    void stop(int n) { slide(glm::vec3(0.0f), n); }
    bool marking() const { return marks[0]->emitting && marks[1]->emitting; }
    bool smoking() const { return smoke[0]->isPlaying() && smoke[1]->isPlaying(); }
};

TEST_F(SlideTest, ASlideMarksSmokesSquealsAndShakes) {
    slide({10, 0, 10}, 10);  // 45 degrees off the nose; slip atan(10 / 11) = 0.74, past every threshold
    EXPECT_TRUE(skid->tiremarksFlag);
    EXPECT_GT(skid->currentfrictionvalue, 0.7f);
    EXPECT_TRUE(marking());
    EXPECT_TRUE(squeal->isPlaying());
    EXPECT_TRUE(CameraController::Shake);
    EXPECT_TRUE(smoking());
    EXPECT_EQ(smoke[0]->startColor, Color(0.5f, 0.5f, 0.5f, 1.0f));
    const Color fresh{0.1f, 0.1f, 0.1f, 0.5f};
    EXPECT_EQ(mat->color, fresh) << "fresh marks: the set-up colour at alpha 0.5";
    rig.frames(1, 0.02);
    EXPECT_GT(marks[0]->positionCount(), 1u) << "the trails lay points";

    stop(3);
    EXPECT_FALSE(skid->tiremarksFlag);
    EXPECT_FALSE(marks[0]->emitting || marks[1]->emitting);
    EXPECT_FALSE(squeal->isPlaying());
    EXPECT_FALSE(CameraController::Shake);
    EXPECT_FALSE(smoke[0]->isPlaying() || smoke[1]->isPlaying());

    // Idle, every step takes 0.02 x 0.8 of the remaining alpha away, from all marks at once.
    const float a0 = mat->color.a;
    EXPECT_LT(a0, 0.5f);
    stop(50);
    EXPECT_NEAR(mat->color.a, a0 * std::pow(1.0f - 0.016f, 50.0f), 1e-5f);
    EXPECT_FLOAT_EQ(mat->color.r, 0.1f) << "only the alpha fades";

    slide({10, 0, 10}, 3);
    EXPECT_EQ(mat->color.a, 0.5f) << "the next skid brings them all back at once";
}

TEST_F(SlideTest, SmokeOnlyWithinFiftyDegreesOfTheNose) {
    slide({10, 0, 0}, 10);  // straight sideways: 90 degrees
    EXPECT_TRUE(skid->tiremarksFlag);
    EXPECT_TRUE(marking());
    EXPECT_FALSE(smoke[0]->isPlaying());

    stop(3);
    slide({6, 0, -6}, 10);  // sliding backwards
    EXPECT_TRUE(skid->tiremarksFlag);
    EXPECT_FALSE(smoke[0]->isPlaying());

    stop(3);
    slide({10, 0, 10}, 5);
    EXPECT_TRUE(smoking());
    slide({10, 0, 0}, 5);
    EXPECT_TRUE(smoking()) << "emitters already going keep on until the skid ends";
}

TEST_F(SlideTest, ASkidThatBeginsOnTerrainLaysNoMarksForItsWholeLength) {
    Object* terrain = rig.build(R"({"name": "Dirt", "tag": "Terrain", "position": [0, 1, 0],
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [8, 4, 8]}]})");
    rig.frames(2, 0.02);
    ASSERT_TRUE(SkidMarks::terraintrigged);
    const Color before = mat->color;
    slide({10, 0, 10}, 5);
    EXPECT_TRUE(skid->tiremarksFlag);
    EXPECT_TRUE(squeal->isPlaying()) << "the squeal plays on terrain";
    EXPECT_FALSE(marks[0]->emitting);
    EXPECT_GT(mat->color.a, 0.5f) << "no fresh marks: the alpha was not reset to 0.5, it keeps fading from 0.8";
    EXPECT_LT(mat->color.a, before.a);
    EXPECT_EQ(smoke[0]->startColor, skid->dirtColor);

    slide({10, 0, 10}, 40);  // 0.8 s at 14 m/s carries it well out of the patch
    ASSERT_GT(car->transform().position().x, 6.0f);
    EXPECT_FALSE(SkidMarks::terraintrigged);
    EXPECT_TRUE(skid->tiremarksFlag);
    EXPECT_FALSE(marks[0]->emitting) << "decided when the skid began";
    EXPECT_EQ(smoke[0]->startColor, Color(0.5f, 0.5f, 0.5f, 1.0f)) << "but the smoke is grey again";

    stop(3);
    slide({10, 0, 10}, 3);
    EXPECT_TRUE(marking()) << "a new skid off the terrain marks";
    (void)terrain;
}

TEST_F(SlideTest, HardBrakingMarksAboveFifteenOnTheSpeedometerButEarnsNothing) {
    // The touch brake pedal held: the drift handling raises the body's drag to 0.8.
    car->getComponent<InputManager>()->AccelInput(-1.0f);
    auto brakeAt = [&](float metresPerSecond, int n) {
        for (int i = 0; i < n; ++i) {
            body->setVelocity({0, 0, metresPerSecond});  // along world Z, so the speed reads exactly
            body->setAngularVelocity(glm::vec3(0.0f));
            rig.engine.runFrame(0.02);
        }
    };
    brakeAt(3.75f, 5);  // speedometer exactly 15
    EXPECT_FALSE(skid->tiremarksFlag);
    brakeAt(3.8f, 5);   // 15.2
    EXPECT_TRUE(skid->tiremarksFlag);
    EXPECT_TRUE(marking());
    EXPECT_LT(skid->currentfrictionvalue, SkidMarks::skidAt) << "a straight stop does not slide sideways";
    EXPECT_FLOAT_EQ(body->drag, 0.8f);
    EXPECT_EQ(rig.prefs->getInt("Currency"), 0) << "so it earns nothing, in the drift arena too";
}

TEST(Splash, EveryEntryIntoWaterPlaysIt) {
    Rig rig;
    rig.engine.time().fixedDeltaTime = 1e6f;  // no wheel to sample here
    Hud hud(rig.engine);
    Object* car = rig.engine.createObject("Car");
    auto* skid = car->addComponent<SkidMarks>();
    skid->SkidMat = std::make_shared<Material>();
    skid->CurrencyText.reset(hud.currency);
    skid->Displaytext.reset(hud.display);
    skid->waterSplash = Assets::require<AudioClip>("splash");
    Object* water = rig.engine.createObject("Lake");
    water->setTag("Water");
    auto* volume = water->addComponent<BoxCollider>();
    rig.frames(1);
    ASSERT_TRUE(skid->watersplashsound);
    EXPECT_EQ(skid->watersplashsound->clip, skid->waterSplash);
    EXPECT_FALSE(skid->watersplashsound->isPlaying());
    skid->onTriggerEnter(*volume);
    EXPECT_TRUE(skid->watersplashsound->isPlaying());
    rig.frames(10);
    const float into = skid->watersplashsound->time();
    skid->onTriggerExit(*volume);
    skid->onTriggerEnter(*volume);
    EXPECT_LT(skid->watersplashsound->time(), into) << "started over";
    EXPECT_FALSE(SkidMarks::terraintrigged) << "water is not terrain";
}

}  // namespace
}  // namespace sk::test
