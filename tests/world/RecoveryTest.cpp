// Getting the car back on its wheels: the automatic righting after 3 s not upright and slow, the manual reset, and
// the stunt park's bounce off the side walls. The righting cases run without a physics world, so the car holds the
// pose and velocity a case gives it.
#include <cmath>
#include <string>

#include "WorldFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "game/world/ParticleEffects.h"
#include "game/world/PosManipulation.h"

namespace sk::test {
namespace {

// A car without a physics world, for the righting cases. make() is separate from construction so
// that a case can let game time pass before the car exists.
struct Flipped {
    WorldRig r{false, "Game"};
    Object* car = nullptr;
    RigidBody* body = nullptr;
    PosManipulation* pm = nullptr;

    void make(glm::vec3 euler, glm::vec3 velocity = glm::vec3(0.0f)) {
        car = r.build(R"({"name": "Car", "components": [{"type": "RigidBody", "useGravity": false}, {"type": "PosManipulation", "crashClip": "crash"}]})");
        body = car->getComponent<RigidBody>();
        // The scene text gives no pose, so the case's rotation is put on the body here, at the
        // origin. Heights measured later are therefore the lift itself.
        body->teleport({0, 0, 0}, eulerToQuat(euler));
        body->setVelocity(velocity);
        pm = car->getComponent<PosManipulation>();
    }
    double seconds() const { return Time::time(); }
    // The car starts at y = 0, the automatic righting puts it at 2 m and the P key at 3 m, so 1 m
    // separates a lifted car from an untouched one.
    bool lifted() const { return car->transform().position().y > 1.0f; }
};

// Flattens the forward axis onto the ground and normalizes it. The nose must not point straight up
// or down, since the flattened vector would then have no length to divide by.
glm::vec3 heading(glm::quat q) {
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::normalize(glm::vec3(f.x, 0, f.z));
}

// The table pins both limits. At 89 degrees of roll the up axis still has a height of cos 89 =
// 0.017, at 90 it has none. A speed of exactly 1.0 counts as slow, 1.05 does not.
TEST(Righting, AfterThreeSecondsNotUprightAndSlow) {
    struct Case {
        const char* why;
        glm::vec3 euler;
        float speed;
        bool righted;
    } cases[] = {
        {"upright at rest stays as it is", {0, 30, 0}, 0, false},
        {"tilted 89 degrees still has its up axis above the horizon", {0, 0, 89}, 0, false},
        {"exactly on its side counts as not upright", {0, 0, 90}, 0, true},
        {"on its roof", {0, 45, 180}, 0, true},
        {"on its roof at exactly the threshold is slow", {0, 0, 180}, 1.0f, true},
        {"on its roof sliding faster than the threshold is moving", {0, 0, 180}, 1.05f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Flipped f;
        // Each case gets a new rig and car, so the waiting time of one does not carry over to the
        // next.
        f.make(k.euler, {k.speed, 0, 0});
        f.r.frames(145);  // 2.9 s
        EXPECT_FALSE(f.lifted()) << "not before 3 s";
        // 155 frames of 0.02 s make 3.1 s, so the 3 s limit falls between this check and the one
        // before.
        f.r.frames(10);
        EXPECT_EQ(f.lifted(), k.righted);
        if (k.righted) {
            EXPECT_NEAR(f.car->transform().position().y, 2.0f, 1e-4f) << "2 m up";
            EXPECT_GT(f.car->transform().up().y, 0.99f) << "on its wheels";
        }
    }
}

// The wait counts from the moment the car becomes slow, not from when it turned over. Otherwise
// the 10 s of sliding would already have used it up and the car would jump as soon as it stopped.
TEST(Righting, SlidingUpsideDownWaitsUntilSlowForThreeSeconds) {
    Flipped f;
    f.make({0, 0, 180}, {3, 0, 0});
    f.r.frames(500);
    EXPECT_FALSE(f.lifted()) << "10 s of sliding on the roof";
    f.body->setVelocity(glm::vec3(0.0f));
    f.r.frames(145);
    EXPECT_FALSE(f.lifted()) << "2.9 s after it stopped";
    f.r.frames(10);
    EXPECT_TRUE(f.lifted());
}

TEST(Righting, AtOnceInTheFirstFrameWhenTheGameHasRunLongerThanTheWait) {
    Flipped f;
    // These frames must come before make(). The new car then finds about 5 s on the clock against
    // a last good time of 0, which is already more than the 3 s wait.
    f.r.frames(250);  // 5 s of the game before the car exists
    f.make({0, 0, 180});
    f.r.frames(1);
    EXPECT_TRUE(f.lifted()) << "the last good time starts at 0";
}

// Calls the static function directly, with no car or frames. An unchanged nose, a level right axis
// and an up axis above the horizon together leave only one possible rotation.
TEST(Righting, JumpTakesOutTheRollAndKeepsHeadingAndPitch) {
    struct Case {
        const char* why;
        glm::vec3 euler;
    } cases[] = {
        {"rolled onto its side, nose up a little", {-20, 70, 90}},
        {"on its roof, nose down", {25, 200, 180}},
        {"rolled 120 degrees", {10, 315, 120}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const glm::quat q = eulerToQuat(k.euler);
        const glm::quat up = PosManipulation::uprightKeepingPitch(q);
        const glm::vec3 f0 = q * glm::vec3(0, 0, 1), f1 = up * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(f1 - f0), 0.0f, 1e-4f) << "the nose points where it did";
        EXPECT_NEAR((up * glm::vec3(1, 0, 0)).y, 0.0f, 1e-4f) << "no roll";
        EXPECT_GT((up * glm::vec3(0, 1, 0)).y, 0.0f) << "upright";
    }
    // Nose straight down (say after a fall off a ramp): the roof gives the heading.
    const glm::quat down = eulerToQuat({90, 40, 0});
    // With the nose straight down the forward axis has no horizontal part. The up axis then lies
    // flat and points along the 40 degree yaw, so the heading is taken from it and the result is
    // level.
    const glm::quat up = PosManipulation::uprightKeepingPitch(down);
    EXPECT_GT((up * glm::vec3(0, 1, 0)).y, 0.999f);
    EXPECT_NEAR(glm::length(heading(up) - heading(eulerToQuat({0, 40, 0}))), 0.0f, 1e-3f);
}

TEST(Righting, ThePKeyResetsUprightThreeMetresUpWithTheHeadingKept) {
    Flipped f;
    // The speed is about 5.4 m/s, well above the slow threshold, so the automatic righting stays
    // out of the way and the lift can only come from the key.
    f.make({30, 70, 135}, {2, 0, 5});
    f.r.frames(1);
    Input::tapKey("P");
    f.r.frames(1);
    EXPECT_NEAR(f.car->transform().position().y, 3.0f, 1e-4f);
    const glm::quat q = f.car->transform().rotation();
    // The up axis must match the world's in full, so the 30 degree pitch goes along with the roll.
    // The automatic righting keeps the pitch.
    EXPECT_NEAR(glm::length(q * glm::vec3(0, 1, 0) - glm::vec3(0, 1, 0)), 0.0f, 1e-4f) << "level";
    EXPECT_NEAR(glm::length(heading(q) - heading(eulerToQuat({30, 70, 135}))), 0.0f, 1e-4f) << "heading kept";
    EXPECT_EQ(f.body->velocity(), glm::vec3(2, 0, 5)) << "velocities untouched";
    // A frame without a new tap. The height must stay at 3 m, so the reset does not repeat.
    f.r.frames(1);
    EXPECT_NEAR(f.car->transform().position().y, 3.0f, 1e-4f) << "once per press";
}

// The result is a sign along the car's right axis: 1 when the wall's tag and the recorded
// direction have the same side, -1 when they differ, and 0 when either is absent.
TEST(WallBounce, TheTableOfWallsAndDirections) {
    struct Case {
        const char* why;
        bool wallLeft, wallRight, left, right;
        int side;
    } cases[] = {
        {"left direction, \"Left\" wall: along the car's right", true, false, true, false, 1},
        {"left direction, \"Right\" wall: along its left", false, true, true, false, -1},
        {"right direction, \"Left\" wall: along its left", true, false, false, true, -1},
        {"right direction, \"Right\" wall: along its right", false, true, false, true, 1},
        {"no direction recorded: nothing", true, false, false, false, 0},
        {"no direction recorded, the other wall: nothing", false, true, false, false, 0},
        {"any other tag: nothing", false, false, true, false, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(PosManipulation::bounceSide(k.wallLeft, k.wallRight, k.left, k.right), k.side) << k.why;
}

// A 1,000 kg box driven square into a wall at 10 m/s, with the bounce set to a 7 m/s sideways throw.
struct WallRun {
    WorldRig r{true, "Stunt"};
    Object* car = nullptr;
    RigidBody* body = nullptr;

    // The wall's near face is at z = 11.5 and the car's nose starts at z = 2, so the gap of 9.5 m
    // takes about 0.95 s at 10 m/s, or some 48 frames. run() allows 100.
    explicit WallRun(const char* wallTag) {
        r.build(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]})");
        r.build(std::string(R"({"name": "Wall", "tag": ")") + wallTag +
                R"(", "position": [0, 1.5, 12], "components": [{"type": "BoxCollider", "size": [30, 3, 1]}]})");
        // The box has no friction, so rubbing on the ground does not use up the forward speed or
        // the sideways throw before they are measured.
        car = r.build(R"({"name": "Car", "tag": "Player", "position": [0, 0.6, 0], "components": [
            {"type": "RigidBody", "mass": 1000}, {"type": "BoxCollider", "size": [2, 1, 4], "friction": 0},
            {"type": "PosManipulation", "crashClip": "crash", "PlayerForce": 1.75e7}]})");
        body = car->getComponent<RigidBody>();
        r.frames(5);
        body->setVelocity({0, 0, 10});
    }
    // Runs into the wall; the height reached and the sideways speed a step after the first bounce (later touches
    // of the wall while it falls back bounce it again).
    void run(float& top, float& sideways) {
        top = 0;
        sideways = 0;
        float lastY = body->position().y;
        // after stays -1 until the bounce and then counts frames. The bounce frame sets it to 0
        // and raises it to 1, the next frame makes it 2, records the sideways speed and ends the
        // loop. Without a bounce all 100 frames run and sideways stays 0.
        for (int i = 0, after = -1; i < 100 && after < 2; ++i) {
            r.frames(1);
            const float y = body->position().y;
            top = std::max(top, y);
            // The bounce lifts the car 3 m within one frame. A rise of over 2 m in 0.02 s would
            // otherwise need more than 100 m/s, so ordinary motion cannot be mistaken for it.
            if (after < 0 && y - lastY > 2.0f) after = 0;
            if (after >= 0 && ++after == 2) sideways = body->velocity().x;
            lastY = y;
        }
    }
};

TEST(WallBounce, ALeftWallAfterALeftDirectionThrowsTheCarRightAndUp) {
    WallRun w("Left");
    // The direction is static state shared by all cars. No direction volume exists in this scene,
    // so the test sets it by hand before the run.
    ParticleEffects::leftDirection = true;
    float top = 0, sideways = 0;
    w.run(top, sideways);
    EXPECT_GT(top, 3.0f) << "lifted 3 m";
    EXPECT_NEAR(sideways, 7.0f, 1.0f) << "thrown along its right axis (+X) a few metres, not out of the world";
    EXPECT_EQ(w.r.errors(), 0u) << w.r.problems();
}

// Each pair leaves out one of the two things a bounce needs: first the direction, with a tagged
// wall, then the tag, with a direction set.
TEST(WallBounce, NothingWithoutADirectionOrOffAnUntaggedWall) {
    for (const auto& [tag, left] : {std::pair{"Left", false}, std::pair{"Untagged", true}}) {
        SCOPED_TRACE(tag);
        WallRun w(tag);
        ParticleEffects::leftDirection = left;
        float top = 0, sideways = 0;
        w.run(top, sideways);
        // The car starts at 0.6 m and a bounce would take it above 3 m, so 1.5 m leaves room for a
        // bump against the wall but not for a throw.
        EXPECT_LT(top, 1.5f);
        EXPECT_LT(std::abs(sideways), 1.0f);
    }
}

}  // namespace
}  // namespace sk::test
