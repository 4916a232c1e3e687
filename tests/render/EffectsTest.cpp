// Particle systems and trails in the null renderer: the same simulation a window would draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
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

// Sparks skip off the ground: the floor stops the fall, the bounce sends back its share of the speed, and the
// scrape slows them along the ground. Without a floor they fall straight through.
TEST_F(EffectsTest, AFloorStopsTheFallAndBouncesBack) {
    struct Case {
        float floorDepth, bounce;
        bool stopsAtFloor;
        float upAfterHit;  // the vertical speed a particle leaves the floor with, m/s (approximate)
        const char* why;
    };
    const Case cases[] = {
        {-1.0f, 0.5f, false, 0.0f, "no floor: falls through the emission height and on"},
        {0.5f, 0.0f, true, 0.0f, "a dead floor keeps it lying there"},
        {0.5f, 0.5f, true, 1.5f, "half the speed it hit with comes back up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleSystem* p = emitter("Spark");
        p->object().transform().setPosition({0, 1, 0});
        p->object().transform().setEulerAngles({90, 0, 0});  // +Z points down
        p->startSpeed = 3.0f;
        p->shapeAngle = 0.0f;
        p->shapeRadius = 0.0f;
        p->floorDepth = c.floorDepth;
        p->bounce = c.bounce;
        p->startLifetime = 5.0f;
        p->emit(1);
        // 0.5 m to the floor at 3 m/s: it hits in the first sixth of a second.
        for (int i = 0; i < 12; ++i) p->step(1.0f / 60.0f);
        const auto& q = p->particles().front();
        if (c.stopsAtFloor) {
            EXPECT_GE(q.position.y, 0.5f - 1e-4f);
            EXPECT_NEAR(q.velocity.y, c.upAfterHit, 0.35f);
        } else {
            EXPECT_LT(q.position.y, 0.5f);
        }
        Object::destroy(&p->object());
        frames(1, kDt);
    }
}

struct ParticleDrawTest : EffectsTest {
    // One frame's particle quads, gathered as a window would draw them.
    const DynamicDraw& quads() {
        renderer->gather(frame);
        EXPECT_EQ(frame.dynamic.size(), 1u);
        return frame.dynamic.front();
    }
    RenderFrame frame;
};

// Smoke: a puff that would reach into the ground is lifted so its visible disc stays above it; one in the air is
// left where it is.
TEST_F(ParticleDrawTest, PuffsAreKeptAboveTheirFloor) {
    camera({0, 1, -10});
    ParticleSystem* smoke = emitter("Smoke");
    smoke->object().transform().setPosition({0, 0.1f, 0});
    smoke->startSpeed = 0.0f;
    smoke->shapeRadius = 0.0f;
    smoke->startSize = 2.0f;
    smoke->floorDepth = 0.1f;
    smoke->emit(1);
    const DynamicDraw& d = quads();
    ASSERT_EQ(d.positions.size(), 4u);
    float lowest = 1e9f;
    for (auto p : d.positions) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, 0.0f, 1e-4f) << "lifted so its bottom edge rests on the ground at y = 0";

    smoke->clear();
    smoke->object().transform().setEulerAngles({-90, 0, 0});  // +Z points up
    smoke->shapeAngle = 0.0f;
    smoke->startSpeed = 4.0f;
    smoke->emit(1);
    smoke->step(0.5f);  // risen 2 m
    const DynamicDraw& high = quads();
    EXPECT_NEAR(high.positions[0].y, 2.1f - 1.0f, 1e-4f) << "a puff well above the ground is not moved";
}

// Sparks are streaks from where they were `stretch` seconds ago to where they are; a slow one stays a round dot.
TEST_F(ParticleDrawTest, FastParticlesAreStreaksAlongTheirVelocity) {
    camera({0, 0, -10});
    ParticleSystem* sparks = emitter("Sparks");
    sparks->startSize = 0.1f;
    sparks->stretch = 0.05f;
    sparks->shapeAngle = 0.0f;
    sparks->shapeRadius = 0.0f;
    sparks->object().transform().setEulerAngles({0, 90, 0});  // +Z turns to +X: across the view
    sparks->startSpeed = 10.0f;
    sparks->emit(1);
    const DynamicDraw& d = quads();
    ASSERT_EQ(d.positions.size(), 4u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto p : d.positions) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(maxX - minX, 0.5f + 0.1f, 1e-3f) << "10 m/s x 0.05 s, plus a round end each side";
    EXPECT_NEAR(maxY - minY, 0.1f, 1e-3f) << "as thick as the particle";
    EXPECT_NEAR(maxX, 0.05f, 1e-3f) << "the head is where the particle is";

    sparks->clear();
    sparks->startSpeed = 0.5f;  // 2.5 cm of travel: less than its own size
    sparks->emit(1);
    const DynamicDraw& dot = quads();
    float w = 0;
    for (auto p : dot.positions) w = std::max(w, std::abs(p.x));
    EXPECT_NEAR(w, 0.05f, 1e-3f) << "a slow particle is drawn round";
}

// Lit puffs are brighter on the side the sun is on and darker away from it, and keep their alpha.
TEST_F(ParticleDrawTest, LitPuffsShadeAcrossTowardsTheSun) {
    camera({0, 0, -10});
    Object* sun = engine.createObject("Sun");
    sun->transform().setEulerAngles({0, -90, 0});  // light travelling along -X: the sun is on the +X side
    sun->addComponent<Light>();
    ParticleSystem* smoke = emitter("Smoke");
    smoke->startSpeed = 0.0f;
    smoke->shapeRadius = 0.0f;
    smoke->startColor = {0.5f, 0.5f, 0.5f, 0.8f};
    smoke->lit = true;
    smoke->emit(1);
    const DynamicDraw& d = quads();
    ASSERT_EQ(d.colors.size(), 4u);
    // Corners 0 and 3 are on the left (-X), 1 and 2 on the right.
    EXPECT_GT(d.colors[1].r, d.colors[0].r + 0.1f);
    EXPECT_GT(d.colors[2].r, d.colors[3].r + 0.1f);
    for (auto c : d.colors) EXPECT_FLOAT_EQ(c.a, 0.8f);

    smoke->lit = false;
    const DynamicDraw& flat = quads();
    for (auto c : flat.colors) EXPECT_FLOAT_EQ(c.r, 0.5f) << "unlit particles keep their colour";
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

// Marks wear away with age: full strength for the first half of their life, then fading to nothing.
TEST_F(TrailTest, OldMarksFadeBeforeTheyGo) {
    trail->time = 2.0f;
    trail->alignment = TrailAlignment::Flat;
    trail->emitting = true;
    camera({0, 5, -10}, {20, 0, 0});
    drive(3, 1.0f);
    trail->emitting = false;
    frames(12, 0.1);  // the first point is 1.4 s old now, the last 1.2 s

    RenderFrame frame;
    renderer->gather(frame);
    ASSERT_EQ(frame.dynamic.size(), 1u);
    const auto& colors = frame.dynamic.front().colors;
    ASSERT_GE(colors.size(), 4u);
    EXPECT_NEAR(colors.front().a, 0.6f, 0.02f) << "1.4 s of 2: 0.4 s into the fading half of 1 s";
    EXPECT_GT(colors.back().a, colors.front().a) << "newer marks are stronger";
    frames(6, 0.1);
    renderer->gather(frame);
    ASSERT_EQ(frame.dynamic.size(), 1u);
    EXPECT_LT(frame.dynamic.front().colors.back().a, 0.25f) << "nearly gone just before they expire";
}

}  // namespace
}  // namespace sk::test
