// Every car of the garage after a reverse and at rest: the reverse torque goes when the input goes, and a car
// standing on its springs counts as standing for the drift handling and the drag.
#include <string>

#include "VehicleFixture.h"
#include "game/effects/SkidMarks.h"
#include "tests/support/GameFlags.h"

namespace sk::test {
namespace {

struct RestAndReverseTest : VehicleFixture {
    Object* spawn(int index, glm::vec3 at) {
        auto prefab = Assets::get<Prefab>("car" + std::to_string(index));
        EXPECT_TRUE(prefab) << "assets/templates/car" << index << ".json";
        return prefab ? instantiate(*prefab, at, glm::quat(1, 0, 0, 0)) : nullptr;
    }
    // Touch mode: the values set here stay until the next set.
    static void drive(Object* car, float accel) { input(car).Accel = accel; }
    static float mph(Object* car) { return controller(car).CurrentSpeed(); }
    static float along(Object* car) { return glm::dot(body(car).position(), forwardOf(body(car).rotation())); }
};

TEST_F(RestAndReverseTest, EveryCarStaysPutAfterAReverseAndPullsAwayAsFromRest) {
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE("car" + std::to_string(index));
        resetGameFlags();
        engine.setActiveScene(std::make_unique<Scene>("Rest", 0));
        ground(400.0f);
        Object* fresh = spawn(index, {-6, 0.05f, 0});
        Object* reversed = spawn(index, {6, 0.05f, 0});
        ASSERT_TRUE(fresh && reversed);
        frames(75);  // settled on the springs, no input

        // At rest the solver leaves a speck of velocity; the car still stands: branch C3 and the coasting drag.
        EXPECT_LT(glm::length(body(fresh).velocity()), 0.05f);
        EXPECT_FLOAT_EQ(SkidMarks::skidAt, 0.3f) << "C3 sets the early skid threshold";
        for (int w = 0; w < 2; ++w) {
            EXPECT_FLOAT_EQ(wheel(fresh, w).forwardFriction.stiffness, 1.0f) << "C3 front forward, wheel " << w;
            EXPECT_FLOAT_EQ(wheel(fresh, w).sidewaysFriction.stiffness, 1.0f) << "C3 front sideways, wheel " << w;
        }
        EXPECT_FLOAT_EQ(body(fresh).drag, 0.3f);
        // Braking while standing still is drag rule 1, whatever way the rest noise points.
        drive(fresh, -1);
        frames(1);
        EXPECT_FLOAT_EQ(body(fresh).drag, 0.8f);
        drive(fresh, 0);

        // A second of full reverse, stopped on the handbrake, then let go: the car stays put instead of creeping
        // backwards on the torque the reverse left on the wheels outside the drive.
        drive(reversed, -1);
        frames(50);
        EXPECT_GT(mph(reversed), 3.0f) << "it did reverse";
        drive(reversed, 0);
        input(reversed).Brake = 1;
        for (int i = 0; i < 150 && mph(reversed) > 0.2f; ++i) frames(1);
        input(reversed).Brake = 0;
        frames(150);
        EXPECT_LT(mph(reversed), 1.0f) << "3 s after the release, " << glm::dot(body(reversed).velocity(), forwardOf(body(reversed).rotation())) << " m/s along the nose";
        for (int w = 0; w < 4; ++w) EXPECT_GE(wheel(reversed, w).motorTorque, 0.0f) << "no reverse torque left on wheel " << w;

        // Both pull away: the one that reversed must not drag a reverse torque along.
        const float from[2] = {along(fresh), along(reversed)};
        drive(fresh, 1);
        drive(reversed, 1);
        frames(100);
        const float freshRun = along(fresh) - from[0], reversedRun = along(reversed) - from[1];
        EXPECT_GT(freshRun, 5.0f);
        EXPECT_GT(reversedRun, 0.9f * freshRun) << "2 s of full throttle, fresh car " << freshRun << " m";
    }
}

}  // namespace
}  // namespace sk::test
