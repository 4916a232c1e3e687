// InputManager: control modes, the keyboard axes, the HUD button operations and the tilt formula.
#include "VehicleFixture.h"

namespace sk::test {
namespace {

// Each test here follows one path: it puts simulated input into the static Input state, runs a
// frame so that the car's InputManager picks its mode and reads that input, and then checks Accel,
// Steer, Brake and Boost. The car has already settled on the ground before a test starts. Order
// matters, because the mode is decided before the axes are read within a frame, and values no mode
// overwrites stay as they were. Since Input is shared by the whole process, each test ends by
// resetting it.
struct InputModesTest : VehicleFixture {
    Object* car = nullptr;
    void SetUp() override {
        car = settledCar();
    }
    void TearDown() override {
        Input::setTouchScreen(false);
        Input::reset();
    }
    InputManager& im() { return input(car); }
    // At 1/60 s a frame is shorter than the 0.02 s physics step, so a single call may run no step
    // at all. Checks that need the controller to have acted use frames() instead.
    void frame(double dt = 1.0 / 60.0) { engine.runFrame(dt); }
};

// A name resolved once must read what the name would, through overrides, a reset and a new input map.
TEST_F(InputModesTest, AResolvedAxisNameReadsWhatTheNameWould) {
    // Made once, before any override or new map, and kept to the end, so every later read goes
    // through a name resolved in the old state.
    const AxisName vertical("Vertical");
    // Compares the two ways of reading and returns the value read by name, so each call below
    // checks both against the expected number.
    auto both = [&] {
        const float byName = Input::getAxisRaw("Vertical");
        EXPECT_EQ(Input::getAxisRaw(vertical), byName);
        return byName;
    };
    EXPECT_EQ(both(), 0.0f);
    Input::setAxisOverride("Vertical", 0.5f);
    EXPECT_EQ(both(), 0.5f);
    Input::setAxisOverride("Vertical", -1.0f);
    EXPECT_EQ(both(), -1.0f) << "a new value for the same override";
    Input::reset();
    EXPECT_EQ(both(), 0.0f) << "the reset dropped the override";

    // This is a copy, so the configure calls below cannot change it and it can restore the map at
    // the end.
    const std::vector<AxisConfig> saved = Input::axes();
    AxisConfig other, moved;
    other.name = "Other";
    other.positiveKeys = {"Up"};
    moved.name = "Vertical";
    moved.positiveKeys = {"W"};
    // "Vertical" now sits second and has only W as a positive key. A resolved name that still
    // pointed at its old place could read "Other", whose key is up, and give 0 instead of 1.
    Input::configure({other, moved});
    Input::setKey("W", true);
    // No engine frame runs in this test, so the input frame is begun by hand for the pressed key
    // to show in the axis.
    Input::beginFrame();
    EXPECT_EQ(both(), 1.0f) << "the axis moved to another place in the map";
    // W is still held, so the 0 comes from the axis being gone and not from the key.
    Input::configure({other});
    EXPECT_EQ(both(), 0.0f) << "no longer set up";
    Input::configure(saved);
}

// A desktop (no touch screen): the first driving input of any of the four axes picks the keyboard and is read in
// that frame; a finger on the screen goes back to touch; after T only K picks the keyboard again.
TEST_F(InputModesTest, OnADesktopTheFirstDrivingInputPicksTheKeyboard) {
    for (const char* axis : {"Vertical", "Horizontal", "Jump", "Fire3"}) {
        SCOPED_TRACE(axis);
        // The round before ended on the keyboard. Starting from touch, with a frame that has no
        // input, ties the switch below to this one axis.
        im().control = ControlMode::Touch;
        frame();
        EXPECT_EQ(im().schemeName(), "TOUCH");
        Input::setAxisOverride(axis, 1.0f);
        frame();
        EXPECT_EQ(im().control, ControlMode::Keyboard);
        EXPECT_EQ(im().schemeName(), "KEYS");
        // An empty override hands the axis back to its real keys and sticks, whereas 0 would go on
        // masking them.
        Input::setAxisOverride(axis, std::nullopt);
        frame();
        EXPECT_EQ(im().control, ControlMode::Keyboard) << "letting go keeps the keyboard";
    }
    EXPECT_EQ(im().Accel, 0.0f);
    Input::setTouch(0, TouchPhase::Began, {100, 100}, {0, 0});
    frame();
    EXPECT_EQ(im().control, ControlMode::Touch) << "a touch brings the on-screen controls back";
    // The finger is lifted before the next part, so that what follows depends on the T key alone
    // and not on a touch still held.
    Input::setTouch(0, TouchPhase::Ended, {100, 100}, {0, 0});
    frame();

    // Writing control directly, as the loop above does, leaves the automatic switch working.
    // Tapping T counts as the player's choice, and the push on Vertical that follows no longer
    // changes the mode.
    Input::tapKey("T");
    frame();
    Input::setAxisOverride("Vertical", 1.0f);
    frame();
    EXPECT_EQ(im().control, ControlMode::Touch) << "the player chose touch with T";
    Input::tapKey("K");
    frame();
    EXPECT_EQ(im().control, ControlMode::Keyboard);
    Input::setAxisOverride("Vertical", std::nullopt);

    // Tilt is left alone, and a car that opts out switches only by K and T.
    im().control = ControlMode::tilt;
    Input::setAxisOverride("Horizontal", 1.0f);
    frame();
    EXPECT_EQ(im().control, ControlMode::tilt);
    EXPECT_EQ(im().schemeName(), "TILT");
    // The Horizontal override is still at 1 here, which would normally pick the keyboard, so only
    // autoKeyboard being false keeps the car on touch.
    im().control = ControlMode::Touch;
    im().autoKeyboard = false;
    frame();
    EXPECT_EQ(im().control, ControlMode::Touch);
    Input::setAxisOverride("Horizontal", std::nullopt);
}

// A gamepad drives in proportion: the left stick steers and drives, the triggers are throttle and brake, and the
// first push of either picks the keyboard scheme on a desktop.
TEST_F(InputModesTest, AGamepadDrivesWithAnalogueStickAndTriggers) {
    // The stick's up direction is negative, so Accel is lefty with its sign turned: -0.6 gives
    // 0.6. Beyond the dead zone a value passes unscaled, as 0.5 gives 0.5. The triggers count as
    // right minus left, 0.9 - 0.4 = 0.5, and only while the stick gives nothing.
    const struct {
        const char* why;
        float leftx, lefty, right, left;
        float accel, steer;
    } rows[] = {
        {"stick a little right and up", 0.5f, -0.6f, 0, 0, 0.6f, 0.5f},
        {"within the dead zone: nothing", 0.1f, -0.15f, 0, 0, 0, 0},
        {"right trigger part way: throttle", 0, 0, 0.7f, 0, 0.7f, 0},
        {"left trigger: brake and reverse", 0, 0, 0, 0.5f, -0.5f, 0},
        {"both triggers: the difference", 0, 0, 0.9f, 0.4f, 0.5f, 0},
        {"the stick wins over the triggers", -1, 0.8f, 1, 0, -0.8f, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // All four axes are set in every row, zeros included, so nothing carries over from the row
        // before.
        Input::setGamepadAxis("leftx", r.leftx);
        Input::setGamepadAxis("lefty", r.lefty);
        Input::setGamepadAxis("righttrigger", r.right);
        Input::setGamepadAxis("lefttrigger", r.left);
        frame();
        EXPECT_NEAR(im().Accel, r.accel, 1e-6f);
        EXPECT_NEAR(im().Steer, r.steer, 1e-6f);
        if (r.accel != 0 || r.steer != 0) EXPECT_EQ(im().control, ControlMode::Keyboard);
    }
    for (const char* a : {"leftx", "lefty", "righttrigger", "lefttrigger"}) Input::setGamepadAxis(a, 0);
}

// Tilt settings: sensitivity 1 and no calibration is the plain formula; calibration takes the present lean as
// straight ahead; both are kept in the store and read by the next car.
TEST_F(InputModesTest, TiltSensitivityAndCalibrationAreKeptInTheStore) {
    im().control = ControlMode::tilt;
    Input::setAcceleration({0.3f, 0, -1});
    frame(1.0 / 60.0);
    // The lean is multiplied by the frame time and by 12: 0.3 / 60 x 12 = 0.06.
    EXPECT_NEAR(im().Steer, 0.3f / 60.0f * 12.0f, 1e-6f);
    im().CalibrateTilt();
    frame(1.0 / 60.0);
    EXPECT_NEAR(im().Steer, 0.0f, 1e-6f) << "the calibrated lean steers straight";
    im().SetTiltSensitivity(2.0f);
    Input::setAcceleration({0.5f, 0, -1});
    frame(1.0 / 60.0);
    // Only the lean beyond the calibrated 0.3 counts: (0.5 - 0.3) / 60 x 12 x 2 = 0.08.
    EXPECT_NEAR(im().Steer, 0.2f / 60.0f * 12.0f * 2.0f, 1e-5f);
    // The store holds whole numbers: the neutral lean in thousandths (0.3 as 300) and the
    // sensitivity in hundredths (2.0 as 200). The default of -1 would show that a key was not
    // written.
    EXPECT_EQ(prefs->getInt("TiltNeutral", -1), 300);
    EXPECT_EQ(prefs->getInt("TiltSensitivity", -1), 200);
    im().SetTiltSensitivity(100.0f);
    EXPECT_FLOAT_EQ(im().tiltSensitivity, 4.0f) << "clamped";
    // Comparisons with NaN are false, so limits alone could let it through and every later
    // steering value would become NaN. The value set before must stay.
    im().SetTiltSensitivity(std::nanf(""));
    EXPECT_FLOAT_EQ(im().tiltSensitivity, 4.0f) << "a NaN is ignored";

    // The new car reads the store when it starts, in the frame below. It gets 4 and not 100, so it
    // is the clamped value that was stored.
    Object* next = spawnCar({8, 0.05f, 0});
    frame();
    EXPECT_FLOAT_EQ(input(next).tiltSensitivity, 4.0f);
    EXPECT_NEAR(input(next).tiltNeutral, 0.3f, 1e-6f);
    Input::setAcceleration({0, 0, -1});
}

// With a touch screen a driving input does not pick the keyboard: the held Vertical axis does
// nothing until K is tapped. It also shows that a car starts on touch whatever mode its template
// gives.
TEST_F(InputModesTest, KeyboardCarStartsOnTouchUntilK) {
    Input::setTouchScreen(true);  // a phone: only K picks the keyboard
    EXPECT_EQ(im().control, ControlMode::Touch) << "the template says Keyboard";
    EXPECT_EQ(im().car().get(), &controller(car));
    Input::setAxisOverride("Vertical", 1.0f);
    frame();
    EXPECT_EQ(im().Accel, 0.0f) << "touch mode reads no axes";
    Input::tapKey("K");
    frame();
    EXPECT_EQ(im().control, ControlMode::Keyboard);
    EXPECT_EQ(im().Accel, 1.0f) << "read in the same frame as K";
}

// When both keys arrive in one frame T has the last word, and this is settled before the axes are
// read. Accel and Steer therefore keep their starting 0 although both axes are held.
TEST_F(InputModesTest, KAndTInOneFrameLeaveTouchAndReadNothing) {
    Input::setAxisOverride("Vertical", 1.0f);
    Input::setAxisOverride("Horizontal", -1.0f);
    Input::tapKey("K");
    Input::tapKey("T");
    frame();
    EXPECT_EQ(im().control, ControlMode::Touch);
    EXPECT_EQ(im().Accel, 0.0f);
    EXPECT_EQ(im().Steer, 0.0f);
}

// K is tapped once, so the first row's frame both switches and reads, and the later rows rely on
// the mode staying. The last row shows that zeros are written too and do not leave the old values
// standing.
TEST_F(InputModesTest, KeyboardReadsAllFourAxesEveryFrame) {
    Input::tapKey("K");
    const struct {
        float vertical, horizontal, jump, fire3;
    } rows[] = {{1, -1, 1, 1}, {-1, 1, 0, 0}, {0, 0, 0, 0}};
    for (const auto& r : rows) {
        Input::setAxisOverride("Vertical", r.vertical);
        Input::setAxisOverride("Horizontal", r.horizontal);
        Input::setAxisOverride("Jump", r.jump);
        Input::setAxisOverride("Fire3", r.fire3);
        frame();
        EXPECT_EQ(im().Accel, r.vertical);
        EXPECT_EQ(im().Steer, r.horizontal);
        EXPECT_EQ(im().Brake, r.jump);
        EXPECT_EQ(im().Boost, r.fire3) << "Fire3 is the boost";
    }
}

// Goes through the real key map instead of overrides. The second half uses the other keys of the
// same axes, Down and Left, for the negative ends, and lets go of them before the stick is tried.
TEST_F(InputModesTest, RealKeysFeedTheAxes) {
    Input::tapKey("K");
    frame();
    Input::setKey("W", true);
    Input::setKey("D", true);
    Input::setKey("Space", true);
    Input::setKey("Left Shift", true);
    frame();
    EXPECT_EQ(im().Accel, 1.0f);
    EXPECT_EQ(im().Steer, 1.0f) << "D steers right";
    EXPECT_EQ(im().Brake, 1.0f);
    EXPECT_EQ(im().Boost, 1.0f);
    Input::setKey("W", false);
    Input::setKey("D", false);
    Input::setKey("Down", true);
    Input::setKey("Left", true);
    Input::setKey("Space", false);
    Input::setKey("Left Shift", false);
    frame();
    EXPECT_EQ(im().Accel, -1.0f);
    EXPECT_EQ(im().Steer, -1.0f);
    EXPECT_EQ(im().Brake, 0.0f) << "released keys return the values to 0";
    EXPECT_EQ(im().Boost, 0.0f);
    Input::setKey("Down", false);
    Input::setKey("Left", false);
    Input::setGamepadAxis("lefty", -0.8f);
    frame();
    EXPECT_FLOAT_EQ(im().Accel, 0.8f) << "stick up drives forward";
}

// A mode change does not clear the values: Accel stays at 1 after T even when the axis goes to -1.
// Because T was tapped, that push does not bring the keyboard back either.
TEST_F(InputModesTest, SwitchingModesKeepsTheValues) {
    Input::tapKey("K");
    Input::setAxisOverride("Vertical", 1.0f);
    Input::setAxisOverride("Jump", 1.0f);
    frame();
    Input::tapKey("T");
    frame();
    Input::setAxisOverride("Vertical", -1.0f);
    frame();
    EXPECT_EQ(im().control, ControlMode::Touch);
    EXPECT_EQ(im().Accel, 1.0f) << "the last keyboard value stays until a button changes it";
    EXPECT_EQ(im().Brake, 1.0f);
}

TEST_F(InputModesTest, ButtonsSetTheValuesInTouchMode) {
    im().callMethod("AccelInput", 0.7);
    im().callMethod("SteerInput", -0.4);
    im().callMethod("BrakeInput", 1.0);
    frames(3);
    EXPECT_FLOAT_EQ(im().Accel, 0.7f) << "a press with no release stays";
    EXPECT_FLOAT_EQ(im().Steer, -0.4f);
    EXPECT_FLOAT_EQ(im().Brake, 1.0f);
    EXPECT_FLOAT_EQ(controller(car).AccelInput(), 0.7f) << "handed to Move each physics step";
    EXPECT_FLOAT_EQ(controller(car).CurrentSteerAngle(), -12.0f);
}

// Another component's write to Brake lasts in touch mode. In keyboard mode it is gone at the next
// read of the Jump axis, which is 0 here.
TEST_F(InputModesTest, KeyboardOverwritesAHandbrakeSetByAnotherComponent) {
    im().Brake = 1.0f;
    frame();
    EXPECT_EQ(im().Brake, 1.0f) << "touch mode keeps it";
    Input::tapKey("K");
    frame();
    EXPECT_EQ(im().Brake, 0.0f) << "the Jump axis is read every frame";
}

// Each frame's steering is computed afresh and not added up: the second case gives 0.5 / 30 x 12 =
// 0.2, not 0.3 on top of the first. Only the sideways part of the acceleration enters the result.
TEST_F(InputModesTest, TiltSteersByAccelerometerTimesFrameTime) {
    struct Case {
        double dt;
        float accelX, steer;
        const char* why;
    };
    const Case cases[] = {
        {1.0 / 60.0, 0.5f, 0.1f, "60 fps: 0.5 x 1/60 x 12"},
        {1.0 / 30.0, 0.5f, 0.2f, "30 fps steers twice as hard for the same tilt"},
        {1.0 / 60.0, -0.25f, -0.05f, "tilted the other way"},
    };
    im().control = ControlMode::tilt;
    im().Accel = 0.6f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Input::setAcceleration({c.accelX, -1.0f, 0.0f});
        frame(c.dt);
        EXPECT_NEAR(im().Steer, c.steer, 1e-6f);
        EXPECT_FLOAT_EQ(im().Accel, 0.6f) << "tilt only steers; the throttle is the HUD's";
    }
    im().control = ControlMode::Touch;
    Input::setAcceleration({1.0f, -1.0f, 0.0f});
    frame(1.0 / 30.0);
    EXPECT_NEAR(im().Steer, -0.05f, 1e-6f) << "touch mode leaves the last tilt value";
    // Called directly, it takes no notice of the mode, which is still touch. It uses the last
    // frame's time of 1/30 s: 1 / 30 x 12 = 0.4.
    im().TiltControl();
    EXPECT_NEAR(im().Steer, 12.0f / 30.0f, 1e-6f) << "the bound event reads the tilt once";
}

// Reads the field through the type information, which gives a mode as its name and falls back to
// the bare number for a value without one. A frame leaves such a value unchanged.
TEST_F(InputModesTest, ControlModeReadsAsItsName) {
    const TypeInfo& t = typeOf<InputManager>();
    ScenePathContext ctx;
    im().control = ControlMode::tilt;
    EXPECT_EQ(t.field("control")->get(&im(), ctx), "tilt");
    im().control = static_cast<ControlMode>(0);
    EXPECT_EQ(t.field("control")->get(&im(), ctx), 0) << "0 has no name";
    frame();
    EXPECT_EQ(im().control, static_cast<ControlMode>(0)) << "and behaves as Touch";
}

}  // namespace
}  // namespace sk::test
