// Particle systems and trails in the null renderer: the same simulation a window would draw.
#include <cstring>

#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

struct EffectsTest : RenderFixture {
    // dt = 1/4 s and 8 per second: exactly 2 particles a frame, with no rounding to argue about.
    static constexpr double kDt = 0.25;

    ParticleSystem* emitter(const char* name, bool playOnAwake = false) {
        Object* o = engine.createObject(name);
        auto p = std::make_unique<ParticleSystem>();
        p->playOnAwake = playOnAwake;
        p->emissionRate = 8;
        p->startLifetime = 1.0f;
        p->duration = 1.0f;
        return static_cast<ParticleSystem*>(o->addComponent(std::move(p)));
    }
};

TEST_F(EffectsTest, PlayStopAndClear) {
    ParticleSystem* smoke = emitter("Smoke");
    frames(2, kDt);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_EQ(smoke->particleCount(), 0) << "not playing on awake: nothing until play()";

    smoke->play();
    frames(1, kDt);
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_EQ(smoke->particleCount(), 2);
    smoke->play();  // already playing: no restart, no extra burst
    frames(1, kDt);
    EXPECT_EQ(smoke->particleCount(), 4);

    smoke->stop();
    EXPECT_FALSE(smoke->isPlaying());
    frames(1, kDt);
    EXPECT_EQ(smoke->particleCount(), 4) << "stopping ends emission; the particles out live on";
    frames(3, kDt);
    EXPECT_EQ(smoke->particleCount(), 0) << "each lives one second";

    smoke->play();
    frames(1, kDt);
    smoke->clear();
    EXPECT_EQ(smoke->particleCount(), 0);
    EXPECT_TRUE(smoke->isPlaying()) << "clearing keeps a playing system playing";
    frames(1, kDt);
    EXPECT_EQ(smoke->particleCount(), 2);
}

TEST_F(EffectsTest, BurstsOneShotsAndTheCap) {
    ParticleSystem* coins = emitter("Coin Burst");
    coins->emit(30);
    EXPECT_EQ(coins->particleCount(), 30) << "a burst needs no play()";
    EXPECT_FALSE(coins->isPlaying());

    ParticleSystem* once = emitter("One Shot");
    once->loop = false;
    once->play();
    frames(4, kDt);  // one second: the whole cycle
    EXPECT_EQ(once->particleCount(), 8) << "8 a second for one cycle of a second";
    EXPECT_TRUE(once->isPlaying()) << "still playing while its particles are out";
    frames(5, kDt);
    EXPECT_EQ(once->particleCount(), 0);
    EXPECT_FALSE(once->isPlaying()) << "a finished one-shot stops by itself";

    ParticleSystem* capped = emitter("Capped");
    capped->maxParticles = 5;
    capped->emit(50);
    EXPECT_EQ(capped->particleCount(), 5);
}

TEST_F(EffectsTest, PlayOnAwakeGravityAndStartColour) {
    ParticleSystem* fountain = emitter("Fountain", true);
    fountain->gravityModifier = 1.0f;
    fountain->startSpeed = 0.0f;
    fountain->startColor = {0.33f, 0.27f, 0.23f, 0.5f};
    frames(1, kDt);
    ASSERT_TRUE(fountain->isPlaying());
    ASSERT_GT(fountain->particleCount(), 0);
    const auto first = fountain->particles().front();
    EXPECT_EQ(first.color, fountain->startColor);
    fountain->startColor = Color::white();
    frames(1, kDt);
    const auto& p = fountain->particles().front();
    EXPECT_LT(p.velocity.y, -2.0f) << "falls at g";
    EXPECT_EQ(p.color, first.color) << "particles keep the colour they were born with";
    EXPECT_EQ(fountain->particles().back().color, Color::white());
}

// The same script gives the same particles, and two emitters with different paths differ.
TEST_F(EffectsTest, DeterministicPerEmitter) {
    auto run = [this](const char* name) {
        ParticleSystem* p = emitter(name);
        p->startSpeed = 3.0f;
        p->shapeAngle = 40.0f;
        p->play();
        frames(3, kDt);
        std::vector<float> out;
        for (const auto& q : p->particles()) out.insert(out.end(), {q.position.x, q.position.y, q.position.z});
        Object::destroy(&p->object());
        frames(1, kDt);
        return out;
    };
    auto a = run("Wheel Smoke");
    auto b = run("Wheel Smoke");
    auto c = run("Other Smoke");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(EffectsTest, DisabledEmittersDoNotRun) {
    ParticleSystem* smoke = emitter("Smoke", true);
    smoke->setEnabled(false);
    frames(2, kDt);
    EXPECT_EQ(smoke->particleCount(), 0);
    smoke->object().setActive(false);
    smoke->setEnabled(true);
    frames(2, kDt);
    EXPECT_EQ(smoke->particleCount(), 0) << "an inactive object's emitter is frozen";
}

struct TrailTest : RenderFixture {
    TrailRenderer* trail = nullptr;
    Object* wheel = nullptr;
    TrailTest() {
        wheel = engine.createObject("Wheel");
        trail = wheel->addComponent<TrailRenderer>();
        trail->time = 1.0f;
        trail->minVertexDistance = 0.5f;
        trail->emitting = false;
    }
    void drive(int n, float step) {
        for (int i = 0; i < n; ++i) {
            wheel->transform().translate({0, 0, step}, Space::World);
            frames(1, 0.1);
        }
    }
    int segments() const {
        int n = 0;
        for (const auto& p : trail->points()) n += p.startsSegment ? 1 : 0;
        return n;
    }
};

TEST_F(TrailTest, EmittingLaysPointsAndGapsStartNewSegments) {
    drive(3, 1.0f);
    EXPECT_EQ(trail->positionCount(), 0u) << "nothing while not emitting";

    trail->emitting = true;
    drive(4, 1.0f);
    EXPECT_EQ(segments(), 1);
    EXPECT_GE(trail->positionCount(), 4u);
    EXPECT_EQ(trail->points().back().position.z, wheel->transform().position().z) << "the head follows the wheel";

    trail->emitting = false;
    drive(2, 1.0f);
    trail->emitting = true;
    drive(2, 1.0f);
    EXPECT_EQ(segments(), 2) << "no mark across the stretch where emitting was off";

    // Small moves do not lay a point per frame.
    std::size_t before = trail->positionCount();
    drive(3, 0.1f);
    EXPECT_LE(trail->positionCount(), before + 1);
}

TEST_F(TrailTest, PointsExpireAfterTheirTimeAndClearEmpties) {
    trail->emitting = true;
    drive(5, 1.0f);
    trail->emitting = false;
    frames(11, 0.1);  // 1.1 s
    EXPECT_EQ(trail->positionCount(), 0u);

    trail->emitting = true;
    drive(3, 1.0f);
    ASSERT_GT(trail->positionCount(), 0u);
    trail->clear();
    EXPECT_EQ(trail->positionCount(), 0u);
}

// Tyre marks fade by changing their one shared material; each trail hands that material to the backend.
TEST_F(TrailTest, RibbonsAreDrawnWithTheSharedMaterial) {
    auto marks = std::make_shared<Material>();
    marks->shader = "transparent";
    Object* other = engine.createObject("Other Wheel");
    auto* second = other->addComponent<TrailRenderer>();
    trail->material = second->material = marks;
    trail->alignment = second->alignment = TrailAlignment::Flat;
    trail->emitting = true;
    camera({0, 5, -10}, {20, 0, 0});
    drive(3, 1.0f);
    other->transform().translate({2, 0, 0}, Space::World);
    frames(1, 0.1);

    RenderFrame frame;
    renderer->gather(frame);
    ASSERT_EQ(frame.dynamic.size(), 2u);
    for (const auto& d : frame.dynamic) {
        EXPECT_EQ(d.material, marks.get());
        EXPECT_FALSE(d.particles);
    }
    // Flat marks lie on the ground: every ribbon vertex at the wheel's height, width across the travel.
    const DynamicDraw& ribbon = frame.dynamic.front().positions.size() > frame.dynamic.back().positions.size() ? frame.dynamic.front() : frame.dynamic.back();
    for (const auto& p : ribbon.positions) EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(ribbon.positions[0].x - ribbon.positions[1].x), trail->width, 1e-5f);
}

}  // namespace
}  // namespace sk::test
