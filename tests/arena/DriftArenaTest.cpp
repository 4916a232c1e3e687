// "Drift" end to end, in this process as the program runs it headless: the chosen car, a scripted drift through
// the touch controls and the HUD's buttons, the pause, a crash into the wall and the repair.
#include <cmath>
#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace sk::test {
namespace {

// Drives the whole arena scene through the player's own inputs and checks what the car, HUD and
// stored balance do in response. Each test calls start() first: it loads the scene and fills the
// three pointers, which are null until then. After that a test presses controls with finger() or
// click(), steps time with frames() or seconds(), and reads the result from components and from
// static flags such as CarEffects::collisionBool. Nothing moves between steps, so a check sees the
// state the last step left.
struct DriftArena : ::testing::Test {
    Game g;
    Object* car = nullptr;
    Controller* ctl = nullptr;
    SkidMarks* skid = nullptr;

    void start(int selected) {
        // Must come before the load, since the scene picks its car from this preference: 8 gives
        // "Car8".
        g.prefs->setInt("SelectedVehicle", selected);
        ASSERT_TRUE(g.load("Drift"));
        g.seconds(1.25);  // the loading cover goes after a second
        car = selectObject(*g.engine, "@Controller");
        ASSERT_TRUE(car);
        ctl = car->getComponent<Controller>();
        skid = car->getComponent<SkidMarks>();
    }
    // The side to drift round: the one whose circle (about 20 m across, ahead of the car) stays clear of the
    // walls and the barrier islands.
    const char* roomySide() const {
        glm::vec3 p = car->transform().position(), f = car->transform().forward(), r = car->transform().right();
        // Takes the middle of a candidate circle and looks only at x and z; height plays no part.
        auto clear = [](glm::vec3 c) {
            bool inside = std::abs(c.x) < 55 && std::abs(c.z) < 55;
            // Folding x about zero covers both islands with one test: it is true for 4 < |x| < 52
            // while |z| < 34.
            bool islands = std::abs(std::abs(c.x) - 28) < 24 && std::abs(c.z) < 34;
            return inside && !islands;
        };
        // Only the right-hand circle is tested; left is the fallback. From the middle facing +z
        // the right-hand centre is (20, 30): | 20 - 28 | = 8 is under 24 and 30 is under 34, so it
        // falls on an island and the answer is left.
        return clear(p + f * 30.0f + r * 20.0f) ? "VehicleCanvas/Right" : "VehicleCanvas/Left";
    }
    std::string checksum() {
        // Two equal checksums stand for the same body shape. A reply without one gives an empty
        // string, so callers check that their baseline isn't empty before comparing.
        nlohmann::json m = g.request({{"do", "mesh"}, {"object", "@CarEffects"}});
        EXPECT_TRUE(m["ok"].get<bool>()) << m.dump();
        return m.value("checksum", "");
    }
};

TEST_F(DriftArena, MakesTheChosenCar) {
    start(8);
    EXPECT_EQ(car->name(), "Car8");
    EXPECT_EQ(GameControl::selectedVehicle, 8);
    // The pay rate for car 8, which the slide test below relies on for its 25 a second.
    EXPECT_EQ(skid->addCurrency, 25);
    EXPECT_FALSE(selectObject(*g.engine, "HUD/Pause Canvas/Loading")->activeSelf()) << "the loading cover went";
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    Object* rig = cam->object().parent();
    ASSERT_TRUE(rig && rig->getComponent<CameraController>());
    EXPECT_EQ(rig->getComponent<CameraController>()->car().get(), car) << "the scene's main camera rides the car's rig";
    EXPECT_FALSE(rig->parent()) << "which let go of the car";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(DriftArena, ASlidePaysWhileItLastsAndNotWhilePaused) {
    start(8);
    const int before = g.currency();
    // A finger stays down until "ended" is sent with the same id, so throttle (0), steering (1)
    // and handbrake (2) can be held together.
    g.finger(0, "VehicleCanvas/Accelerate", "began");
    g.seconds(3.2);
    EXPECT_GT(ctl->CurrentSpeed(), 40.0f) << "on the throttle";
    EXPECT_EQ(g.currency(), before) << "driving straight pays nothing";

    // Chosen after the straight run, because the answer depends on where the car is now and which
    // way it faces.
    const char* side = roomySide();
    g.finger(1, side, "began");
    g.finger(2, "VehicleCanvas/Handbrake", "began");
    // A short pull on the handbrake starts the slide; throttle and steering stay held to keep it
    // going.
    g.seconds(0.2);
    g.finger(2, "VehicleCanvas/Handbrake", "ended");
    ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Drift Button")["clicked"].get<bool>());
    EXPECT_TRUE(EffectAnimation::drifting) << "the drift button switched drift mode on";

    // Frame by frame, the stored balance follows the slide: 25 a second while the sampled wheel slides at or past
    // the threshold above 20 mph, nothing otherwise.
    const int atSlide = g.currency();
    double slideSeconds = 0;
    for (int i = 0; i < 180; ++i) {
        g.frames(1);
        // Sampled after each frame with the conditions for pay, so the sum is the time that should
        // have earned. A frame in collision doesn't count.
        if (skid->currentfrictionvalue >= SkidMarks::skidAt && ctl->CurrentSpeed() > 20.0f && !CarEffects::collisionBool)
            slideSeconds += Game::kFrame;
    }
    const int earned = g.currency() - atSlide;
    // Without this, a run with no slide would pass the next check as 0 against 0.
    EXPECT_GT(slideSeconds, 0.5) << "car 8 holds a slide in drift mode";
    // A 2 s slide should earn 50. The 1.5 of slack is worth 0.06 s of pay and absorbs whole-number
    // balances and frames at the edge of a slide.
    EXPECT_NEAR(earned, 25.0 * slideSeconds, 1.5) << "25 a second of slide";
    // The HUD shows the total rounded to the nearest whole number, so 49.6 reads "50".
    EXPECT_EQ(selectObject(*g.engine, "@SkidMarks")->find("Gauges/Drift Total")->getComponent<Text>()->text,
              std::to_string(static_cast<int>(std::lround(skid->CurrentCurrency))));

    // Throttle and steering are still held here, so it is the pause and not a released control
    // that must stop the pay.
    ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Pause")["clicked"].get<bool>());
    EXPECT_TRUE(PauseMenu::gameIsPaused);
    const int paused = g.currency();
    const float total = skid->CurrentCurrency;
    g.seconds(2);
    EXPECT_EQ(g.currency(), paused) << "nothing is earned while paused";
    EXPECT_EQ(skid->CurrentCurrency, total);
    ASSERT_TRUE(g.click("HUD/Pause Canvas/Pause Panel/Window/Resume")["clicked"].get<bool>());
    EXPECT_FALSE(PauseMenu::gameIsPaused);

    // Off the throttle and the steering the slide dies away, and so do the earnings.
    g.finger(0, "VehicleCanvas/Accelerate", "ended");
    g.finger(1, side, "ended");
    // Time for the slide to end before the balance is read; the following second must then add
    // nothing.
    g.seconds(4);
    const int settled = g.currency();
    g.seconds(1);
    EXPECT_EQ(g.currency(), settled) << "no slide, no pay";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(DriftArena, AMetalWallDentsTheCarThrowsSparksAndRepairMendsIt) {
    start(8);
    // Taken before the crash, as the baseline for both the dent and the repair.
    const std::string whole = checksum();
    ASSERT_FALSE(whole.empty());
    // Square on to the north wall, 35 m short of it.
    car->getComponent<RigidBody>()->teleport({0, 0.05f, 45}, glm::quat(1, 0, 0, 0));
    g.frames(2);
    g.finger(0, "VehicleCanvas/Accelerate", "began");
    bool hit = false;
    // Stops at the first frame that reports the hit. The flag clears again later, so a single look
    // after a fixed wait could miss it.
    for (int i = 0; i < 360 && !hit; ++i) {
        g.frames(1);
        hit = CarEffects::collisionBool;
    }
    ASSERT_TRUE(hit) << "reached the wall";
    g.finger(0, "VehicleCanvas/Accelerate", "ended");
    // Looked up straight after the hit, because the sparks last only a few seconds.
    EXPECT_TRUE(g.engine->findObject("Sparks")) << "sparks off the metal";
    EXPECT_NE(checksum(), whole) << "the body is dented";
    g.seconds(3);
    EXPECT_FALSE(g.engine->findObject("Sparks")) << "the sparks are gone a few seconds later";
    EXPECT_FALSE(CarEffects::collisionBool);

    ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Repair")["clicked"].get<bool>());
    EXPECT_EQ(checksum(), whole) << "repair puts the body back";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(DriftArena, ARockThrowsGritAndTheDirtPatchIsTerrain) {
    start(3);
    RigidBody* body = car->getComponent<RigidBody>();
    // Into the dirt patch (south-east), then out of it.
    body->teleport({48, 0.05f, -48}, glm::quat(1, 0, 0, 0));
    // The flag follows the trigger volume as frames run, not the teleport call itself, so the car
    // needs a few frames there.
    g.frames(3);
    EXPECT_TRUE(SkidMarks::terraintrigged) << "inside the \"Terrain\" volume";
    body->teleport({0, 0.05f, -20}, glm::quat(1, 0, 0, 0));
    g.frames(3);
    EXPECT_FALSE(SkidMarks::terraintrigged) << "and out of it";

    // Facing the north-west rock from 20 m, on the throttle.
    const glm::vec3 rock{-62, 0.05f, 58};
    // The start is (-62, 0.05, 38). The identity rotation faces +z, so the rock lies dead ahead
    // and no steering is needed.
    const glm::vec3 from = rock + glm::vec3(0, 0, -20);
    body->teleport(from, glm::quat(1, 0, 0, 0));
    g.frames(2);
    g.finger(0, "VehicleCanvas/Accelerate", "began");
    bool hit = false;
    for (int i = 0; i < 300 && !hit; ++i) {
        g.frames(1);
        hit = CarEffects::collisionBool;
    }
    g.finger(0, "VehicleCanvas/Accelerate", "ended");
    ASSERT_TRUE(hit) << "reached the rock";
    EXPECT_TRUE(g.engine->findObject("Rock Sparks")) << "grit off the rock";
    // Needs a lookup by whole name, since "Rock Sparks" exists at this moment and contains
    // "Sparks".
    EXPECT_FALSE(g.engine->findObject("Sparks")) << "not metal sparks";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(DriftArena, TheCameraButtonCyclesThreeViews) {
    start(0);
    ASSERT_EQ(Camera::displayed()->object().name(), "Main Camera") << "the chase view first";
    std::vector<std::string> shown;
    // Four presses for three views: the last one shows that the cycle wraps round to the hood.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Camera")["clicked"].get<bool>());
        g.frames(1);
        shown.push_back(Camera::displayed()->object().name());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Hood Camera", "Far Camera", "Main Camera", "Hood Camera"}));
    EXPECT_EQ(Camera::main(), Camera::displayed()) << "the engine sound follows the view shown";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(DriftArena, ThePausePanelSwitchesToTiltAndBack) {
    start(5);
    Object* touch = selectObject(*g.engine, "VehicleCanvas");
    Object* tilt = car->find("TiltCanvas");
    ASSERT_TRUE(touch && tilt);
    // Exactly one of the two canvases is active at a time; the checks after each switch look for
    // the same rule.
    ASSERT_TRUE(touch->activeSelf() && !tilt->activeSelf());
    InputManager* im = car->getComponent<InputManager>();

    ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Pause")["clicked"].get<bool>());
    ASSERT_TRUE(g.click("HUD/Pause Canvas/Pause Panel/Window/Tilt Controls")["clicked"].get<bool>());
    EXPECT_EQ(im->control, ControlMode::tilt);
    EXPECT_FALSE(touch->activeSelf());
    EXPECT_TRUE(tilt->activeSelf());
    EXPECT_FALSE(PauseMenu::gameIsPaused) << "and play goes on";
    // The tilt HUD's own throttle drives the car.
    g.finger(0, car->path() + "/TiltCanvas/Accelerate", "began");
    g.seconds(1);
    EXPECT_EQ(im->Accel, 1.0f);
    EXPECT_GT(ctl->CurrentSpeed(), 5.0f);
    g.finger(0, car->path() + "/TiltCanvas/Accelerate", "ended");
    g.frames(2);
    EXPECT_EQ(im->Accel, 0.0f);

    // Choosing a scheme closed the pause window, so it has to be opened again for the way back.
    ASSERT_TRUE(g.click("HUD/HUD Canvas/Buttons/Pause")["clicked"].get<bool>());
    ASSERT_TRUE(g.click("HUD/Pause Canvas/Pause Panel/Window/Touch Controls")["clicked"].get<bool>());
    EXPECT_EQ(im->control, ControlMode::Touch);
    EXPECT_TRUE(touch->activeSelf());
    EXPECT_FALSE(tilt->activeSelf());
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

}  // namespace
}  // namespace sk::test
