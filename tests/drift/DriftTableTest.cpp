// The drift handling's branch table: which tyres each branch writes, with what, and the aid, the skid threshold
// and the drag that go with it. Each row is one drift step from the car's own tyres.
#include <limits>

#include "DriftFixture.h"

namespace sk::test {
namespace {

struct Row {
    const char* why;
    float accel, steer, brake;
    float speed;  // m/s along the nose; the speedometer reads 4x
    bool drifting;
    float rearForward[2], rearSideways[2];      // stiffness of wheels 2 and 3
    float rearForwardSlip, rearSidewaysSlip;    // extremum slip, both rear wheels
    float frontForward, frontSideways;          // stiffness, both front wheels
    float frontForwardSlip, frontSidewaysSlip;  // extremum slip, both front wheels
    bool frontFromRear;                         // the front curves were copied from a rear wheel
    float helper, skidAt, drag;
};

// One step of the shared-velocity smoothing from 1.9 / 1.6 (forward / sideways). The first call moves 26 % of the
// way; the velocity it leaves carries into the next call, so later calls move further, and the k = 3 pass starts
// from wheel 3's already smoothed value.
constexpr float kA[4] = {0.98610f, 0.99351f, 0.83849f, 0.86704f};  // towards 0.7
constexpr float kB[4] = {0.82878f, 0.84243f, 0.67657f, 0.70711f};  // towards 0.5

struct DriftTable : DriftFixture {
    void SetUp() override { settledCar(); }
};

TEST_F(DriftTable, Branches) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float H = DriftFixture::kHelper;
    const Row rows[] = {
        {"handbrake turn (A): the rear eases towards 0.7, nothing else changes; handbrake drag", 0, 1, 1, 5, false,
         {kA[0], kA[1]}, {kA[2], kA[3]}, 0.3f, 0.35f, 1.2f, 1.1f, 0.25f, 0.25f, false, H, 0.5f, 0.8f},
        {"handbrake and steering with full throttle is still A", 1, -0.3f, 1, 5, false,
         {kA[0], kA[1]}, {kA[2], kA[3]}, 0.3f, 0.35f, 1.2f, 1.1f, 0.25f, 0.25f, false, H, 0.5f, 0.8f},
        {"braking into a turn (B): towards 0.5 with extremum slip 0.6; braking forward drags 0.8", -1, -1, 0, 5, false,
         {kB[0], kB[1]}, {kB[2], kB[3]}, 0.6f, 0.6f, 1.2f, 1.1f, 0.25f, 0.25f, false, H, 0.5f, 0.8f},
        {"B while reversing: the same tyres, and reversing is no brake: drag 0 with the throttle axis held", -1, 1, 0, -5,
         false, {kB[0], kB[1]}, {kB[2], kB[3]}, 0.6f, 0.6f, 1.2f, 1.1f, 0.25f, 0.25f, false, H, 0.5f, 0.0f},
        {"speedometer 150 (C1): only the aid grows; coasting on the ground drags 0.3", 0, 0, 0, 37.5f, false,
         {1.9f, 1.9f}, {1.6f, 1.6f}, 0.3f, 0.35f, 1.2f, 1.1f, 0.25f, 0.25f, false, 0.6f, 0.5f, 0.3f},
        {"C1 on the throttle, steering: no drag", 1, 1, 0, 37.5f, false,
         {1.9f, 1.9f}, {1.6f, 1.6f}, 0.3f, 0.35f, 1.2f, 1.1f, 0.25f, 0.25f, false, 0.6f, 0.5f, 0.0f},
        {"handbrake without steering at 150: C1, and the handbrake drag", 0, 0, 1, 37.5f, false,
         {1.9f, 1.9f}, {1.6f, 1.6f}, 0.3f, 0.35f, 1.2f, 1.1f, 0.25f, 0.25f, false, 0.6f, 0.5f, 0.8f},
        {"speedometer 250 (C2)", 1, 0, 0, 62.5f, false,
         {1.9f, 1.9f}, {1.6f, 1.6f}, 0.3f, 0.35f, 1.2f, 1.1f, 0.25f, 0.25f, false, 0.7f, 0.5f, 0.0f},
        {"speedometer exactly 200 is neither C1 nor C2: firm grip (C4), front curves copied from the rear", 1, 0, 0, 50,
         false, {2, 2}, {1.8f, 1.8f}, 0.2f, 0.2f, 1.5f, 1.5f, 0.2f, 0.2f, true, 0.3f, 0.7f, 0.0f},
        {"speedometer exactly 100 is C4", 1, 0, 0, 25, false,
         {2, 2}, {1.8f, 1.8f}, 0.2f, 0.2f, 1.5f, 1.5f, 0.2f, 0.2f, true, 0.3f, 0.7f, 0.0f},
        {"a NaN steering is no steering: the handbrake then gives C4, with its drag", 0, nan, 1, 5, false,
         {2, 2}, {1.8f, 1.8f}, 0.2f, 0.2f, 1.5f, 1.5f, 0.2f, 0.2f, true, 0.3f, 0.7f, 0.8f},
        {"standing with no input (C3): the front takes the rear curves, slips included, at stiffness 1", 0, 0, 0, 0,
         false, {1.9f, 1.9f}, {1.6f, 1.6f}, 0.3f, 0.35f, 1, 1, 0.3f, 0.35f, true, H, 0.3f, 0.3f},
        {"reversing straight is C3; the throttle axis at -1 rolling backwards is no brake", -1, 0, 0, -5, false,
         {1.9f, 1.9f}, {1.6f, 1.6f}, 0.3f, 0.35f, 1, 1, 0.3f, 0.35f, true, H, 0.3f, 0.0f},
        {"drift mode: no pass writes; every tyre loosens; the handbrake drag still applies", 0, 1, 1, 5, true,
         {1.9f, 1.9f}, {0.6f, 0.6f}, 0.6f, 0.6f, 1.2f, 0.6f, 0.6f, 0.6f, false, H, 0.5f, 0.8f},
        {"drift mode at 150 leaves the aid alone", 1, 0, 0, 37.5f, true,
         {1.9f, 1.9f}, {0.6f, 0.6f}, 0.6f, 0.6f, 1.2f, 0.6f, 0.6f, 0.6f, false, H, 0.5f, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        restoreTyres();
        EffectAnimation::drifting = r.drifting;
        step(r.accel, r.steer, r.brake, r.speed);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("rear wheel " + std::to_string(i + 2) + ", front wheel " + std::to_string(i));
            const PhysicsWheel& rear = wheel(i + 2);
            EXPECT_NEAR(rear.forwardFriction.stiffness, r.rearForward[i], 1e-4f);
            EXPECT_NEAR(rear.sidewaysFriction.stiffness, r.rearSideways[i], 1e-4f);
            EXPECT_FLOAT_EQ(rear.forwardFriction.extremumSlip, r.rearForwardSlip);
            EXPECT_FLOAT_EQ(rear.sidewaysFriction.extremumSlip, r.rearSidewaysSlip);
            EXPECT_FLOAT_EQ(rear.forwardFriction.asymptoteValue, kRearForward.asymptoteValue) << "only two members change";
            const PhysicsWheel& front = wheel(i);
            EXPECT_FLOAT_EQ(front.forwardFriction.stiffness, r.frontForward);
            EXPECT_FLOAT_EQ(front.sidewaysFriction.stiffness, r.frontSideways);
            EXPECT_FLOAT_EQ(front.forwardFriction.extremumSlip, r.frontForwardSlip);
            EXPECT_FLOAT_EQ(front.sidewaysFriction.extremumSlip, r.frontSidewaysSlip);
            const WheelFrictionCurve& fromF = r.frontFromRear ? kRearForward : kFrontForward;
            const WheelFrictionCurve& fromS = r.frontFromRear ? kRearSideways : kFrontSideways;
            EXPECT_FLOAT_EQ(front.forwardFriction.extremumValue, fromF.extremumValue);
            EXPECT_FLOAT_EQ(front.forwardFriction.asymptoteSlip, fromF.asymptoteSlip);
            EXPECT_FLOAT_EQ(front.sidewaysFriction.asymptoteValue, fromS.asymptoteValue);
        }
        EXPECT_FLOAT_EQ(ctl().m_SteerHelper, r.helper);
        EXPECT_FLOAT_EQ(SkidMarks::skidAt, r.skidAt);
        EXPECT_FLOAT_EQ(body().drag, r.drag);
    }
}

}  // namespace
}  // namespace sk::test
