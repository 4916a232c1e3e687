// "Stunt" end to end: what the park shows at the start, the bounce off a "Left" wall after a direction volume, a car
// on its roof standing up again, the flip button, the lake, the movable ramp and a coin driven through.
#include <algorithm>

#include "ParkFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/camera/CameraController.h"
#include "game/world/DeadlyHammers.h"
#include "game/world/ParticleEffects.h"
#include "game/world/PosManipulation.h"
#include "game/world/WaterCollision.h"

namespace sk::test {
namespace {

// Every test loads its own fresh park. SetUp goes through start(), so `car`, `body` and `im` are
// filled in and 1.25 s have run before a test body begins; if an assertion in start() fails,
// GoogleTest skips the test body, so the tests use these pointers without checking them.
struct StuntPark : Park {
    void SetUp() override { start("Stunt"); }
};

TEST_F(StuntPark, OpensAtTheEntranceWithCoinsAndSwingingHammers) {
    EXPECT_NEAR(glm::length(position() - glm::vec3(0, 0, -128)), 0.0f, 0.5f) << "the park's entrance";
    const auto shown = coinsOnShow();
    EXPECT_GE(shown.size(), 10u);
    EXPECT_LE(shown.size(), 35u) << "35 draws from the pool of " << car->getComponent<CoinManager>()->coins.size();
    Object* west = g.engine->findObject("Hammers/Gantry South/Hammer West");
    Object* east = g.engine->findObject("Hammers/Gantry South/Hammer East");
    ASSERT_TRUE(west && east);
    const glm::quat w0 = west->transform().rotation();
    g.seconds(0.3);
    EXPECT_GT(std::abs(glm::dot(w0, west->transform().rotation())), 0.0f);
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // the absolute value is needed because q and -q are the same rotation. Below 0.999 means a
    // turn of more than about 5 degrees in the 0.3 s.
    EXPECT_LT(std::abs(glm::dot(w0, west->transform().rotation())), 0.999f) << "the hammer swings";
    const float a = west->transform().forward().y, b = east->transform().forward().y;
    EXPECT_NEAR(a, -b, 1e-3f) << "the pair in opposite phase";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(StuntPark, AHammerKnocksAParkedCarAside) {
    put(-2.6f, -100, 90);  // broadside under the first gantry's west hammer
    const glm::vec3 at = position();
    bool hit = false;
    for (int i = 0; i < 180 && !hit; ++i) {
        g.frames(1);
        // The sparks object is found by name, so the loop ends on the first frame it exists; 180
        // frames give the swing 3 s to come round.
        hit = g.engine->findObject("Sparks") != nullptr;
    }
    ASSERT_TRUE(hit) << "the steel head struck the car: sparks";
    g.seconds(0.5);
    EXPECT_GT(glm::length(position() - at), 3.0f) << "and knocked it away at the speed of the swing";
    EXPECT_TRUE(finitePose());
}

TEST_F(StuntPark, ALeftDirectionThenTheLeftWallThrowsTheCarUpAndClear) {
    put(-60, -45, 0);  // on the west lane, heading north for the direction volume and the wall beyond it
    throttle(true);
    bool flagged = false, bounced = false;
    float lastY = position().y, sideways = 0;
    for (int i = 0; i < 600 && !bounced; ++i) {
        g.frames(1);
        // Latched, so that the flag counts even if it is down again by the time the wall is
        // reached.
        flagged = flagged || ParticleEffects::leftDirection;
        const float y = position().y;
        // A rise of more than 2 m within one frame would be over 120 m/s at 60 frames a second,
        // which driving up a slope cannot give. Comparing with the frame before, not with the
        // start, is what tells the lift from a climb.
        if (y - lastY > 2.0f) bounced = true;
        lastY = y;
    }
    throttle(false);
    ASSERT_TRUE(flagged) << "the car drove through the \"LeftDirection\" volume";
    EXPECT_FALSE(ParticleEffects::rightDirection);
    ASSERT_TRUE(bounced) << "lifted 3 m at the wall";
    g.frames(12);
    // The car came in facing north, so its right was world +X. The world axis is used because the
    // car may have turned since the hit.
    sideways = glm::dot(body->velocity(), glm::vec3(1, 0, 0));
    EXPECT_GT(sideways, 3.0f) << "thrown along its right axis, away from the wall";
    g.seconds(5);
    const glm::vec3 p = position();
    EXPECT_TRUE(finitePose());
    EXPECT_GT(p.y, -1.0f) << "still in the world";
    EXPECT_LT(std::abs(p.x), 155.0f);
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(StuntPark, ACarOnItsRoofStandsUpAfterThreeSeconds) {
    // Teleported directly because put() can only set a yaw. up() is the height component of the
    // car's own up axis: 1 upright, 0 on its side, -1 on its roof.
    body->teleport({0, 1.6f, -115}, eulerToQuat({0, 0, 180}));
    g.seconds(1.5);
    ASSERT_LT(up(), 0.0f) << "it lies on its roof";
    // This makes 2.9 s since the teleport, just short of the three seconds; the next wait brings
    // it to 5.4 s, which leaves time for the car to settle.
    g.seconds(1.4);
    EXPECT_LT(up(), 0.0f) << "not yet";
    g.seconds(2.5);
    EXPECT_GT(up(), 0.9f) << "back on its wheels";
    EXPECT_NEAR(position().x, 0.0f, 1.0f);
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(StuntPark, TheFlipButtonPutsTheCarBackOnItsWheels) {
    // Rolled 90 degrees onto its side with a yaw of 30, so that the flip has a heading to keep as
    // well as a roll to undo.
    body->teleport({0, 1.2f, -115}, eulerToQuat({0, 30, 90}));
    g.seconds(1);
    ASSERT_LT(up(), 0.3f) << "on its side";
    // Read just before the press, because the lift of 3 m is measured from where the car lies, not
    // from the ground.
    const float y = position().y;
    ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Flip")["clicked"].get<bool>());
    EXPECT_NEAR(position().y, y + 3.0f, 0.05f);
    EXPECT_GT(up(), 0.999f);
    EXPECT_NEAR(yawOf(body->rotation()), 30.0f, 0.5f) << "heading kept";
    g.seconds(3);
    EXPECT_GT(up(), 0.95f) << "it lands on its wheels";
}

TEST_F(StuntPark, ACarDrivenIntoTheLakeComesBackOnTheBank) {
    auto* camera = g.engine->findFirst<CameraController>();
    ASSERT_TRUE(camera);
    put(90, -35, 180);  // north of the lake jump, heading south for it
    throttle(true);
    bool sank = false, back = false;
    float lowestEye = 1e9f;  // the chase camera's, while the car is under
    for (int i = 0; i < 900 && !back; ++i) {
        g.frames(1);
        if (position().y < -2.0f) sank = true;
        // Only counts after sinking: the car starts above -1 m, so without `sank` the loop would
        // end on its first frame. The gap between -2 and -1 keeps a car hovering near one height
        // from counting as both.
        if (sank && position().y > -1.0f) back = true;
        // Sampled after `back` is updated, so the frame of the return is left out and only the
        // time under water counts.
        if (sank && !back) lowestEye = std::min(lowestEye, camera->carCam()->transform().position().y);
    }
    throttle(false);
    ASSERT_TRUE(sank) << "into the water";
    ASSERT_TRUE(back);
    EXPECT_GE(lowestEye, 0.0f) << "the camera stays above the lake's surface while the car sinks";
    EXPECT_FALSE(camera->heldAbove()) << "and is let go once the car is back";
    const glm::vec3 p = position();
    // The two places of return are (60, -100) and (60, -55), compared on the ground plane only. A
    // car at (60.4, -55.3) is 0.5 m from the north one and passes. The loop stopped on the first
    // frame back, before the car could roll far.
    const bool atSouth = glm::length(glm::vec2(p.x - 60, p.z + 100)) < 1.0f;
    const bool atNorth = glm::length(glm::vec2(p.x - 60, p.z + 55)) < 1.0f;
    EXPECT_TRUE(atSouth || atNorth) << p.x << ", " << p.z;
    EXPECT_TRUE(WaterCollision::audioSource->isPlaying()) << "with a splash";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(StuntPark, TheMovableRampIsFrozenWhileTheCarIsOnIt) {
    RigidBody* ramp = g.engine->findObject("Movable Ramp")->getComponent<RigidBody>();
    ASSERT_TRUE(ramp);
    EXPECT_FALSE(ramp->isKinematic);
    put(60, -50, 0);
    throttle(true);
    bool frozen = false;
    for (int i = 0; i < 300 && !frozen; ++i) {
        g.frames(1);
        frozen = ramp->isKinematic;
    }
    ASSERT_TRUE(frozen) << "on the ramp";
    // The throttle stays down through this second wait, so the car leaves the ramp under its own
    // power.
    bool freed = false;
    for (int i = 0; i < 300 && !freed; ++i) {
        g.frames(1);
        freed = !ramp->isKinematic;
    }
    throttle(false);
    EXPECT_TRUE(freed) << "off it again";
    // Rules out a ramp freed because the car slid back or fell off near its start at z = -50.
    EXPECT_GT(position().z, -25.0f) << "past its far end";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(StuntPark, DrivingThroughACoinPaysAHundredAndShowsTheDrawnOne) {
    const std::set<Object*> before = coinsOnShow();
    const int paid = g.currency();
    // On the west lane heading north, clear of the direction volume and the wall.
    Object* taken = driveThroughACoin(0, [](glm::vec3 p) { return std::abs(p.x + 60) < 0.5f && p.z < -40 && p.z > -120 && p.y < 0.5f; });
    ASSERT_TRUE(taken) << "a coin on the west lane was on show and driven through";
    EXPECT_EQ(g.currency(), paid + 100);
    // Read after the pickup, when ran() gives the index in `coins` of the coin just drawn.
    Object* drawn = car->getComponent<CoinManager>()->coins[static_cast<std::size_t>(car->getComponent<CoinManager>()->ran())].get();
    EXPECT_TRUE(drawn->activeSelf()) << "the drawn coin is on show";
    EXPECT_EQ(taken->activeSelf(), taken == drawn);
    // With 20 coins on show, taking one leaves 19. A hidden coin drawn brings it back to 20, and
    // so does drawing the taken coin itself; drawing another coin already on show adds nothing and
    // leaves 19.
    const std::size_t expected = before.size() - 1 + ((before.count(drawn) && drawn != taken) ? 0 : 1);
    EXPECT_EQ(coinsOnShow().size(), expected) << "one fewer when the draw picked a coin already on show";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(StuntPark, TheParksVolumesReachTheCar) {
    Object* rig = Camera::main()->object().parent();
    ASSERT_TRUE(rig && rig->getComponent<CameraController>());
    ASSERT_EQ(rig->parent(), nullptr);
    // put() also runs two frames, which is enough for the volumes to notice the car, so each check
    // can follow at once.
    put(-30, 127, -90, 2.4f);  // on the banked turn, at its northern tip
    EXPECT_EQ(rig->parent(), car) << "the camera rig rides with the car in the \"CylinderRamp\" volume";
    put(0, -40, 0);
    EXPECT_EQ(rig->parent(), nullptr) << "and lets go outside it";

    // From here on this local hides the fixture's RigidBody of the same name; put() still moves
    // the car through the member.
    Object* body = car->find("Body");
    put(-30, -95, 0);  // the meadow
    EXPECT_TRUE(body->find("Grass Burst")->getComponent<ParticleSystem>()->isEmitting()) << "grass flies";
    EXPECT_TRUE(body->getComponent<AudioSource>()->isPlaying()) << "and rustles";
    put(-24, -88, 90);  // beside the trunk, under the crown
    EXPECT_TRUE(body->find("Leaves")->getComponent<ParticleSystem>()->isPlaying()) << "leaves fall under a tree";
    put(0, -40, 0);
    EXPECT_FALSE(body->find("Leaves")->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

}  // namespace
}  // namespace sk::test
