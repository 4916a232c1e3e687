// CameraController: the rig lets go of the car before the first frame, trails it, looks along the travel (or the
// nose), and shakes the camera while the flag is up.
#include <cmath>

#include "CameraFixture.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"

namespace sk::test {
namespace {

using ChaseCameraTest = CameraFixture;

// Degrees between the rig's forward axis and a direction.
float offAxis(const Object* rig, glm::vec3 direction) { return angleBetween(rig->transform().forward(), direction); }

TEST_F(ChaseCameraTest, DetachesBeforeTheFirstFrameKeepingItsPose) {
    Object* car = spawnCar({3, 1, 4}, 30.0f);
    Object* rig = rigOf(car);
    ASSERT_TRUE(rig);
    Object* cam = rig->find("Main Camera");
    const glm::vec3 worldPos = rig->transform().position();
    const glm::quat worldRot = rig->transform().rotation();
    CameraController& cc = chase(rig);
    EXPECT_EQ(cc.car().get(), car) << "the rig's parent at creation is the car";
    EXPECT_EQ(cc.carCam().get(), cam) << "the camera tagged MainCamera below the rig";
    EXPECT_EQ(cc.carPhysics().get(), car->getComponent<RigidBody>());
    EXPECT_EQ(cc.rootNode().get(), rig);

    chase(rig).lerptime = 0.0f;  // hold the rig still so the pose can be compared
    chase(rig).cameraRotationSpeed = 0.0f;
    frames(1);
    EXPECT_EQ(rig->parent(), nullptr);
    EXPECT_LT(glm::length(rig->transform().position() - worldPos), 1e-5f);
    EXPECT_LT(angleBetween(rig->transform().rotation(), worldRot), 0.01f);
    EXPECT_EQ(cc.originalpos(), glm::vec3(0, 1, -2)) << "the camera's local position in the rig";
}

// One physics step of the follow: the gap to the car shrinks by lerptime x dt (at most all of it).
TEST_F(ChaseCameraTest, FollowClosesTheGapByLerptimeTimesTheStep) {
    const struct {
        float lerptime;
        float gapLeft;
        const char* why;
    } rows[] = {
        {0.0f, 1.0f, "lerptime 0: the rig never moves from where it was detached"},
        {4.0f, 0.92f, "4/s x 0.02 s = 0.08 of the gap per step"},
        {100.0f, 0.0f, "100/s x 0.02 s = 2, clamped to 1: lands on the car"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        Object* car = spawnCar();
        Object* rig = rigOf(car);
        chase(rig).lerptime = r.lerptime;
        frames(1);  // detaches (and takes the first step from where it was)
        car->getComponent<RigidBody>()->teleport({0, 1, 50}, glm::quat(1, 0, 0, 0));
        const glm::vec3 gap = car->transform().position() - rig->transform().position();
        frames(1);
        const glm::vec3 left = car->transform().position() - rig->transform().position();
        EXPECT_NEAR(glm::length(left), glm::length(gap) * r.gapLeft, 1e-3f);
        if (r.lerptime == 0.0f) {
            // Still where it was detached, however long the car drives away.
            const glm::vec3 held = rig->transform().position();
            car->getComponent<RigidBody>()->setVelocity({0, 0, 20});
            frames(50);
            EXPECT_EQ(rig->transform().position(), held);
        }
        Object::destroy(car);
        Object::destroy(rig);
        frames(1);
    }
}

TEST_F(ChaseCameraTest, LooksAlongTheNoseWhenSlowAndAlongTheVelocityFromSixMetresPerSecond) {
    const struct {
        float yaw;           // the car's heading, degrees
        glm::vec3 velocity;  // m/s
        glm::vec3 expected;  // where the rig ends up looking
        const char* why;
    } rows[] = {
        {90, {0, 0, 0}, {1, 0, 0}, "standing still: along the nose"},
        {90, {0, 0, 5.9f}, {1, 0, 0}, "5.9 m/s is below the 6 m/s threshold: still the nose"},
        {0, {6, 0, 0}, {1, 0, 0}, "exactly 6 m/s: along the velocity, not the nose"},
        {0, {0, 0, -10}, {0, 0, -1}, "reversing fast: the rig turns to look backwards"},
        {0, {0, -8, 8}, glm::normalize(glm::vec3(0, -1, 1)), "the look follows the velocity downhill too"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        Object* car = spawnCar({0, 1, 0}, r.yaw);
        Object* rig = rigOf(car);
        chase(rig).lerptime = 0.0f;
        car->getComponent<RigidBody>()->setVelocity(r.velocity);
        // 5/s x 0.02 s turns 10 % of the remaining angle per step: after 200 steps nothing is left.
        frames(200);
        EXPECT_LT(offAxis(rig, r.expected), 0.5f);
        EXPECT_LT(angleBetween(chase(rig).look(), rig->transform().rotation()), 1e-3f) << "look keeps the rig's rotation";
        Object::destroy(car);
        Object::destroy(rig);
        frames(1);
    }
}

TEST_F(ChaseCameraTest, TurnsByCameraRotationSpeedTimesTheStep) {
    Object* car = spawnCar();
    Object* rig = rigOf(car);
    chase(rig).lerptime = 0.0f;
    frames(1);
    ASSERT_LT(offAxis(rig, {0, 0, 1}), 1e-3f);
    car->getComponent<RigidBody>()->teleport(car->transform().position(), eulerToQuat({0, 90, 0}));
    frames(1);
    // Spherical interpolation by 5 x 0.02 = 0.1: 90 degrees become 81.
    EXPECT_NEAR(offAxis(rig, {1, 0, 0}), 81.0f, 0.01f);
}

TEST_F(ChaseCameraTest, ShakeAddsUpStepAfterStepAndEasesBackWhenCleared) {
    Object* car = spawnCar();
    Object* rig = rigOf(car);
    Object* cam = rig->find("Main Camera");
    frames(1);
    const glm::vec3 rest = chase(rig).originalpos();
    ASSERT_EQ(cam->transform().localPosition(), rest);

    // The shake draws from the engine's generator: a twin with the same seed predicts every offset.
    engine.random().setSeed(1234);
    Random twin(1234);
    glm::vec3 expected = rest;
    CameraController::Shake = true;
    for (int i = 0; i < 50; ++i) {  // one second of 0.02 s steps
        const glm::vec3 before = cam->transform().localPosition();
        frames(1);
        expected += twin.insideUnitSphere() * 0.02f * 0.5f;
        const glm::vec3 now = cam->transform().localPosition();
        EXPECT_LE(glm::length(now - before), 0.01f + 1e-6f) << "each offset is at most 0.02 s x 0.5";
        ASSERT_LT(glm::length(now - expected), 1e-5f) << "the offsets pile up; nothing resets them between steps";
    }
    EXPECT_GT(glm::length(cam->transform().localPosition() - rest), 0.0f);

    CameraController::Shake = false;
    for (int i = 0; i < 10; ++i) {
        const float before = glm::length(cam->transform().localPosition() - rest);
        frames(1);
        const float after = glm::length(cam->transform().localPosition() - rest);
        // min(1, 0.02 x 5) = 0.1 of the remaining way per step.
        EXPECT_NEAR(after, before * 0.9f, 1e-5f);
    }

    // A return rate above 1/step lands on the rest position at once.
    CameraController::Shake = true;
    frames(5);
    CameraController::Shake = false;
    chase(rig).cameraRotationSpeed = 60.0f;
    frames(1);
    EXPECT_LT(glm::length(cam->transform().localPosition() - rest), 1e-6f);
}

// A crash throws the camera further in its first step than a skid's shake can in five, and the throw is gone in
// half a second; the strongest of two crashes at once counts.
TEST_F(ChaseCameraTest, ACrashJoltOutweighsTheSkidShakeAndDiesAway) {
    Object* car = spawnCar();
    Object* rig = rigOf(car);
    Object* cam = rig->find("Main Camera");
    chase(rig).lerptime = 0.0f;
    frames(1);
    const glm::vec3 rest = chase(rig).originalpos();
    CameraController::Jolt(0.2f);
    CameraController::Jolt(0.1f);
    EXPECT_FLOAT_EQ(CameraController::crashJolt, 0.2f);
    float first = 0.0f;
    for (int i = 0; i < 25; ++i) {
        const glm::vec3 before = cam->transform().localPosition();
        frames(1);
        if (i == 0) first = glm::length(cam->transform().localPosition() - before);
    }
    EXPECT_GT(first, 5 * 0.01f) << "a skid's shake moves the camera 1 cm a step at most";
    EXPECT_LT(CameraController::crashJolt, 0.002f);
    frames(50);
    EXPECT_EQ(CameraController::crashJolt, 0.0f);
    EXPECT_LT(glm::length(cam->transform().localPosition() - rest), 0.01f) << "back at rest";
}

TEST_F(ChaseCameraTest, NoPhysicsStepNoFollowWhilePaused) {
    Object* car = spawnCar();
    Object* rig = rigOf(car);
    frames(1);
    car->getComponent<RigidBody>()->teleport({0, 1, 30}, glm::quat(1, 0, 0, 0));
    const glm::vec3 held = rig->transform().position();
    Time::setTimeScale(0.0f);
    frames(20);
    EXPECT_EQ(rig->transform().position(), held);
    Time::setTimeScale(1.0f);
    frames(1);
    EXPECT_NE(rig->transform().position(), held);
}

// Pace on screen: the rig's cameras widen by speedFov at fullFovSpeed, eased by frame time, and narrow again when
// the car stops; a camera outside the rig (the bonnet view) keeps its own.
TEST_F(ChaseCameraTest, TheRigsViewWidensWithSpeedAndEasesBack) {
    Object* car = spawnCar();
    Object* rig = rigOf(car);
    Camera* chaseCam = rig->find("Main Camera")->getComponent<Camera>();
    Object* hood = engine.createObject("Hood Camera", car);
    Camera* hoodCam = hood->addComponent<Camera>();
    hood->setActive(false);
    const float base = chaseCam->fieldOfView, hoodBase = hoodCam->fieldOfView;
    CameraController& cc = chase(rig);
    cc.lerptime = 20.0f;
    frames(1);

    const struct {
        float speed;  // m/s
        float widening;
        const char* why;
    } rows[] = {
        {45.0f, 6.0f, "at fullFovSpeed: all of speedFov"},
        {22.5f, 3.0f, "half the speed: half the widening"},
        {90.0f, 6.0f, "faster still: no wider"},
        {0.0f, 0.0f, "stopped: back to the camera's own view"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        car->getComponent<RigidBody>()->setVelocity({0, 0, r.speed});
        frames(1);
        const float first = cc.fovWidening();
        frames(250);  // 5 s at 2.5/s: the ease has closed in
        EXPECT_NEAR(cc.fovWidening(), r.widening, 0.01f);
        EXPECT_NEAR(chaseCam->fieldOfView, base + r.widening, 0.01f);
        EXPECT_NE(first, cc.fovWidening()) << "eased, not jumped";
    }
    hood->setActive(true);
    frames(1);
    EXPECT_EQ(hoodCam->fieldOfView, hoodBase);
}

}  // namespace
}  // namespace sk::test
