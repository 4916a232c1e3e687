// End to end in the "Proving Ground" scene: the scene list, the template placement and the keyboard axes, driven
// through the input module as a player (or the scripted driver) would.
#include "VehicleFixture.h"

namespace sk::test {
namespace {

// Loads the real scene from its files and drives the car placed in it, so scene loading, input,
// controller and physics are tested together. Tests set keys and axes, let simulated time pass
// with drive, and then check speed, heading and lights against wide bounds instead of exact
// figures. The scene source has to be set before the scene is loaded, and the car is looked up by
// name afterwards.
struct ProvingGroundTest : VehicleFixture {
    static constexpr double kFrame = 1.0 / 60.0;
    Object* car = nullptr;

    void SetUp() override {
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null car.
        ASSERT_TRUE(engine.loadSceneNow("Proving Ground"));
        car = engine.findObject("Car");
        ASSERT_TRUE(car);
    }
    void drive(double seconds) {
        // Adding 0.5 rounds to the nearest frame count. Without it, a quotient just under 300 for
        // 5 s would be cut to 299.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.runFrame(kFrame);
    }
    Controller& ctl() { return controller(car); }
};

TEST_F(ProvingGroundTest, TheCarStandsStillOnTheGround) {
    drive(2.0);
    EXPECT_EQ(input(car).control, ControlMode::Touch) << "placed as Keyboard, started as Touch";
    EXPECT_LT(ctl().CurrentSpeed(), 0.2f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(wheel(car, i).isGrounded()) << "wheel " << i;
    float y = car->transform().position().y;
    EXPECT_GT(y, -0.1f);
    EXPECT_LT(y, 0.2f);
    EXPECT_NEAR(angleBetween(car->transform().up(), {0, 1, 0}), 0.0f, 1.0f) << "level";
    EXPECT_FALSE(loggedError("")) << "no component failed:\n" << errors();
}

// One continuous drive in which each stage needs the speed left by the one before: five seconds of
// full throttle, one of braking, then a right and a left turn.
TEST_F(ProvingGroundTest, AccelerateBrakeAndTurn) {
    drive(0.5);
    Input::tapKey("K");
    Input::setAxisOverride("Vertical", 1.0f);
    drive(5.0);
    EXPECT_EQ(input(car).control, ControlMode::Keyboard);
    float fast = ctl().CurrentSpeed();
    EXPECT_GT(fast, 20.0f);
    EXPECT_GE(ctl().gearNum(), 1);
    EXPECT_GT(ctl().Revs(), 0.0f);
    glm::vec3 heading = car->transform().forward();
    // A z of 0.99 allows about 8 degrees off the starting direction.
    EXPECT_GT(heading.z, 0.99f) << "straight on with no steering";
    EXPECT_GT(car->transform().position().z, 20.0f);

    // At speed a negative axis brakes instead of reversing, so BrakeInput reads 1.
    Input::setAxisOverride("Vertical", -1.0f);
    drive(1.0);
    float braked = ctl().CurrentSpeed();
    EXPECT_LT(braked, fast - 10.0f) << "a second of braking";
    EXPECT_EQ(ctl().BrakeInput(), 1.0f);
    auto mat = Assets::get<Material>("brake_light");
    ASSERT_TRUE(mat);
    EXPECT_TRUE(mat->isKeywordEnabled("_EMISSION")) << "brake lights on";

    // The light throttle keeps the car moving through the turns, and ends the braking, so the
    // brake lights must go out.
    Input::setAxisOverride("Vertical", 0.6f);
    Input::setAxisOverride("Horizontal", 1.0f);
    float yaw0 = yawOf(car->transform().rotation());
    drive(1.5);
    float turned = deltaAngle(yaw0, yawOf(car->transform().rotation()));
    EXPECT_GT(turned, 20.0f) << "Horizontal +1 turns right";
    EXPECT_FALSE(mat->isKeywordEnabled("_EMISSION"));

    Input::setAxisOverride("Horizontal", -1.0f);
    // Measured again because the right turn has already changed the heading; deltaAngle also copes
    // with a turn that passes the 360 degree wrap.
    yaw0 = yawOf(car->transform().rotation());
    drive(1.5);
    EXPECT_LT(deltaAngle(yaw0, yawOf(car->transform().rotation())), -20.0f) << "and -1 left";
    EXPECT_NEAR(angleBetween(car->transform().up(), {0, 1, 0}), 0.0f, 10.0f) << "still on its wheels";
    EXPECT_FALSE(loggedError("")) << "no component failed:\n" << errors();
}

// From rest the same -1 that braked at speed drives backwards. CurrentSpeed does not show the
// direction, so the velocity is projected on the car's nose, where backwards is negative.
TEST_F(ProvingGroundTest, ReverseFromStandstill) {
    drive(0.5);
    Input::tapKey("K");
    Input::setAxisOverride("Vertical", -1.0f);
    drive(3.0);
    glm::vec3 v = body(car).velocity();
    EXPECT_LT(glm::dot(v, car->transform().forward()), -3.0f) << "backwards at more than 3 m/s";
    EXPECT_EQ(ctl().gearNum(), 0) << "reversing uses the forward gears by speed: under 30 mph, gear 0";
}

// The throttle goes to 0 before the handbrake comes on, so the stop and the lit brake lights are
// the handbrake's doing alone.
TEST_F(ProvingGroundTest, HandbrakeStopsTheCar) {
    drive(0.5);
    Input::tapKey("K");
    Input::setAxisOverride("Vertical", 1.0f);
    drive(3.0);
    Input::setAxisOverride("Vertical", 0.0f);
    Input::setAxisOverride("Jump", 1.0f);
    drive(4.0);
    EXPECT_LT(ctl().CurrentSpeed(), 1.0f);
    EXPECT_TRUE(Assets::get<Material>("brake_light")->isKeywordEnabled("_EMISSION"));
}

}  // namespace
}  // namespace sk::test
