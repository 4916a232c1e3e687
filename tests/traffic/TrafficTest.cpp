// Traffic cars, boats, their paint and the path overlay, each on a small headless fixture.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "tests/effects/EffectsFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/Prefab.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "game/traffic/AIController.h"
#include "game/traffic/BoatAI.h"
#include "game/traffic/GizmoPAth.h"
#include "game/traffic/RandomColor.h"

namespace sk::test {
namespace {

constexpr double kStep = 0.02;  // one physics step per frame

// A path object with one child node per point.
Object* makePath(Rig& rig, const std::string& name, const std::vector<glm::vec3>& points) {
    // Nodes are created in the order of points, and the tests count on child i being points[i]
    // when they index waypoints.
    Object* path = rig.engine.createObject(name);
    for (std::size_t i = 0; i < points.size(); ++i)
        rig.engine.createObject("W" + std::to_string(i), path)->transform().setPosition(points[i]);
    return path;
}

// Takes the direct children only, in child order, and wraps each in a Ref as AIController and
// BoatAI hold their waypoints.
std::vector<Ref<Object>> nodesOf(Object* path) {
    std::vector<Ref<Object>> out;
    for (Object* c : path->children()) out.emplace_back(c);
    return out;
}

// A traffic car floating in the air (no gravity, no ground): what the wheels and body are told is all there is.
struct FloatingCar {
    Object* car = nullptr;
    AIController* ai = nullptr;
    RigidBody* body = nullptr;
    std::vector<PhysicsWheel*> wheels;

    // An empty points list leaves wayPoints unset, and start is stored without a range check, so
    // the error paths of the controller can be reached from here. All fields are filled in after
    // addComponent but before the first frame, which is when the controller works out values such
    // as lastWayPoints.
    FloatingCar(Rig& rig, std::vector<glm::vec3> points, std::int32_t start = 0) {
        car = rig.engine.createObject("Traffic Car");
        body = car->addComponent<RigidBody>();
        body->mass = 1000;
        body->useGravity = false;
        body->interpolate = false;
        body->sleepThreshold = 0;
        rig.engine.createObject("Body", car)->addComponent<BoxCollider>()->size = {1.7f, 0.8f, 4.0f};
        ai = car->addComponent<AIController>();
        // The order matters to the tests: wheels 0 and 1 are the front pair at z 1.2, wheels 2 and
        // 3 the rear pair at z -1.2.
        const glm::vec3 at[] = {{-0.8f, 0.4f, 1.2f}, {0.8f, 0.4f, 1.2f}, {-0.8f, 0.4f, -1.2f}, {0.8f, 0.4f, -1.2f}};
        for (const glm::vec3& p : at) {
            Object* w = rig.engine.createObject("Wheel", car);
            w->transform().setLocalPosition(p);
            wheels.push_back(w->addComponent<PhysicsWheel>());
            // The physics wheel and its model are appended in the same pass, so index i means the
            // same corner in both lists. The model tests compare them by index.
            ai->physicsWheels.emplace_back(wheels.back());
            Object* mesh = rig.engine.createObject("Wheel Mesh", car);
            ai->wheels.emplace_back(mesh);
        }
        if (!points.empty()) ai->wayPoints = nodesOf(makePath(rig, "Path", points));
        ai->CurrentwaypointIndex = start;
    }
};

// The rule is 45 * x / length, with the point given in the car's own frame, x to the right and z
// ahead. {3, 0, 4} has length 5, so 45 * 3 / 5 = 27. {3, 4, 0} also gives 27 because y is part of
// the length; measured flat it would be 45.
TEST(AIControllerSteer, SineOfTheBearingTimesTheSteerAngle) {
    // No object, engine or path stands behind this controller, so steerFor may use nothing but its
    // argument and the default field values.
    AIController ai;
    struct Case { glm::vec3 p; float steer; const char* why; };
    const Case cases[] = {
        {{0, 0, 10}, 0.0f, "straight ahead"},
        {{0, 0, -10}, 0.0f, "straight behind: p.x is 0, only the body turn brings the car round"},
        {{10, 0, 0}, 45.0f, "straight to the right: the full steer angle"},
        {{-10, 0, 0}, -45.0f, "to the left"},
        {{3, 0, 4}, 27.0f, "3-4-5: sine 0.6"},
        {{3, 4, 0}, 27.0f, "height counts in the length, as the rule says"},
        {{0, 0, 0}, 0.0f, "on the car itself: no bearing, no steering (and no NaN)"},
    };
    for (const Case& c : cases) EXPECT_NEAR(ai.steerFor(c.p), c.steer, 1e-4f) << c.why;
}

TEST(AIController, DrivesTheLoopAndComesBackToTheStart) {
    Rig rig(true);
    // Three points in a row ahead of the car, arrival radius 1: each is reached in turn, then index 0 again.
    FloatingCar c(rig, {{0, 0, 3}, {0, 0, 6}, {0, 0, 9}});
    c.ai->maxDistance = 1.0f;
    rig.frames(1, kStep);
    // This is the last valid index, not the count: three nodes give 2.
    EXPECT_EQ(c.ai->lastWayPoints, 2);
    EXPECT_EQ(c.ai->targetWaypoints.get(), c.ai->wayPoints[0].get());
    std::vector<int> seen;
    // At 3 m/s a step covers 0.06 m, and the last arrival comes near z = 8, after some 134 steps.
    // The 400 steps are only a bound that keeps a car which never arrives from looping for ever.
    for (int i = 0; i < 400 && seen.size() < 3; ++i) {
        // The wheels have no ground to push against, so the speed is imposed afresh each step.
        // Clearing the spin keeps the car on the straight line through the points.
        c.body->setVelocity(c.car->transform().forward() * 3.0f);
        c.body->setAngularVelocity(glm::vec3(0.0f));
        int before = c.ai->CurrentwaypointIndex;
        rig.frames(1, kStep);
        // Only changes of the index are recorded, so the number of steps spent on each leg does
        // not affect the result.
        if (c.ai->CurrentwaypointIndex != before) seen.push_back(c.ai->CurrentwaypointIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0})) << "after the last waypoint the loop closes";
    EXPECT_FALSE(rig.loggedError());
}

// With a single node the next index must wrap to 0 at once. The arrival condition holds from the
// first frame on, so an advance without the wrap would soon index past the end of the list.
TEST(AIController, OneWaypointKeepsIndexZero) {
    Rig rig(true);
    FloatingCar c(rig, {{0, 0, 0.5f}});
    c.ai->maxDistance = 2.0f;  // the car sits inside the arrival radius from the start
    for (int i = 0; i < 100; ++i) {
        rig.frames(1, kStep);
        // ASSERT ends the test at the first wrong index instead of repeating the failure for the
        // remaining frames.
        ASSERT_EQ(c.ai->CurrentwaypointIndex, 0);
    }
    EXPECT_EQ(c.ai->lastWayPoints, 0);
}

TEST(AIController, WaypointBehindTurnsOnlyTheBody) {
    // Without the body turn the waypoint stays exactly behind: p.x is 0, no steering, and the car never comes
    // round on its wheels alone.
    Rig rig(true);
    FloatingCar still(rig, {{0, 0, -20}});
    // Zero switches off the body turn alone; the steering rule stays active and still yields 0, as
    // the sine of a half turn is 0.
    still.ai->rotationSpeed = 0.0f;
    rig.frames(30, kStep);
    EXPECT_FLOAT_EQ(still.wheels[0]->steerAngle, 0.0f);
    EXPECT_FLOAT_EQ(still.wheels[1]->steerAngle, 0.0f);
    EXPECT_NEAR(angleBetween(still.car->transform().forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-3f);

    // With it, the body starts to come round by itself (the steering follows only once the waypoint is off-axis).
    Rig rig2(true);
    FloatingCar turning(rig2, {{0, 0, -20}});
    rig2.frames(1, kStep);
    // The bound is the steering that a bearing 4 degrees off the axis would give, 45 * sin(4) or
    // about 3.1 degrees. After one frame the front wheels must still be almost straight.
    EXPECT_LT(std::abs(turning.wheels[0]->steerAngle), 45.0f * std::sin(4.0f * kDegToRad)) << "a twentieth of a half turn";
    rig2.frames(50, kStep);
    EXPECT_GT(angleBetween(turning.car->transform().forward(), glm::vec3(0, 0, 1)), 5.0f);
    // An exact half turn has no unique axis, which makes it the case where a quaternion turn is
    // most likely to divide by zero.
    EXPECT_FALSE(std::isnan(turning.car->transform().rotation().w));
}

// The first node coincides with the car's origin, so the direction to it has zero length and
// cannot be normalised. The second node lies straight ahead, so the expected heading is +Z
// whichever of the two is the target.
TEST(AIController, WaypointOnTheCarGivesNoNaN) {
    Rig rig(true);
    FloatingCar c(rig, {{0, 0, 0}, {0, 0, 30}});
    c.ai->maxDistance = 0.0f;  // stays on waypoint 0 for at least a step
    rig.frames(3, kStep);
    glm::quat q = c.car->transform().rotation();
    EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
    EXPECT_NEAR(angleBetween(c.car->transform().forward(), glm::vec3(0, 0, 1)), 0.0f, 0.5f) << "the heading is kept";
    EXPECT_FALSE(std::isnan(c.wheels[0]->steerAngle));
}

// Pins the one-step lag between measuring the speed and acting on it. The five steps give a torque
// of 150, 150 (speed 100 measured), 0, 0 (speed 90 measured) and 150. If the controller measured
// before it chose the torque, the second and fourth values would flip.
TEST(AIController, TorqueLostAtTheCapRegainedBelow) {
    Rig rig(true);
    FloatingCar c(rig, {{0, 0, 500}});
    c.ai->MoveSpeed = 150.0f;
    rig.frames(1, kStep);
    ASSERT_FLOAT_EQ(c.wheels[2]->motorTorque, 150.0f);

    // 10 m/s is currentSpeed 100, the cap: the step that measures it still drives (it used the old speed) ...
    c.body->setVelocity({0, 0, 10.0f});
    rig.frames(1, kStep);
    EXPECT_FLOAT_EQ(c.wheels[2]->motorTorque, 150.0f);
    // currentSpeed is ten times the speed in metres per second, so 10 m/s reads as 100.
    EXPECT_NEAR(c.ai->currentSpeed, 100.0f, 0.5f);
    // ... and the next one coasts, on every wheel.
    c.body->setVelocity({0, 0, 10.0f});
    rig.frames(1, kStep);
    for (PhysicsWheel* w : c.wheels) EXPECT_FLOAT_EQ(w->motorTorque, 0.0f);
    // Slower than the cap again: one more coasting step (the old measure), then torque.
    c.body->setVelocity({0, 0, 9.0f});
    rig.frames(1, kStep);
    EXPECT_FLOAT_EQ(c.wheels[0]->motorTorque, 0.0f);
    rig.frames(1, kStep);
    for (PhysicsWheel* w : c.wheels) EXPECT_FLOAT_EQ(w->motorTorque, 150.0f);
}

// The limit lies somewhere between 31 and 59 degrees off the backward axis: atan(3/5) is 31 and
// still gets drag, atan(5/3) is 59 and does not. One car runs through all the cases, so the drag
// has to be cleared again as well as set.
TEST(AIController, DragHoldsBackOnlyRollingBackwards) {
    Rig rig(true);
    FloatingCar c(rig, {{0, 0, 500}});
    struct Case { glm::vec3 v; float drag; const char* why; };
    const Case cases[] = {
        {{0, 0, 0}, 0.8f, "standing still"},
        {{0, 0, 5}, 0.0f, "rolling forward"},
        {{0, 0, -5}, 0.8f, "rolling straight back"},
        {{3, 0, -5}, 0.8f, "back and a little aside: 31 degrees off the backward axis"},
        {{5, 0, -3}, 0.0f, "mostly sideways: 59 degrees off it"},
    };
    for (const Case& k : cases) {
        c.body->setVelocity(k.v);
        // The velocities are written in world axes. Resetting the rotation makes these the car's
        // axes too, whatever turn the previous step added.
        c.car->transform().setRotation(glm::quat(1, 0, 0, 0));
        rig.frames(1, kStep);
        EXPECT_FLOAT_EQ(c.body->drag, k.drag) << k.why;
    }
}

TEST(AIController, EmptyPathIsOneErrorAndNoCrash) {
    Rig rig(true);
    FloatingCar c(rig, {});
    // Sixty frames show that the error is reported once and not on every step.
    rig.frames(60, kStep);
    std::size_t errors = 0;
    // Every error since the rig started is counted, whatever its source, so an unrelated one fails
    // this test as well.
    for (const LogLine& l : Log::since(rig.logStart))
        if (l.level == LogLevel::Error) ++errors;
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(Log::contains("no waypoints", rig.logStart, LogLevel::Error));
    for (PhysicsWheel* w : c.wheels) EXPECT_FLOAT_EQ(w->motorTorque, 0.0f);
}

// Index 5 is past the end of a two-node path. The controller must report it and carry on from 0
// rather than read beyond the list.
TEST(AIController, StartOutsideThePathStartsAtZero) {
    Rig rig(true);
    FloatingCar c(rig, {{0, 0, 10}, {0, 0, 20}}, 5);
    rig.frames(2, kStep);
    EXPECT_EQ(c.ai->CurrentwaypointIndex, 0);
    EXPECT_TRUE(Log::contains("starts at waypoint 5", rig.logStart, LogLevel::Error));
}

// The waypoint lies 45 degrees to the right, so the front wheels are steered while the models are
// compared with them.
TEST(AIController, WheelModelsFollowThePhysicsWheels) {
    Rig rig(true);
    FloatingCar c(rig, {{10, 0, 10}});
    rig.frames(5, kStep);
    for (std::size_t i = 0; i < 4; ++i) {
        glm::vec3 p;
        glm::quat q;
        c.wheels[i]->getWorldPose(p, q);
        EXPECT_LT(glm::length(c.ai->wheels[i]->transform().position() - p), 1e-4f) << i;
    }
}

// Placing the wheel models is skipped while no camera can see the car. The risk in that is a frame
// with stale models when the car comes back into view, which the last part rules out.
TEST(AIController, WheelModelsOfACarComingIntoViewAreInPlaceInItsFirstFrame) {
    Rig rig(true);
    FloatingCar c(rig, {{0, 0, 500}});
    Object* eye = rig.engine.createObject("Eye");
    eye->addComponent<Camera>();
    auto placedRight = [&] {
        for (std::size_t i = 0; i < 4; ++i) {
            glm::vec3 p;
            glm::quat q;
            c.wheels[i]->getWorldPose(p, q);
            if (glm::length(c.ai->wheels[i]->transform().position() - p) > 1e-4f) return false;
            // A quaternion and its negative stand for the same rotation, so the dot product may be
            // 1 or -1 and only its size is compared.
            if (std::abs(std::abs(glm::dot(c.ai->wheels[i]->transform().rotation(), q)) - 1.0f) > 1e-4f) return false;
        }
        return true;
    };
    struct Case { glm::vec3 eye; float heading; bool seen; const char* why; };
    const Case cases[] = {
        {{0, 2, -20}, 0.0f, true, "behind the car, looking along it"},
        {{30, 2, 0}, -90.0f, true, "from the side, looking at it"},
        {{0, 2, -20}, 180.0f, false, "looking the other way"},
        {{0, 2, 2000}, 180.0f, false, "looking at it from past the far plane"},
        {{60, 2, 0}, 0.0f, false, "far off to the side, looking past it"},
    };
    for (const Case& k : cases) {
        eye->transform().setPositionAndRotation(k.eye, angleAxis(k.heading, {0, 1, 0}));
        // mayBeSeen is asked with no frame run in between, so it has to work from the camera's
        // present transform and not from a cached result.
        EXPECT_EQ(c.ai->mayBeSeen(), k.seen) << k.why;
    }
    // Out of view the models wait; the frame the car shows, they are where the wheels are.
    eye->transform().setPositionAndRotation({0, 2, -20}, angleAxis(180.0f, {0, 1, 0}));
    rig.frames(20, kStep);
    // The models were created at the car's origin, away from the wheel corners, so they count as
    // misplaced until the controller moves them. Without this check the last one could pass on
    // models that had been right all along.
    ASSERT_FALSE(placedRight()) << "the models were never placed";
    eye->transform().setRotation(angleAxis(0.0f, {0, 1, 0}));
    rig.frames(1, kStep);
    EXPECT_TRUE(placedRight());
}

// A traffic car on a flat road heading down +Z, with a 1,000 kg box standing in its lane 25 m ahead.
TEST(AIController, WaitsForACarAheadButPushesScenery) {
    struct Case { const char* obstacle; bool isCar; const char* why; };
    const Case cases[] = {
        {"Player", true, "the player's car parked in the lane"},
        {"Traffic", true, "a traffic car standing in the lane"},
        {"Crate", false, "scenery knocked into the road is pushed aside, as before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Rig rig(true);
        Object* road = rig.engine.createObject("Road");
        // The road is 1 m thick and centred at -0.5, which puts its surface at y = 0. The block,
        // 1.4 m high and centred at 0.7, then rests exactly on it.
        road->transform().setPosition({0, -0.5f, 0});
        road->addComponent<BoxCollider>()->size = {40, 1, 400};
        Object* block = rig.engine.createObject(c.obstacle);
        block->transform().setPosition({0, 0.7f, 25});
        block->addComponent<RigidBody>()->mass = 1000;
        block->addComponent<BoxCollider>()->size = {1.8f, 1.4f, 4.0f};
        // The player's car is marked by its tag and the traffic car by its AIController. The crate
        // has neither and must not be waited for.
        if (std::string(c.obstacle) == "Player") block->setTag("Player");
        if (std::string(c.obstacle) == "Traffic") {
            auto* standing = block->addComponent<AIController>();
            // No torque keeps this car standing. It still gets a path, since an empty one is an
            // error.
            standing->MoveSpeed = 0.0f;
            standing->wayPoints = nodesOf(makePath(rig, "Ahead", {{0, 0, 400}}));
        }
        auto prefab = Assets::get<Prefab>("traffic_car");
        ASSERT_TRUE(prefab);
        Object* car = instantiate(*prefab, {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        auto* ai = car->getComponent<AIController>();
        ai->wayPoints = nodesOf(makePath(rig, "Path", {{0, 0, 300}, {0, 0, 350}}));
        // Twelve simulated seconds leave time to cover the 25 m and come to rest. The first
        // waypoint, at 300 m, is far enough away not to be reached.
        rig.frames(60 * 12, 1.0 / 60.0);
        const float moved = glm::length(block->transform().position() - glm::vec3(0, 0.7f, 25));
        EXPECT_EQ(ai->waiting(), c.isCar);
        if (c.isCar) {
            EXPECT_LT(moved, 0.05f) << "not shoved";
            EXPECT_LT(glm::length(ai->body()->velocity()), 0.2f) << "standing";
            // Both vehicles are taken as 4 m long, so 2 m comes off each centre. With the block at
            // 25 the gap is 21 - z, and the limits of 0.5 and 6 allow the car's centre to stop
            // between z = 15 and z = 20.5.
            const float gap = block->transform().position().z - 2.0f - (car->transform().position().z + 2.0f);
            EXPECT_GT(gap, 0.5f) << "short of it";
            EXPECT_LT(gap, 6.0f) << "but close up";
        } else {
            EXPECT_GT(moved, 1.0f) << "pushed along";
        }
    }
}

// --- boats ----------------------------------------------------------------------------------------------------

struct Boat {
    Object* boat = nullptr;
    BoatAI* ai = nullptr;
    // In BoatAI speed governs the turning, while maxDistanceDelta is the travel in metres per
    // second. The arguments follow those fields: speed, delta, then the arrival radius.
    Boat(Rig& rig, std::vector<glm::vec3> points, float speed, float delta, float arrive) {
        boat = rig.engine.createObject("Boat");
        ai = boat->addComponent<BoatAI>();
        ai->speed = speed;
        ai->maxDistanceDelta = delta;
        ai->maxDistance = arrive;
        if (!points.empty()) ai->wayPoints = nodesOf(makePath(rig, "Boat Path", points));
    }
};

// At 2 m/s the first frame covers 0.5 m. The second could cover 1 m but only 0.5 m is left, so the
// move has to be clamped to the waypoint.
TEST(BoatAI, GlidesAtItsSpeedAndStopsExactlyOnTheWaypoint) {
    Rig rig;
    Boat b(rig, {{0, 0, 1}, {0, 0, -50}}, 1.0f, 2.0f, 0.5f);
    rig.frames(1, 0.25);
    EXPECT_NEAR(b.boat->transform().position().z, 0.5f, 1e-5f) << "2 m/s for a quarter second";
    rig.frames(1, 0.5);
    EXPECT_FLOAT_EQ(b.boat->transform().position().z, 1.0f) << "lands on it rather than overshooting";
    // Two more frames let the arrival be noticed. Only the index is compared after them, because
    // the boat may already be under way to the next point.
    rig.frames(2, 0.25);
    EXPECT_EQ(b.ai->currentIndex, 1);
}

TEST(BoatAI, ZeroSpeedOrZeroTurn) {
    struct Case { float speed, delta; bool moves, turns; const char* why; };
    const Case cases[] = {
        {2.0f, 0.0f, false, true, "maxDistanceDelta 0: turns on the spot, never moves"},
        {0.0f, 3.0f, true, false, "speed 0: moves, never turns"},
    };
    for (const Case& c : cases) {
        Rig rig;
        // The first waypoint is 45 degrees off the boat's initial heading, so a boat that can turn
        // has to, and one second of travel is well short of the 28 m to it.
        Boat b(rig, {{20, 0, 20}, {-20, 0, 20}}, c.speed, c.delta, 1.0f);
        rig.frames(30, 1.0 / 30.0);
        EXPECT_EQ(glm::length(b.boat->transform().position()) > 0.1f, c.moves) << c.why;
        EXPECT_EQ(angleBetween(b.boat->transform().rotation(), glm::quat(1, 0, 0, 0)) > 1.0f, c.turns) << c.why;
    }
}

TEST(BoatAI, OneWaypointKeepsIndexZeroAndTheFirstFrameMaySkipWaypointZero) {
    Rig rig;
    Boat one(rig, {{3, 0, 0}}, 1.0f, 5.0f, 1.0f);
    // distance starts at 1, so with an arrival radius of 1 the first frame already moves on from waypoint 0.
    Boat skip(rig, {{0, 0, 30}, {0, 0, -30}}, 1.0f, 5.0f, 1.0f);
    // Differs from the boat above only in its radius: the starting distance of 1 is not within
    // 0.5, so waypoint 0 is kept in the first frame.
    Boat keep(rig, {{0, 0, 30}, {0, 0, -30}}, 1.0f, 5.0f, 0.5f);
    // Two seconds at up to 5 m/s are ample for the lone boat's 3 m, so most of the run checks that
    // it stays parked with index 0.
    for (int i = 0; i < 120; ++i) {
        rig.frames(1, 1.0 / 60.0);
        ASSERT_EQ(one.ai->currentIndex, 0);
        if (i == 0) {
            EXPECT_EQ(skip.ai->currentIndex, 1);
            EXPECT_EQ(keep.ai->currentIndex, 0);
        }
    }
    EXPECT_LT(glm::length(one.boat->transform().position() - glm::vec3(3, 0, 0)), 1e-4f);
}

// As with the cars, a missing path is reported once and not in each of the 30 frames.
TEST(BoatAI, EmptyPathIsOneError) {
    Rig rig;
    Boat b(rig, {}, 1.0f, 1.0f, 1.0f);
    rig.frames(30);
    std::size_t errors = 0;
    for (const LogLine& l : Log::since(rig.logStart))
        if (l.level == LogLevel::Error) ++errors;
    EXPECT_EQ(errors, 1u);
}

// --- paint ----------------------------------------------------------------------------------------------------

TEST(RandomColor, RepaintsEverySharedMaterialAtEachStart) {
    Rig rig;
    // Both generators are seeded, so the test does not depend on which one the component draws
    // from, and the inequality checks below cannot fail by chance.
    rig.engine.random().setSeed(7);
    Random::global().setSeed(7);
    auto a = std::make_shared<Material>(), b = std::make_shared<Material>();
    a->color = b->color = Color{0.5f, 0.5f, 0.5f, 0.25f};
    // Each call adds a new object that shares the same two materials, then returns copies of their
    // colours. The copies are needed because the next call paints over the same materials.
    auto paint = [&] {
        Object* o = rig.engine.createObject("Traffic");
        o->addComponent<RandomColor>()->aiMat = {a, b};
        rig.frames(1);
        return std::pair{a->color, b->color};
    };
    auto first = paint();
    EXPECT_NE(first.first, (Color{0.5f, 0.5f, 0.5f, 0.25f}));
    EXPECT_NE(first.first, first.second) << "each material draws its own colour";
    // The materials started with an alpha of 0.25, so a value of 1 shows that the paint replaces
    // alpha too.
    EXPECT_FLOAT_EQ(first.first.a, 1.0f);
    EXPECT_FLOAT_EQ(first.second.a, 1.0f);
    auto second = paint();  // the next scene start
    EXPECT_NE(second.first, first.first);
}

// --- path overlay ---------------------------------------------------------------------------------------------

TEST(GizmoPAth, OffByDefaultToggledByTheKeyOnceForAllPaths) {
    Rig rig;
    Object* a = makePath(rig, "Path A", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    Object* b = makePath(rig, "Path B", {{5, 0, 5}});
    auto* ga = a->addComponent<GizmoPAth>();
    auto* gb = b->addComponent<GizmoPAth>();
    rig.frames(2);
    EXPECT_FALSE(ga->overlayObject().get()) << "nothing is drawn until asked";

    // Both components see this press in the same frame. If each flipped the shared flag, the
    // second would undo the first.
    Input::tapKey("G");
    rig.frames(1);
    ASSERT_TRUE(GizmoPAth::show) << "one press, two paths: toggled once, not twice";
    Object* oa = ga->overlayObject().get();
    Object* ob = gb->overlayObject().get();
    ASSERT_TRUE(oa && ob);
    EXPECT_EQ(oa->childCount(), 6u) << "a line and a ball per node";

    // Node 0's line comes from the last node; a lone node's from the world origin.
    auto lineEnds = [](Object* overlay, std::size_t i) {
        Transform& t = overlay->child(2 * i)->transform();
        glm::vec3 half = t.forward() * t.localScale().z * 0.5f;
        return std::pair{t.position() - half, t.position() + half};
    };
    auto [from0, to0] = lineEnds(oa, 0);
    EXPECT_LT(glm::length(from0 - glm::vec3(10, 0, 10)), 1e-3f);
    EXPECT_LT(glm::length(to0 - glm::vec3(0, 0, 0)), 1e-3f);
    auto [fromB, toB] = lineEnds(ob, 0);
    EXPECT_LT(glm::length(fromB), 1e-3f);
    EXPECT_LT(glm::length(toB - glm::vec3(5, 0, 5)), 1e-3f);
    // Scale is a diameter, so a radius of 0.6 shows as 1.2.
    EXPECT_NEAR(oa->child(1)->transform().localScale().x, 1.2f, 1e-5f) << "balls of radius 0.6";

    // An inactive node drops out of the loop.
    a->child(1)->setActive(false);
    rig.frames(1);
    EXPECT_EQ(ga->node.size(), 2u);
    EXPECT_FALSE(oa->child(4)->activeSelf()) << "the spare line and ball are hidden";
    auto [from1, to1] = lineEnds(oa, 1);
    EXPECT_LT(glm::length(from1 - glm::vec3(0, 0, 0)), 1e-3f);
    EXPECT_LT(glm::length(to1 - glm::vec3(10, 0, 10)), 1e-3f);

    // The driver's call turns it off again.
    ga->callMethod("TogglePaths");
    rig.frames(1);
    EXPECT_FALSE(GizmoPAth::show);
    // Switching off hides the overlays without destroying them, so the raw pointers taken earlier
    // can still be read here.
    EXPECT_FALSE(oa->activeSelf());
    EXPECT_FALSE(ob->activeSelf());

    // A path that goes takes its overlay with it.
    Ref<Object> overlay(oa);
    Object::destroy(a);
    rig.frames(2);
    EXPECT_FALSE(overlay.get());
}

}  // namespace
}  // namespace sk::test
