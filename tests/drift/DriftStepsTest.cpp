// The drift handling over several steps: softening and snapping back, drift mode off again, the drag in the air,
// and that the engine runs it each physics step and not while time stands still.
#include "DriftFixture.h"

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
