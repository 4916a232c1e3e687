// Boost, downforce and traction control, on cars in free fall: no tyre forces, and every wheel reads the zero
// contact record (slip 0).
#include <limits>

#include "VehicleFixture.h"

namespace sk::test {
namespace {

struct AirborneTest : VehicleFixture {
    // The traction setting must be written before the first frame, because set-up derives the
    // starting torque from it: the default 0.3 leaves 2,500 x 0.7 = 1,750 N·m.
    Object* airborneCar(float x, float tractionControl = 0.3f) {
        Object* car = spawnCar({x, 60.0f, 0.0f});
        controller(car).m_TractionControl = tractionControl;
        frames(1);
        return car;
    }
};

TEST_F(AirborneTest, BoostPushesWithFullThrustWhateverItsValue) {
    Object* cars[3] = {airborneCar(0), airborneCar(10), airborneCar(20)};
    const float boost[3] = {0.0f, 0.2f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        // Clears the speed gained by falling during the set-up frame, so the forward speed read
        // later comes from a single step.
        body(cars[i]).setVelocity(glm::vec3(0.0f));
        input(cars[i]).Boost = boost[i];
    }
    frames(1);
    // 3,000 x 0.02 / 1,300 is about 0.046 m/s. Thrust scaled by the boost value would give car 1
    // only a fifth of that.
    float dv = 3000.0f * 0.02f / 1300.0f;  // car0: thrust 3,000 N on 1,300 kg, one 0.02 s step
    EXPECT_NEAR(body(cars[0]).velocity().z, 0.0f, 1e-6f);
    EXPECT_NEAR(body(cars[1]).velocity().z, dv, 1e-4f) << "boost 0.2 is full thrust";
    EXPECT_NEAR(body(cars[2]).velocity().z, dv, 1e-4f);
}

TEST_F(AirborneTest, DownforceGrowsWithSpeed) {
    // The cars differ only in downforce, so gravity cancels out when their vertical speeds are
    // subtracted.
    Object* with = airborneCar(0);
    Object* without = airborneCar(10);
    controller(without).m_Downforce = 0.0f;
    for (Object* c : {with, without}) body(c).setVelocity({0, 0, 20});
    frames(1);
    // 100 N per m/s at 20 m/s on 1,300 kg, for 0.02 s, straight down the car's up axis.
    float extra = body(without).velocity().y - body(with).velocity().y;
    // About 0.031 m/s, positive because the car with downforce falls faster.
    EXPECT_NEAR(extra, 100.0f * 20.0f / 1300.0f * 0.02f, 1e-4f);
}

// Strength 0.5 takes 10 x 0.5 = 5 N·m per driven wheel in each Move, so four wheels lose 20 and
// two lose 10.
TEST_F(AirborneTest, TractionControlTakesTenTimesStrengthPerDrivenWheel) {
    struct Case {
        const char* why;
        CarDriveType drive;
        float perMove;
    };
    const Case cases[] = {
        {"four driven wheels at slip 0 >= limit 0: -5 each", CarDriveType::FourWheelDrive, -20.0f},
        {"two driven wheels", CarDriveType::RearWheelDrive, -10.0f},
        {"the front pair", CarDriveType::FrontWheelDrive, -10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Object* car = airborneCar(0);
        Controller& ctl = controller(car);
        // With the input manager off, the two calls below are the only moves between the torque
        // readings.
        input(car).setEnabled(false);
        ctl.m_CarDriveType = c.drive;
        ctl.m_SlipLimit = 0.0f;
        ctl.m_TractionControl = 0.5f;
        float before = ctl.currentTorque();
        ctl.Move(0, 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(ctl.currentTorque(), before + c.perMove);
        ctl.Move(0, 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(ctl.currentTorque(), before + 2 * c.perMove) << "no lower bound while above 0";
        // The next case spawns at the same spot, so the old car is destroyed and a frame is run
        // before that.
        Object::destroy(car);
        frames(1);
    }
}

TEST_F(AirborneTest, TractionTorqueOnlyRisesOnceBelowZeroAndCapsAtFull) {
    Object* car = airborneCar(0, 0.0f);  // set-up keeps the full torque
    Controller& ctl = controller(car);
    input(car).setEnabled(false);
    ctl.m_CarDriveType = CarDriveType::FourWheelDrive;
    ctl.m_SlipLimit = 0.0f;
    ctl.m_TractionControl = 100.0f;  // 1,000 N·m per wheel check
    ASSERT_FLOAT_EQ(ctl.currentTorque(), 2500.0f);
    // 2500 -> 1500 -> 500 -> -500, then below 0 it rises: +1000 -> 500.
    ctl.Move(0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(ctl.currentTorque(), 500.0f);

    // The step is now 10 x 0.5 = 5 N·m. AdjustTorque is a single wheel check, so it moves the
    // torque by 5, not by the 20 of a four-wheel Move.
    ctl.m_TractionControl = 0.5f;
    ctl.m_SlipLimit = 0.3f;
    ctl.AdjustTorque(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(ctl.currentTorque(), 505.0f) << "a NaN slip counts as below the limit";
    ctl.AdjustTorque(0.3f);
    EXPECT_FLOAT_EQ(ctl.currentTorque(), 500.0f) << "at the limit counts as spinning";
    // From 500, 400 calls of +5 reach 2,500; the other 600 show that the cap holds.
    for (int i = 0; i < 1000; ++i) ctl.AdjustTorque(0.0f);
    EXPECT_FLOAT_EQ(ctl.currentTorque(), 2500.0f) << "given back up to the full torque, no further";
}

}  // namespace
}  // namespace sk::test
