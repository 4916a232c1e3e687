// The raycast wheel on the demo car (1,200 kg box chassis, four wheels, 300 kg on each at the default centre of
// mass): slip signs, suspension rest, traction, brakes, step-length independence, determinism.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/demo/PhysicsDemo.h"
#include "PhysicsTestUtil.h"

namespace sk {
namespace {

using demo::Car;
using demo::CarTuning;
using demo::DemoWorld;
using test::near;

constexpr glm::vec3 kForward(0, 0, 1);

// One car on flat ground. The world is a member declared before the car, so it exists when the
// constructor body lays the ground and then adds the car to it.
struct CarWorld {
    DemoWorld world;
    Car car;
    explicit CarWorld(const CarTuning& tuning = {}, float step = 0.02f, float height = 0.0f) : world(step) {
        world.addGround();
        car = world.addCar({0, height, 0}, 0.0f, tuning);
        car.body->sleepThreshold = 0.0f;  // the tests measure the wheels, not sleeping
    }
    // The grounded result is dropped: for a wheel in the air the caller gets a zeroed hit with no
    // collider, so tests that need contact check isGrounded() themselves.
    WheelHit hit(int wheel) const {
        WheelHit h;
        car.wheels[wheel]->getGroundHit(h);
        return h;
    }
};

// Each case forces a body velocity and a wheel spin, then reads the slip one step later. For
// sliding right, 5 m/s sideways with no forward speed gives atan(5 / 1), about 1.37.
TEST(WheelSlip, SignsAndMagnitudes) {
    const float r = CarTuning{}.radius;
    struct Case {
        const char* name;
        glm::vec3 velocity;
        float omega, brake;
        float forward, sideways, tol;
        const char* why;
    } cases[] = {
        {"rolling", {0, 0, 10}, 10.0f / r, 0, 0.0f, 0.0f, 0.02f, "the tread moves with the ground"},
        {"locked", {0, 0, 10}, 0.0f, 1e5f, -1.0f, 0.0f, 0.02f, "a stopped wheel on moving ground: full negative slip"},
        {"spinning", {0, 0, 0}, 30.0f, 0, 1.0f, 0.0f, 0.02f, "wheelspin at standstill is positive (traction control looks for it)"},
        {"sliding right", {5, 0, 0}, 0.0f, 0, 0.0f, std::atan(5.0f), 0.02f, "sideways slip is atan(v_side / (|v_fwd| + 1))"},
        {"reversing", {0, 0, -5}, -5.0f / r, 0, 0.0f, 0.0f, 0.02f, "rolling backwards is rolling, not slipping"},
    };
    for (const Case& c : cases) {
        CarWorld w;
        // The suspension settles first, so that the tyres are on the ground and loaded when the
        // velocities are imposed.
        w.world.run(1.0f);
        w.car.body->setVelocity(c.velocity);
        w.car.body->setAngularVelocity(glm::vec3(0.0f));
        for (PhysicsWheel* wheel : w.car.wheels) {
            wheel->setAngularVelocity(c.omega);
            wheel->brakeTorque = c.brake;
        }
        // A single step only: with more, the tyre forces would pull the car and wheel speeds
        // together and the slip set up above would fade.
        w.world.runSteps(1);
        // One front wheel and one rear wheel stand for their axles.
        for (int i : {0, 2}) {
            WheelHit h = w.hit(i);
            EXPECT_NEAR(h.forwardSlip, c.forward, c.tol) << c.name << ", wheel " << i << ": " << c.why;
            EXPECT_NEAR(h.sidewaysSlip, c.sideways, c.tol) << c.name << ", wheel " << i << ": " << c.why;
        }
        if (c.omega < 0) {
            EXPECT_LT(w.car.wheels[2]->rpm(), 0.0f) << "a wheel rolling backwards has negative rpm";
        }
    }
}

// At a standstill sideways slip is atan(v / 1), so the 0.035 limit allows about 3.5 cm/s of
// residual creep. With sleeping turned off in CarWorld, the wheels are still being simulated when
// they are read.
TEST(WheelSlip, ParkedCarReadsNoSkid) {
    CarWorld w;
    w.world.run(2.0f);
    for (int i = 0; i < 4; ++i) {
        WheelHit h = w.hit(i);
        EXPECT_LT(std::fabs(h.forwardSlip), 0.035f) << "wheel " << i;
        EXPECT_LT(std::fabs(h.sidewaysSlip), 0.035f) << "wheel " << i;
        EXPECT_TRUE(near(h.normal, {0, 1, 0}, 1e-4f));
        EXPECT_TRUE(near(h.forwardDir, kForward, 1e-3f));
        EXPECT_TRUE(near(h.sidewaysDir, {1, 0, 0}, 1e-3f)) << "sideways is the tyre's right";
    }
}

TEST(Suspension, RestsAtItsTargetWhateverTheStiffness) {
    struct Case {
        float spring, target;
        const char* why;
    } cases[] = {
        {20000, 0.5f, "soft: the preload carries the weight, not the compression"},
        {60000, 0.5f, "stiff: the same rest point"},
        {35000, 0.3f, "another target position"},
    };
    for (const Case& c : cases) {
        CarTuning tuning;
        tuning.spring.spring = c.spring;
        // Damper for a damping ratio of 0.7 at 300 kg a wheel, scaled with the spring so that each
        // case settles well within the 3 s run. For 20,000 N/m: 1.4 * sqrt(20,000 * 300), about
        // 3,429 N s/m.
        tuning.spring.damper = 2.0f * 0.7f * std::sqrt(c.spring * 300.0f);
        tuning.spring.targetPosition = c.target;
        CarWorld w(tuning);
        w.world.run(3.0f);
        EXPECT_NEAR(w.car.body->position().y, demo::restHeight(tuning), 0.002f) << c.why;
        for (int i = 0; i < 4; ++i) {
            PhysicsWheel& wheel = *w.car.wheels[i];
            EXPECT_NEAR(wheel.sprungMass(), 300.0f, 0.01f);
            // The share is 300 * 9.81 = 2,943 N, with 2% (about 59 N) allowed for what is left of
            // the settling.
            EXPECT_NEAR(w.hit(i).force, 300.0f * 9.81f, 0.02f * 300.0f * 9.81f) << "each wheel carries its share";
            glm::vec3 pos;
            glm::quat rot;
            wheel.getWorldPose(pos, rot);
            EXPECT_NEAR(pos.y, tuning.radius, 0.002f) << "the drawn wheel stands on the ground";
        }
    }
}

TEST(Suspension, SprungMassFollowsTheCentreOfMass) {
    CarWorld w;
    w.world.run(0.5f);
    for (PhysicsWheel* wheel : w.car.wheels) EXPECT_NEAR(wheel->sprungMass(), 300.0f, 0.01f);
    // Centre of mass 0.5 m forward: a = 0.8 m to the front axle, b = 1.8 m to the rear, L = 2.6 m.
    w.car.body->setCenterOfMass({0.0f, -0.15f, 0.5f});
    // Each axle carries the mass in proportion to the centre's distance from the other axle,
    // halved between its two wheels: about 415.4 kg at each front wheel and 184.6 kg at each rear,
    // 1,200 kg together. No step runs between the move and these checks, so sprungMass() has to
    // reflect the new centre at once.
    const float front = 1200.0f * 1.8f / (2 * 2.6f), rear = 1200.0f * 0.8f / (2 * 2.6f);
    EXPECT_NEAR(w.car.wheels[0]->sprungMass(), front, 0.1f);
    EXPECT_NEAR(w.car.wheels[1]->sprungMass(), front, 0.1f);
    EXPECT_NEAR(w.car.wheels[2]->sprungMass(), rear, 0.1f);
    EXPECT_NEAR(w.car.wheels[3]->sprungMass(), rear, 0.1f);
    w.world.run(3.0f);
    // The y part of the unit nose vector is the sine of the pitch, so 0.002 is about 0.11 degrees.
    glm::vec3 nose = w.car.body->rotation() * kForward;
    EXPECT_LT(std::fabs(nose.y), 0.002f) << "the preloads balance the shifted weight: no pitch";
    EXPECT_NEAR(w.car.body->position().y, demo::restHeight({}), 0.002f);
}

TEST(Wheel, AirborneWheelSpinsFreelyAndBrakesToAStop) {
    // Dropped from 5 m, the car falls only about 1.9 m in the 0.62 s this test simulates, so the
    // wheels stay clear of the ground to the end.
    CarWorld w({}, 0.02f, 5.0f);
    w.world.runSteps(1);
    for (PhysicsWheel* wheel : w.car.wheels) {
        WheelHit h;
        // A stale value put in on purpose: getGroundHit must clear the struct even when it returns
        // false.
        h.force = 7.0f;
        EXPECT_FALSE(wheel->isGrounded());
        EXPECT_FALSE(wheel->getGroundHit(h));
        EXPECT_EQ(h.normal, glm::vec3(0.0f));
        EXPECT_EQ(h.point, glm::vec3(0.0f));
        EXPECT_EQ(h.force, 0.0f);
        EXPECT_EQ(h.forwardSlip, 0.0f);
        EXPECT_EQ(h.sidewaysSlip, 0.0f);
        EXPECT_FALSE(h.collider);
    }
    w.car.drive(100.0f);
    w.world.run(0.3f);
    EXPECT_GT(w.car.wheels[2]->rpm(), 100.0f) << "motor torque in the air spins the wheel";
    glm::vec3 v = w.car.body->velocity();
    // Only the horizontal speed is checked, since the car is falling all the while.
    EXPECT_LT(std::hypot(v.x, v.z), 1e-3f) << "and pushes nothing";
    w.car.drive(0.0f, 200.0f);
    w.world.run(0.3f);
    // Exact equality is meant: the brake has to clamp the spin at zero, not leave it flickering
    // around it.
    EXPECT_EQ(w.car.wheels[2]->angularVelocity(), 0.0f) << "the brake stops the wheel and never turns it backwards";
    EXPECT_FALSE(w.car.wheels[2]->isGrounded());
}

// On 10 degrees gravity pulls along the slope with 9.81 * sin(10°), about 1.7 m/s². Free wheels
// therefore cover many metres in 5 s, while a held car may creep 1 cm at most.
TEST(Wheel, BrakeHoldsOnASlope) {
    CarTuning defaultCurves;
    defaultCurves.forward = defaultCurves.sideways = WheelFrictionCurve{};  // extremum at 0.4: little grip at tiny slip
    struct Case {
        float brake, yaw;
        CarTuning tuning;
        float minCreep, maxCreep;
        const char* why;
    } cases[] = {
        {0.0f, 0.0f, {}, 1.0f, 1e9f, "free wheels roll down (so the slope is real)"},
        {2000.0f, 0.0f, {}, 0.0f, 0.01f, "braked wheels hold: gravity is answered in the same step"},
        {2000.0f, 0.0f, defaultCurves, 0.0f, 0.01f, "a slowly creeping tyre grips with its peak (static friction)"},
        {0.0f, 90.0f, defaultCurves, 0.0f, 0.01f, "across the slope the tyres hold sideways"},
    };
    const glm::quat slope = glm::angleAxis(glm::radians(-10.0f), glm::vec3(1, 0, 0));  // rising toward +Z
    for (const Case& c : cases) {
        DemoWorld world;
        world.addGround({200, 1, 200}, {0, 0, 0}, slope);
        Car car = world.addCar({0, 0, 0}, c.yaw, c.tuning, slope);
        // A sleeping body would stand still whatever the tyres did, so sleep must be off for the
        // creep to say anything about grip.
        car.body->sleepThreshold = 0.0f;
        car.drive(0.0f, c.brake);
        world.run(1.0f);
        // Creep is measured from here, after a second of settling, so the suspension's first
        // movement does not count.
        glm::vec3 start = car.body->position();
        world.run(5.0f);
        float creep = glm::length(car.body->position() - start);
        EXPECT_GE(creep, c.minCreep) << c.why;
        EXPECT_LE(creep, c.maxCreep) << c.why;
    }
}

TEST(Wheel, MotorAcceleratesWithinTractionAndSpinsBeyondIt) {
    {
        CarWorld w;
        w.world.run(0.5f);
        w.car.drive(400.0f);
        float worstSlip = 0.0f, worstOvertake = 0.0f;
        for (int s = 0; s < 150; ++s) {
            w.world.runSteps(1);
            // Sampled at each of the 150 steps (3 s), because a wheel that grips and spins by
            // turns could look fine at the end.
            worstSlip = std::max(worstSlip, std::fabs(w.hit(2).forwardSlip));
            // Tread speed minus road speed, signed, so only a wheel running ahead of the car
            // counts. The 0.34 here and below is the wheel radius in metres and has to follow the
            // tuning.
            worstOvertake = std::max(worstOvertake, w.car.wheels[2]->angularVelocity() * 0.34f - w.car.forwardSpeed());
        }
        // 2 * 400 / 0.34 is about 2,353 N; over 1,200 kg that is 1.96 m/s², or 5.88 m/s after 3 s.
        // The car must reach at least 90% of it and cannot exceed it.
        const float ideal = 2 * 400.0f / 0.34f / 1200.0f * 3.0f;  // both rear wheels' force, no losses
        EXPECT_GT(w.car.forwardSpeed(), 0.9f * ideal);
        EXPECT_LE(w.car.forwardSpeed(), ideal);
        EXPECT_LT(std::fabs(w.car.body->position().x), 0.01f) << "straight on";
        EXPECT_LT(worstSlip, 0.05f) << "within traction the tyre grips at every step, never cycling into spin";
        EXPECT_LT(worstOvertake, 0.1f) << "the tread keeps to the road speed (m/s)";
    }
    {
        CarWorld w;
        w.world.run(0.5f);
        // 3,000 / 0.34 is about 8,800 N at each rear tyre, three times the 2,943 N it carries at
        // rest.
        w.car.drive(3000.0f);  // far above what the rear tyres can pass on
        w.world.run(1.0f);
        EXPECT_GT(w.hit(2).forwardSlip, 0.5f) << "wheelspin";
        EXPECT_GT(w.car.forwardSpeed(), 1.0f) << "a spinning tyre still drives";
    }
}

TEST(Wheel, LowRearGripSlidesTheTail) {
    struct Case {
        float rearStiffness;
        bool slides;
        const char* why;
    } cases[] = {
        {1.0f, false, "full grip corners with small slip angles"},
        {0.5f, true, "half the rear grip lets the tail come round"},
    };
    for (const Case& c : cases) {
        CarWorld w;
        w.car.drive(500.0f);
        w.world.run(5.0f);  // about 11 m/s
        // The grip changes only after the straight run-up, so both cases enter the corner at the
        // same speed.
        for (int i : {2, 3}) w.car.wheels[i]->sidewaysFriction.stiffness = c.rearStiffness;
        w.car.drive(300.0f, 0.0f, 10.0f);
        float worst = 0.0f;
        for (int s = 0; s < 100; ++s) {
            w.world.runSteps(1);
            // The peak over 2 s is kept. At 11 m/s forward, a slip of 0.5 means tan(0.5) * 12,
            // about 6.6 m/s sideways, and 0.2 about 2.4 m/s. A peak between the two limits fails
            // either case.
            worst = std::max(worst, std::fabs(w.hit(2).sidewaysSlip));
        }
        if (c.slides) {
            EXPECT_GT(worst, 0.5f) << c.why;
        } else {
            EXPECT_LT(worst, 0.2f) << c.why;
        }
    }
}

TEST(Wheel, ParkedCarSleepsAndWakesForItsDriver) {
    // Built without CarWorld, which sets the sleep threshold to zero and would keep the car awake.
    DemoWorld world;
    world.addGround();
    Car car = world.addCar({0, 0, 0});
    world.run(4.0f);
    ASSERT_TRUE(car.body->isSleeping()) << "a parked car costs nothing";
    EXPECT_TRUE(car.wheels[0]->isGrounded()) << "and still stands on its wheels";
    // New motor torque must wake the body by itself; nothing else here touches it.
    car.drive(300.0f);
    world.run(1.0f);
    EXPECT_GT(car.forwardSpeed(), 1.0f);
}

TEST(Wheel, WheelsIgnoreTriggersAndTheirOwnBody) {
    CarWorld w;
    // The trigger box encloses the car and reaches below the ground surface, so a wheel ray that
    // counted triggers would meet it before the ground.
    Object* zone = w.world.addBox("Zone", {0, 0.5f, 0}, {20, 4, 20}, 0.0f, true);
    w.world.run(2.0f);
    EXPECT_NEAR(w.car.body->position().y, demo::restHeight({}), 0.002f);
    for (int i = 0; i < 4; ++i) {
        // ASSERT rather than EXPECT, because the lines below dereference the hit's collider, which
        // is empty for a wheel in the air.
        ASSERT_TRUE(w.car.wheels[i]->isGrounded());
        EXPECT_NE(w.hit(i).collider.get(), zone->getComponent<BoxCollider>());
        // The name check also rules out the car's own chassis.
        EXPECT_EQ(w.hit(i).collider->object().name(), "Ground");
    }
}

// The wheel's hard point is read again when a transform between it and the body is set, not only at the start:
// a wheel moved out along its axle, or its mount raised, rides there from the next step.
TEST(Wheel, HardPointFollowsAMovedWheelOrMount) {
    CarWorld w;
    w.world.run(1.0f);
    Transform& t = w.car.wheels[0]->transform();
    const glm::vec3 before = w.hit(0).point;
    t.setLocalPosition(t.localPosition() + glm::vec3(0.5f, 0.0f, 0.0f));
    w.world.run(0.02f);
    EXPECT_NEAR(w.hit(0).point.x - before.x, 0.5f, 0.02f) << "the ray now starts half a metre out";

    Object* mount = w.world.engine().createObject("Mount");
    mount->setParent(&w.car.body->object(), false);
    w.car.wheels[1]->object().setParent(mount, false);
    w.world.run(1.0f);
    // Taken after the wheel has been reparented and the car has settled again, so the later drop
    // comes from raising the mount alone.
    const float resting = w.car.body->position().y;
    mount->transform().setLocalPosition({0.0f, 0.3f, 0.0f});
    w.world.run(2.0f);
    EXPECT_LT(w.car.body->position().y, resting - 0.02f) << "a raised mount lets that corner sit lower";
}

// Position after a drive: accelerate, corner, brake.
struct DriveResult {
    glm::vec3 position;
    // Heading is in radians, zero along +Z and growing toward +X.
    float speed, heading;
};

// The phases are given in seconds, so the same 4.5 s script takes 270 steps at 1/60 s and 540 at
// 1/120 s.
DriveResult drive(float step) {
    CarWorld w({}, step);
    w.car.drive(400.0f);
    w.world.run(2.0f);
    w.car.drive(150.0f, 0.0f, 8.0f);
    w.world.run(2.0f);
    w.car.drive(0.0f, 1200.0f);
    w.world.run(0.5f);
    glm::vec3 nose = w.car.body->rotation() * kForward;
    return {w.car.body->position(), w.car.forwardSpeed(), std::atan2(nose.x, nose.z)};
}

TEST(Wheel, SameManoeuvreAtTwoStepLengths) {
    DriveResult a = drive(1.0f / 60.0f), b = drive(1.0f / 120.0f);
    EXPECT_TRUE(near(a.position, b.position, 0.15f)) << "over about 15 m of driving";
    EXPECT_NEAR(a.speed, b.speed, 0.1f);
    EXPECT_NEAR(a.heading, b.heading, glm::radians(1.0f));
}

// Folds the raw bits of each float into h, in order, so a difference in the last bit, or between
// 0.0 and -0.0, counts as a change. The caller passes the result back in to chain several arrays;
// the multiplication wraps, which is well defined for unsigned types.
std::uint64_t hashFloats(std::uint64_t h, const float* f, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &f[i], 4);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

std::uint64_t runAndHash() {
    CarWorld w;
    // A loose crate ahead of the car adds a second dynamic body whose state must repeat too.
    Object* box = w.world.addBox("Crate", {0.3f, 0.6f, 12.0f}, {1, 1, 1}, 80.0f);
    w.car.drive(500.0f, 0.0f, 2.0f);
    w.world.run(3.0f);
    w.car.drive(0.0f, 800.0f, -5.0f);
    w.world.run(1.0f);
    std::uint64_t h = 1469598103934665603ull;
    for (RigidBody* b : {w.car.body, box->getComponent<RigidBody>()}) {
        glm::vec3 p = b->position(), v = b->velocity(), a = b->angularVelocity();
        glm::quat q = b->rotation();
        h = hashFloats(h, &p.x, 3);
        h = hashFloats(h, &v.x, 3);
        h = hashFloats(h, &a.x, 3);
        h = hashFloats(h, &q.x, 4);
    }
    // Wheel spin is not part of the rigid body's state, so it is hashed separately.
    for (PhysicsWheel* wheel : w.car.wheels) {
        float rpm = wheel->rpm();
        h = hashFloats(h, &rpm, 1);
    }
    return h;
}

// Two fresh worlds run in one process and must agree bit for bit. No stored hash is compared, so a
// deliberate change to the physics does not break this test, but state leaking from one run into
// the next does.
TEST(Determinism, SameStepsSameState) {
    std::uint64_t first = runAndHash();
    EXPECT_EQ(first, runAndHash());
}

}  // namespace
}  // namespace sk
