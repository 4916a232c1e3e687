// Gearbox, revs and the speed label. The car hangs in the air with its input manager off, and each Move is one
// gearbox step at the velocity the test sets (no physics step runs in between).
#include <cmath>

#include "engine/ui/Text.h"
#include "VehicleFixture.h"

namespace sk::test {
namespace {

constexpr float kMph = 2.2369363f;

struct GearboxTest : VehicleFixture {
    Object* car = nullptr;
    void SetUp() override {
        car = spawnCar({0, 60, 0});
        controller(car).m_Topspeed = 1e6f;  // no speed cap in the way
        frames(1);                          // set-up, and one 0.02 s frame: Move's step time below
        input(car).setEnabled(false);
    }
    Controller& ctl() { return controller(car); }
    // Sets a speed whose reading in mph is exactly `mph` when one exists next to mph / 2.2369363.
    void setMph(float mph) {
        float v = mph / kMph;
        for (int i = 0; i < 16 && v * kMph != mph; ++i) v = std::nextafter(v, v * kMph < mph ? 1e9f : 0.0f);
        body(car).setVelocity({0, 0, v});
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) ctl().Move(0, 0, 0, 0, 0);
    }
};

TEST_F(GearboxTest, AtRestGearZeroAndNoRevs) {
    setMph(0);
    step(50);
    EXPECT_EQ(ctl().gearNum(), 0);
    EXPECT_NEAR(ctl().gearFactor(), 0.0f, 1e-5f);
    EXPECT_NEAR(ctl().Revs(), 0.0f, 1e-5f);
}

TEST_F(GearboxTest, BoundaryAtThirtyMphHasNoHysteresis) {
    setMph(30.0f);
    ASSERT_EQ(ctl().CurrentSpeed(), 30.0f);
    step();
    EXPECT_EQ(ctl().gearNum(), 0) << "f = 0.2 is not above 0.2";
    setMph(30.1f);
    step();
    EXPECT_EQ(ctl().gearNum(), 1);
    setMph(30.0f);
    step();
    EXPECT_EQ(ctl().gearNum(), 1) << "in gear 1, f = 0.2 is not below 0.2";
    setMph(29.9f);
    step();
    EXPECT_EQ(ctl().gearNum(), 0) << "the same boundary, downwards";
}

TEST_F(GearboxTest, OneGearPerStep) {
    setMph(100.0f);
    int expected[] = {1, 2, 3, 3, 3};
    for (int g : expected) {
        step();
        EXPECT_EQ(ctl().gearNum(), g);
    }
    setMph(200.0f);
    step(10);
    EXPECT_EQ(ctl().gearNum(), 4) << "above 150 mph the top gear holds";
    step(200);
    EXPECT_NEAR(ctl().gearFactor(), 1.0f, 1e-4f) << "the gear factor's target is clamped to 1";
    EXPECT_NEAR(ctl().Revs(), 1.0f, 1e-4f);
    setMph(0.0f);
    step();
    EXPECT_EQ(ctl().gearNum(), 3) << "down one gear per step too";
}

TEST_F(GearboxTest, RevsWithinAGear) {
    struct Case {
        float boundary;
        float revs;
        const char* why;
    };
    // 45 mph is halfway through gear 1 (30-60): low = ULerp(0, b, CurveFactor(0.2) = 0.36), high = ULerp(b, 1, 0.2).
    const Case cases[] = {
        {1.0f, 0.68f, "boundary 1: 0.36 -> 1, halfway 0.68"},
        {0.5f, 0.39f, "boundary 0.5: 0.18 -> 0.6, halfway 0.39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ctl().m_RevRangeBoundary = c.boundary;
        setMph(45.0f);
        step(300);
        EXPECT_EQ(ctl().gearNum(), 1);
        EXPECT_NEAR(ctl().gearFactor(), 0.5f, 1e-4f);
        EXPECT_NEAR(ctl().Revs(), c.revs, 1e-4f);
    }
}

TEST_F(GearboxTest, RevsFallGraduallyAfterAChangeUp) {
    setMph(29.9f);
    step(200);
    ASSERT_EQ(ctl().gearNum(), 0);
    float top = ctl().Revs();
    EXPECT_GT(top, 0.99f);
    setMph(30.1f);
    step();
    ASSERT_EQ(ctl().gearNum(), 1);
    EXPECT_GT(ctl().gearFactor(), 0.99f) << "the factor was computed in gear 0, before the change";
    // At a 0.02 s step the factor moves a tenth of the way to its new, low target each step.
    float target = (30.1f / 150.0f - 0.2f) / 0.2f;
    float expected = ctl().gearFactor();
    float last = ctl().Revs();
    for (int i = 0; i < 5; ++i) {
        step();
        expected += (target - expected) * 0.1f;
        EXPECT_NEAR(ctl().gearFactor(), expected, 1e-4f);
        EXPECT_LT(ctl().Revs(), last);
        if (i == 0) {
            EXPECT_GT(ctl().Revs(), 0.9f) << "a drop over several steps, not at once";
        }
        last = ctl().Revs();
    }
    EXPECT_GT(last, 0.7f) << "gear 1's floor (0.36) is still far off";
}

TEST_F(GearboxTest, SpeedLabel) {
    Object* hud = engine.createObject("Speed");
    Text* label = hud->addComponent<Text>();
    ctl().speedNum = label;
    struct Case {
        float ms;
        const char* text;
    };
    const Case cases[] = {{0.0f, "000"}, {12.3f, "049"}, {300.0f, "1200"}, {0.12f, "000"}, {0.13f, "001"}};
    for (const auto& c : cases) {
        body(car).setVelocity({0, 0, c.ms});
        ctl().onFrame();
        EXPECT_EQ(label->text, c.text) << c.ms << " m/s";
    }
    // Each frame writes it.
    body(car).setVelocity({0, 0, 12.3f});
    input(car).setEnabled(true);
    frames(1);
    EXPECT_EQ(label->text, "049");
}

}  // namespace
}  // namespace sk::test
