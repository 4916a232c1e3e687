// EasySuspension's spring, damper, travel and force point; LightningForAll's shared brake-light material.
#include "VehicleFixture.h"

namespace sk::test {
namespace {

// 1,000 kg on four wheels placed symmetrically about the centre of mass: 250 kg on each.
const char* kRig = R"({
  "name": "Rig",
  "components": [
    {"type": "RigidBody", "mass": 1000, "centerOfMass": [0, 0.3, 0]},
    {"type": "EasySuspension"}
  ],
  "children": [
    {"name": "Box", "components": [{"type": "BoxCollider", "size": [1.6, 0.5, 3.6], "center": [0, 0.3, 0]}]},
    {"name": "W0", "position": [-0.8, 0.1, 1.2], "components": [{"type": "PhysicsWheel", "radius": 0.3}]},
    {"name": "W1", "position": [0.8, 0.1, 1.2], "components": [{"type": "PhysicsWheel", "radius": 0.3}]},
    {"name": "W2", "position": [-0.8, 0.1, -1.2], "components": [{"type": "PhysicsWheel", "radius": 0.3}]},
    {"name": "Axle", "children": [
      {"name": "W3", "position": [0.8, 0.1, -1.2], "components": [{"type": "PhysicsWheel", "radius": 0.3}]}
    ]}
  ]
})";

// Checks two vehicle components by changing their fields, running a frame and reading what they
// wrote. For the suspension, a bare rig with an even load is built above the ground and given one
// frame, so EasySuspension has already set its four wheels when a test begins. A test may then
// change the component or the wheels, and the next frame must show the new result. The brake-light
// tests use a full car instead, setting its InputManager values and reading the shared material.
struct SuspensionTest : VehicleFixture {
    Object* rig = nullptr;
    std::vector<PhysicsWheel*> wheels;
    void SetUp() override {
        ground();
        rig = build(kRig);
        rig->transform().setPosition({0, 0.5f, 0});
        // W3 hangs under "Axle" and not directly under the rig, so finding four wheels proves that
        // the search covers the whole tree.
        wheels = rig->getComponentsInChildren<PhysicsWheel>();
        ASSERT_EQ(wheels.size(), 4u);
        frames(1);
    }
    EasySuspension& es() { return *rig->getComponent<EasySuspension>(); }
};

// The rig sets none of the component's fields, so these figures come from its defaults: frequency
// 10, ratio 0.8 and shift 0.03. The travel is chosen so that the spring, pressed to its target
// position of 0.5, just carries the wheel's load of 250 x 9.81.
TEST_F(SuspensionTest, SpringDamperAndTravelFromFrequencyAndRatio) {
    for (PhysicsWheel* w : wheels) {
        SCOPED_TRACE(w->object().name());
        // Every figure below is worked out from this mass, so the test stops here if the load is
        // not shared evenly.
        ASSERT_NEAR(w->sprungMass(), 250.0f, 0.01f);
        EXPECT_NEAR(w->suspensionSpring.spring, 25000.0f, 0.5f) << "250 x 10²";
        EXPECT_NEAR(w->suspensionSpring.damper, 4000.0f, 0.5f) << "2 x 0.8 x sqrt(25000 x 250)";
        EXPECT_FLOAT_EQ(w->suspensionSpring.targetPosition, 0.5f) << "kept";
        EXPECT_NEAR(w->suspensionDistance, 0.1962f, 1e-4f) << "250 x 9.81 / (0.5 x 25000)";
        // centre of mass 0.3 up, hard point 0.1 up, radius 0.3, shift 0.03.
        EXPECT_NEAR(w->forceAppPointDistance, 0.3f - 0.1f + 0.3f - 0.03f, 1e-5f);
    }
}

// Half the frequency gives a quarter of the spring, 250 x 5² = 6250, and so four times the travel,
// about 0.785. The damper is 2 x 0.5 x sqrt(6250 x 250) = 1250, and a negative shift raises the
// force point to 0.7.
TEST_F(SuspensionTest, ChangesShowInTheNextFrame) {
    es().naturalFrequency = 5.0f;
    es().dampingRatio = 0.5f;
    es().forceShift = -0.2f;
    frames(1);
    for (PhysicsWheel* w : wheels) {
        EXPECT_NEAR(w->suspensionSpring.spring, 6250.0f, 0.5f);
        EXPECT_NEAR(w->suspensionSpring.damper, 1250.0f, 0.5f);
        EXPECT_NEAR(w->suspensionDistance, 250.0f * 9.81f / (0.5f * 6250.0f), 1e-4f);
        EXPECT_NEAR(w->forceAppPointDistance, 0.3f - 0.1f + 0.3f + 0.2f, 1e-5f);
    }
}

// The travel is the load divided by target position times spring, so a zero in either has no
// usable result. The component must then leave the wheel's own travel alone, as it must when told
// not to derive it.
TEST_F(SuspensionTest, TravelKeptWhenItCannotBeDerived) {
    struct Case {
        const char* why;
        float target;
        bool derive;
        float frequency;
    };
    const Case cases[] = {
        {"target position 0", 0.0f, true, 10.0f},
        {"setSuspensionDistance cleared", 0.5f, false, 10.0f},
        {"frequency 0 gives no spring: the travel would be infinite", 0.5f, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        for (PhysicsWheel* w : wheels) {
            JointSpring s = w->suspensionSpring;
            s.targetPosition = c.target;
            w->suspensionSpring = s;
            // No row would work out to 0.33, so finding it again after the frame shows that the
            // travel was not written.
            w->suspensionDistance = 0.33f;
        }
        // Both fields are set in every row, so a row does not inherit the switch or the frequency
        // of the one before.
        es().setSuspensionDistance = c.derive;
        es().naturalFrequency = c.frequency;
        frames(1);
        for (PhysicsWheel* w : wheels) EXPECT_FLOAT_EQ(w->suspensionDistance, 0.33f);
        // An infinite or NaN suspension value would spread through the wheel forces into the
        // body's position.
        EXPECT_TRUE(finite(body(rig).position()));
    }
}

// Adds nothing to the fixture, but gives these tests their own suite name without building the
// suspension rig.
struct BrakeLightTest : VehicleFixture {};

TEST_F(BrakeLightTest, SharedMaterialGlowsWhileBrakingReversingOrHandbraking) {
    Object* car = settledCar();
    auto lights = car->getComponentsInChildren<LightningForAll>();
    ASSERT_EQ(lights.size(), 2u);
    auto mat = lights[0]->brakeMaterial;
    ASSERT_TRUE(mat);
    EXPECT_EQ(lights[1]->brakeMaterial, mat) << "both lights draw with one material";
    EXPECT_EQ(lights[0]->input().get(), &input(car));
    struct Case {
        float accel, brake;
        bool lit;
        const char* why;
    };
    // Lit and dark rows are mixed so that the light is seen going both on and off. A light that
    // only ever switched on would fail at the first dark row after a lit one.
    const Case cases[] = {
        {0, 1, true, "handbrake alone"},   {-1, 0, true, "throttle axis negative: braking or reversing"},
        {-0.1f, 0, true, "any negative throttle"}, {0, 0, false, "no input"},
        {1, 0, false, "driving forward"},  {1, 0.5f, true, "handbrake while driving"},
        {0.5f, 0, false, "off again"},
    };
    InputManager& im = input(car);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        im.Accel = c.accel;
        im.Brake = c.brake;
        frames(1);
        EXPECT_EQ(mat->isKeywordEnabled("_EMISSION"), c.lit);
    }
}

// Only the first light loses its reference; the second still holds the material. Its glow shows
// that an error in one component does not keep the others from updating, and the log must name the
// field that is empty.
TEST_F(BrakeLightTest, AMissingMaterialIsALoggedErrorNotACrash) {
    Object* car = settledCar();
    auto lights = car->getComponentsInChildren<LightningForAll>();
    lights[0]->brakeMaterial.reset();
    input(car).Brake = 1.0f;
    frames(2);
    EXPECT_TRUE(loggedError("brakeMaterial"));
    EXPECT_TRUE(lights[1]->brakeMaterial->isKeywordEnabled("_EMISSION")) << "the other light still works";
}

}  // namespace
}  // namespace sk::test
