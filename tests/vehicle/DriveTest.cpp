// Controller.Move: drive, brakes, handbrake, boost and the driving aids, on the starter car.
#include <limits>

#include "VehicleFixture.h"

namespace sk::test {
namespace {

constexpr float kUnset = 7.0f;  // torque planted on every wheel before a case: "left as it was" reads back as 7

// The arrays are indexed by wheel: 0 and 1 are the front pair, 2 and 3 the rear. The last three
// fields are what the controller reports after clamping, so a footbrake of -1 reads back as a
// brake input of 1.
struct MoveCase {
    const char* why;
    CarDriveType drive;
    float forwardSpeed;  // m/s along the car's forward axis (negative: rolling backwards)
    float steering, accel, footbrake, handbrake;
    float motor[4], brake[4];
    float steerAngle, accelInput, brakeInput;
};

struct DriveTest : VehicleFixture {
    // The settled car with its input manager switched off, so only the test calls Move.
    Object* car = nullptr;
    void SetUp() override {
        car = settledCar(false);
        input(car).setEnabled(false);
    }
    // Move leaves some torques unwritten, and wheels keep their values between calls. Planting a
    // known value tells "not written" apart from "written as 0" and from leftovers of the previous
    // case.
    void plant() {
        for (int i = 0; i < 4; ++i) wheel(car, i).motorTorque = wheel(car, i).brakeTorque = kUnset;
    }
};

TEST_F(DriveTest, MoveTable) {
    // car0: 2,500 N·m full torque, 400 N·m reverse, 2,000 N·m brake, 30° steering. Traction control is off, so
    // m_CurrentTorque is the full 2,500.
    const float H = std::numeric_limits<float>::max();
    // With no footbrake, the front brakes are left alone at a standstill (7 stays) but are written
    // as 0 when rolling at 22 mph. The handbrake comes after the footbrake: its 0 overwrites the
    // 2,000 on the rear pair, while the front pair keeps it.
    const MoveCase cases[] = {
        {"standing, throttle axis -1: at most 5 mph, so all four reverse and none brakes", CarDriveType::RearWheelDrive,
         0, 0, -1, -1, 0, {-400, -400, -400, -400}, {0, 0, 0, 0}, 0, 0, 1},
        {"rolling forward at 22 mph, -1: all four brake, then the released handbrake frees the rear pair",
         CarDriveType::RearWheelDrive, 10, 0, -1, -1, 0, {kUnset, kUnset, 0, 0}, {2000, 2000, 0, 0}, 0, 0, 1},
        {"rolling backward at 22 mph, -1: the velocity is 180° off the nose, so it keeps reversing",
         CarDriveType::RearWheelDrive, -10, 0, -1, -1, 0, {-400, -400, -400, -400}, {0, 0, 0, 0}, 0, 0, 1},
        {"standing, throttle +1, rear drive: half the torque on each rear wheel; front wheels keep theirs",
         CarDriveType::RearWheelDrive, 0, 0, 1, 1, 0, {kUnset, kUnset, 1250, 1250}, {kUnset, kUnset, 0, 0}, 0, 1, 0},
        {"rolling forward, +1: the brakes are released (brake 0 x footbrake 0)", CarDriveType::RearWheelDrive, 10, 0,
         1, 1, 0, {kUnset, kUnset, 1250, 1250}, {0, 0, 0, 0}, 0, 1, 0},
        {"four-wheel drive, +1: a quarter on each wheel", CarDriveType::FourWheelDrive, 0, 0, 1, 1, 0,
         {625, 625, 625, 625}, {kUnset, kUnset, 0, 0}, 0, 1, 0},
        {"front drive, +1: half on each front wheel", CarDriveType::FrontWheelDrive, 0, 0, 1, 1, 0,
         {1250, 1250, kUnset, kUnset}, {kUnset, kUnset, 0, 0}, 0, 1, 0},
        {"steering 3 is full right lock", CarDriveType::RearWheelDrive, 0, 3, 0, 0, 0, {kUnset, kUnset, 0, 0},
         {kUnset, kUnset, 0, 0}, 30, 0, 0},
        {"steering -3 is full left lock", CarDriveType::RearWheelDrive, 0, -3, 0, 0, 0, {kUnset, kUnset, 0, 0},
         {kUnset, kUnset, 0, 0}, -30, 0, 0},
        {"handbrake 0.01 locks the rear: 0.01 x the largest float", CarDriveType::RearWheelDrive, 0, 0, 0, 0, 0.01f,
         {kUnset, kUnset, 0, 0}, {kUnset, kUnset, 0.01f * H, 0.01f * H}, 0, 0, 0},
        {"footbrake above 0 is no brake; accel below 0 is no throttle", CarDriveType::RearWheelDrive, 10, 0, -0.5f, 0.7f,
         0, {kUnset, kUnset, 0, 0}, {0, 0, 0, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Controller& ctl = controller(car);
        ctl.m_CarDriveType = c.drive;
        // The speed is turned into the car's own heading, so a negative value really means rolling
        // backwards. The car is shared by all rows, so its motion is set afresh for each.
        body(car).setVelocity(body(car).rotation() * glm::vec3(0, 0, c.forwardSpeed));
        body(car).setAngularVelocity(glm::vec3(0.0f));
        plant();
        ctl.Move(c.steering, c.accel, c.footbrake, c.handbrake, 0.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(wheel(car, i).motorTorque, c.motor[i]) << "motor torque of wheel " << i;
            EXPECT_FLOAT_EQ(wheel(car, i).brakeTorque, c.brake[i]) << "brake torque of wheel " << i;
        }
        EXPECT_FLOAT_EQ(wheel(car, 0).steerAngle, c.steerAngle);
        EXPECT_FLOAT_EQ(wheel(car, 1).steerAngle, c.steerAngle);
        EXPECT_FLOAT_EQ(wheel(car, 2).steerAngle, 0.0f) << "the rear wheels never steer";
        EXPECT_FLOAT_EQ(ctl.CurrentSteerAngle(), c.steerAngle);
        EXPECT_FLOAT_EQ(ctl.AccelInput(), c.accelInput);
        EXPECT_FLOAT_EQ(ctl.BrakeInput(), c.brakeInput);
    }
}

TEST_F(DriveTest, SetUpTakesTractionShareAndMaxHandbrake) {
    // The fixture's car has already been set up, so a second one is spawned and its fields are
    // changed before its first frame.
    Object* fresh = spawnCar({10, 0.05f, 0});
    Controller& ctl = controller(fresh);
    ctl.m_TractionControl = 0.4f;
    ctl.m_MaxHandbrakeTorque = 5.0f;
    ctl.m_CentreOfMassOffset = {0.0f, 0.2f, 0.1f};
    engine.runFrame(0.0);  // onStart only, no physics step
    // 2,500 x (1 - 0.4) = 1,500 N·m.
    EXPECT_FLOAT_EQ(ctl.currentTorque(), 2500.0f * 0.6f);
    EXPECT_EQ(ctl.m_MaxHandbrakeTorque, std::numeric_limits<float>::max()) << "whatever the car set";
    glm::vec3 com = body(fresh).centerOfMass();
    EXPECT_NEAR(com.y, 0.2f, 1e-6f);
    EXPECT_NEAR(com.z, 0.1f, 1e-6f);
    // Two cars exist here, so this also shows that set-up finds the input manager and body of its
    // own car.
    EXPECT_EQ(ctl.inputManager().get(), &input(fresh));
    EXPECT_EQ(ctl.carBody().get(), &body(fresh));
}

TEST_F(DriveTest, WheelMeshesFollowThePhysicsWheels) {
    Controller& ctl = controller(car);
    ctl.Move(0.5f, 0, 0, 0, 0);
    ctl.Move(0.5f, 0, 0, 0, 0);  // the pose of the first call still had the old steer angle
    for (int i = 0; i < 4; ++i) {
        glm::vec3 pos;
        glm::quat rot;
        wheel(car, i).getWorldPose(pos, rot);
        Transform& mesh = ctl.m_WheelMeshes[static_cast<std::size_t>(i)]->transform();
        EXPECT_NEAR(glm::length(mesh.position() - pos), 0.0f, 1e-4f) << "wheel " << i;
        EXPECT_NEAR(angleBetween(mesh.rotation(), rot), 0.0f, 0.05f) << "wheel " << i;
    }
    // Half steering on a 30° lock gives 15°.
    EXPECT_NEAR(yawOf(ctl.m_WheelMeshes[0]->transform().rotation()), 15.0f, 0.5f) << "the front mesh shows the steer";
}

struct CapCase {
    const char* why;
    SpeedType unit;
    float topspeed;
    float speed;  // m/s
    float expected;
};

TEST_F(DriveTest, SpeedCapTable) {
    // A slanted direction exposes a cap that limits each axis on its own: that would bend the
    // velocity instead of only shortening it.
    const glm::vec3 dir = glm::normalize(glm::vec3(0.6f, 0.0f, 0.8f));
    // 120 mph is about 53.6 m/s, and the 50 m/s of the last row is 180 km/h, under its cap of 200.
    const CapCase cases[] = {
        {"216 km/h over a 200 km/h cap: back to 200 / 3.6", SpeedType::KPH, 200, 60, 55.555557f},
        {"60 m/s is 134 mph, over a 120 mph cap", SpeedType::MPH, 120, 60, 120.0f / 2.2369363f},
        {"below the cap nothing changes", SpeedType::KPH, 200, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Controller& ctl = controller(car);
        ctl.m_SpeedType = c.unit;
        ctl.m_Topspeed = c.topspeed;
        body(car).setVelocity(dir * c.speed);
        // No frame runs before the velocity is read, so the cap must act on the body inside Move
        // itself.
        ctl.Move(0, 0, 0, 0, 0);
        glm::vec3 v = body(car).velocity();
        EXPECT_NEAR(glm::length(v), c.expected, 1e-4f);
        EXPECT_NEAR(glm::length(glm::normalize(v) - dir), 0.0f, 1e-5f) << "same direction";
    }
}

struct HelperCase {
    const char* why;
    float fromYaw, toYaw;
    float expectedTurn;  // degrees the velocity turns, positive to the right
};

TEST_F(DriveTest, SteerHelperTable) {
    // The turn is (new yaw - old yaw) x strength: (16 - 20) x 0.5 = -2. The difference is not
    // wrapped, so 359 to 1 counts as -358 and is skipped although the car turned only 2°. 100 to
    // 110 is exactly 10, which is already too much.
    const HelperCase cases[] = {
        {"5° of yaw with strength 0.5 turns the velocity 2.5° the same way", 350, 355, 2.5f},
        {"turning left turns it left", 20, 16, -2.0f},
        {"359 -> 1 is a jump across the 0/360 seam: skipped", 359, 1, 0.0f},
        {"a turn of 10° or more is not steering: skipped", 100, 110, 0.0f},
    };
    const glm::vec3 velocity{0.0f, 0.0f, 8.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Controller& ctl = controller(car);
        ctl.m_SteerHelper = 0.5f;
        RigidBody& b = body(car);
        b.teleport(b.position(), eulerToQuat({0, c.fromYaw, 0}));
        // This first Move only records the starting yaw as the reference. The velocity is set
        // after it, so whatever this call does to the velocity cannot affect the result.
        ctl.Move(0, 0, 0, 0, 0);
        ASSERT_NEAR(ctl.oldRotation(), c.fromYaw, 1e-3f);
        b.teleport(b.position(), eulerToQuat({0, c.toYaw, 0}));
        b.setVelocity(velocity);
        // The second Move sees the yaw change since the first and turns the velocity by its share.
        ctl.Move(0, 0, 0, 0, 0);
        EXPECT_NEAR(signedAngle(velocity, b.velocity(), {0, 1, 0}), c.expectedTurn, 1e-3f);
        EXPECT_NEAR(glm::length(b.velocity()), 8.0f, 1e-4f);
        // The reference moves on even when a turn was skipped, so one jump does not block the
        // helper in later steps.
        EXPECT_NEAR(ctl.oldRotation(), c.toYaw, 1e-3f) << "the reference yaw always follows";
    }
}

TEST_F(DriveTest, SteerHelperIdleWithOneWheelInTheAir) {
    Controller& ctl = controller(car);
    // At full strength a 5° yaw change would turn the velocity by the whole 5°, so a missing turn
    // is easy to see.
    ctl.m_SteerHelper = 1.0f;
    RigidBody& b = body(car);
    b.teleport(b.position(), eulerToQuat({0, 40, 0}));
    ctl.Move(0, 0, 0, 0, 0);
    ASSERT_NEAR(ctl.oldRotation(), 40.0f, 1e-3f);
    // Lift the last wheel's hard point well above its reach; the others keep their contact.
    Object& rr = wheel(car, 3).object();
    rr.transform().setLocalPosition(rr.transform().localPosition() + glm::vec3(0, 3, 0));
    // One frame lets the wheel contacts catch up with the moved hard point. The input manager is
    // off again before the test makes its own calls.
    input(car).setEnabled(true);
    frames(1);
    input(car).setEnabled(false);
    ASSERT_FALSE(wheel(car, 3).isGrounded());
    ASSERT_TRUE(wheel(car, 0).isGrounded());
    // Read after the frame, since the frame may itself have updated the reference.
    float before = ctl.oldRotation();
    // From 40 to 45 is within the 10° limit, so the jump check cannot be what stops the helper;
    // the wheel in the air is.
    b.teleport(b.position(), eulerToQuat({0, 45, 0}));
    b.setVelocity({0, 0, 8});
    ctl.Move(0, 0, 0, 0, 0);
    EXPECT_NEAR(glm::length(b.velocity() - glm::vec3(0, 0, 8)), 0.0f, 1e-5f) << "the velocity is not turned";
    // Unlike a skipped jump, a wheel in the air leaves the reference yaw untouched.
    EXPECT_EQ(ctl.oldRotation(), before) << "the reference yaw is kept";
}

TEST_F(DriveTest, NotANumberInputsAreNoInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Controller& ctl = controller(car);
    ctl.Move(nan, nan, nan, nan, nan);
    // NaN equals nothing, itself included, so these comparisons would also fail if it leaked
    // through.
    EXPECT_EQ(ctl.AccelInput(), 0.0f);
    EXPECT_EQ(ctl.BrakeInput(), 0.0f);
    EXPECT_EQ(ctl.CurrentSteerAngle(), 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(wheel(car, i).motorTorque)) << i;
        EXPECT_TRUE(std::isfinite(wheel(car, i).brakeTorque)) << i;
    }
    EXPECT_EQ(wheel(car, 2).brakeTorque, 0.0f) << "a NaN handbrake does not lock the rear";
}

TEST_F(DriveTest, ClampsHoldForHugeInputs) {
    const float inf = std::numeric_limits<float>::infinity();
    Controller& ctl = controller(car);
    // Steering is held to -1..1, throttle and handbrake to 0..1 and the footbrake to -1..0, so a
    // positive footbrake reads as no brake.
    ctl.Move(-inf, 1e30f, 1e30f, inf, inf);
    EXPECT_EQ(ctl.CurrentSteerAngle(), -30.0f);
    EXPECT_EQ(ctl.AccelInput(), 1.0f);
    EXPECT_EQ(ctl.BrakeInput(), 0.0f);
    // The clamp to 1 comes before the multiplication; infinity times the largest float would be
    // infinite.
    EXPECT_EQ(wheel(car, 2).brakeTorque, std::numeric_limits<float>::max()) << "full handbrake, still finite";
    // The signs are swapped to reach the opposite end of each range; a handbrake of -1 becomes 0
    // and the rear brakes are released.
    ctl.Move(inf, -inf, -inf, -1, -1);
    EXPECT_EQ(ctl.CurrentSteerAngle(), 30.0f);
    EXPECT_EQ(ctl.AccelInput(), 0.0f);
    EXPECT_EQ(ctl.BrakeInput(), 1.0f);
    EXPECT_EQ(wheel(car, 2).brakeTorque, 0.0f);
}

// The values enter through the input manager and run through real frames, so a bad number would
// have the chance to reach the physics, which the direct Move tests above do not cover.
TEST_F(DriveTest, BadInputKeepsTheBodyFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    InputManager& im = input(car);
    // The fixture switched it off; it must be on for its values to reach the controller.
    im.setEnabled(true);
    // The columns are throttle, steering, brake and boost. The car is not reset between rows, so
    // damage from one row would still show in the next.
    const float rows[][4] = {{nan, nan, nan, nan}, {inf, -inf, inf, inf}, {-inf, inf, -inf, nan}, {1e30f, -1e30f, 1, 1}};
    for (const auto& r : rows) {
        im.AccelInput(r[0]);
        im.SteerInput(r[1]);
        im.BrakeInput(r[2]);
        im.Boost = r[3];
        // 25 frames of 0.02 s are half a second of driving per row.
        frames(25);
        RigidBody& b = body(car);
        EXPECT_TRUE(finite(b.position()));
        EXPECT_TRUE(finite(b.velocity()));
        EXPECT_TRUE(finite(b.angularVelocity()));
        // Torque and revs are built on their previous values, so a NaN that got in once would
        // stay.
        EXPECT_TRUE(std::isfinite(controller(car).currentTorque()));
        EXPECT_TRUE(std::isfinite(controller(car).Revs()));
    }
}

}  // namespace
}  // namespace sk::test
