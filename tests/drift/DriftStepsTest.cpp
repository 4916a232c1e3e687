// The drift handling over several steps: softening and snapping back, drift mode off again, the drag in the air,
// and that the engine runs it each physics step and not while time stands still.
#include "DriftFixture.h"
#include "engine/math/Math.h"

namespace sk::test {
namespace {

TEST_F(DriftFixture, HeldHandbrakeTurnSettlesAtPointSevenThenSnapsBack) {
    settledCar();
    float last = wheel(2).sidewaysFriction.stiffness;
    for (int i = 0; i < 40; ++i) {
        step(0, 1, 1, 3);
        float now = wheel(2).sidewaysFriction.stiffness;
        EXPECT_LE(now, last) << "step " << i << ": never back up";
        EXPECT_GE(now, 0.7f) << "step " << i << ": never past the target";
        last = now;
    }
    for (int w = 2; w < 4; ++w) {
        EXPECT_FLOAT_EQ(wheel(w).forwardFriction.stiffness, 0.7f) << w;
        EXPECT_FLOAT_EQ(wheel(w).sidewaysFriction.stiffness, 0.7f) << w;
    }
    // Letting go of the steering at low forward speed: the firm grip is back in one step.
    step(1, 0, 0, 3);
    for (int w = 2; w < 4; ++w) {
        EXPECT_FLOAT_EQ(wheel(w).forwardFriction.stiffness, 2.0f) << w;
        EXPECT_FLOAT_EQ(wheel(w).sidewaysFriction.stiffness, 1.8f) << w;
    }
}

TEST_F(DriftFixture, LeavingDriftModeKeepsTheLooseSlipsWhereNoBranchWrites) {
    settledCar();
    restoreTyres();
    EffectAnimation::drifting = true;
    step(1, 0, 0, 37.5f);
    EffectAnimation::drifting = false;
    // Standing (C3) writes only the front pair, from the rear curves that drift mode loosened.
    step(0, 0, 0, 0);
    for (int w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        EXPECT_FLOAT_EQ(wheel(w).forwardFriction.extremumSlip, 0.6f);
        EXPECT_FLOAT_EQ(wheel(w).sidewaysFriction.extremumSlip, 0.6f);
    }
    EXPECT_FLOAT_EQ(wheel(0).sidewaysFriction.stiffness, 1.0f);
    EXPECT_FLOAT_EQ(wheel(2).sidewaysFriction.stiffness, 0.6f) << "the rear keeps drift mode's grip";
    EXPECT_FLOAT_EQ(wheel(2).forwardFriction.stiffness, kRearForward.stiffness);
}

TEST_F(DriftFixture, DragInTheAir) {
    car = build(carJson(60.0f));
    input().setEnabled(false);
    frames(1);
    ASSERT_FALSE(wheel(0).isGrounded());
    struct Case {
        const char* why;
        float accel, brake;
        float drag;
    } cases[] = {
        {"coasting in the air: no drag", 0, 0, 0},
        {"throttle in the air", 1, 0, 0},
        {"handbrake in the air still drags", 0, 1, 0.8f},
        {"braking while moving forward drags without ground", -1, 0, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        step(c.accel, 0, c.brake, 10);
        EXPECT_FLOAT_EQ(body().drag, c.drag);
    }
}

TEST_F(DriftFixture, RunsEveryPhysicsStepAndNotWhilePaused) {
    settledCar();
    restoreTyres();
    input().setEnabled(true);  // Touch mode: the values below stay as set
    input().Steer = 1;
    input().Brake = 1;
    frames(1);
    const float once = wheel(2).sidewaysFriction.stiffness;
    EXPECT_LT(once, kRearSideways.stiffness) << "the first step softened the rear";
    EXPECT_FLOAT_EQ(body().drag, 0.8f);

    engine.time().timeScale = 0.0f;
    frames(10);
    EXPECT_FLOAT_EQ(wheel(2).sidewaysFriction.stiffness, once) << "no steps while time stands still";
    engine.time().timeScale = 1.0f;
    frames(3);
    EXPECT_LT(wheel(2).sidewaysFriction.stiffness, once);
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// The drift assist from one sliding state: how much the yaw rate changes over one physics step.
struct AssistCase {
    const char* why;
    bool driftMode;
    float accel, steer, brake;
    float assist;
    int expect;  // +1: the nose swings further out than without the assist, -1: back in, 0: no different
};

TEST_F(DriftFixture, DriftAssistPullsTheSlipTowardsItsAngleOnlyWhileTheSlideIsDriven) {
    // Sliding at 12 m/s in a right-hander with 20 degrees of slip, short of the 40 the car asks for; then again at
    // 60 degrees, past it.
    const AssistCase cases[] = {
        {"drift mode, power on: the tail is pushed further out", true, 1, 1, 0, 1, +1},
        {"drift mode, steering only", true, 0, 1, 0, 1, +1},
        {"handbrake turn without drift mode", false, 0, 1, 1, 1, +1},
        {"lifting off with the wheel straight lets the slide go", true, 0, 0, 0, 1, 0},
        {"no drift mode, no handbrake: plain driving is never assisted", false, 1, 1, 0, 1, 0},
        {"assist 0 is off", true, 1, 1, 0, 0, 0},
    };
    auto yawChange = [&](const AssistCase& c, float slipDegrees, float assist) {
        settledCar();
        ctl().m_DriftAssist = assist;
        ctl().m_DriftAngle = 40.0f;
        EffectAnimation::drifting = c.driftMode;
        input().setEnabled(true);  // touch mode: the values below stay
        input().Accel = c.accel;
        input().Steer = c.steer;
        input().Brake = c.brake;
        // The velocity points left of the nose: the tail is out to the left, as in a right-hander.
        body().setVelocity(body().rotation() * glm::vec3(-std::sin(slipDegrees * kDegToRad), 0, std::cos(slipDegrees * kDegToRad)) * 12.0f);
        body().setAngularVelocity(glm::vec3(0.0f));
        frames(1);
        const float change = body().angularVelocity().y;
        EffectAnimation::drifting = false;
        Object::destroy(car);
        frames(1);
        return change;
    };
    for (const AssistCase& c : cases) {
        SCOPED_TRACE(c.why);
        for (float slip : {20.0f, 60.0f}) {
            const float with = yawChange(c, slip, c.assist), without = yawChange(c, slip, 0.0f);
            // Short of the angle the nose turns right (into the turn, the tail out further); past it, back left.
            const int sign = slip < 40.0f ? +1 : -1;
            if (c.expect == 0) EXPECT_NEAR(with, without, 1e-4f) << slip;
            else EXPECT_GT((with - without) * static_cast<float>(sign * c.expect), 0.02f) << slip;
        }
    }
}

}  // namespace
}  // namespace sk::test
