// Dust on dirt: the starter car's rear-wheel dust plays only on "Terrain", on the ground and moving, thicker with
// speed, in the dust colour.
#include "EffectsFixture.h"
#include "engine/io/Prefab.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/DirtDust.h"
#include "game/vehicle/Controller.h"

namespace sk::test {
namespace {

TEST(DirtDustRate, NoneBelowTheLeastSpeedThenRisingToFull) {
    const struct {
        float speed, share;
        const char* why;
    } rows[] = {
        {0.0f, 0.0f, "standing: no dust"},
        {5.0f, 0.0f, "exactly minSpeed raises none"},
        {5.1f, 0.25f, "just past it: a thin trail"},
        {22.5f, 0.625f, "half way to fullSpeed"},
        {40.0f, 1.0f, "fullSpeed: the emitters' own rate"},
        {120.0f, 1.0f, "never more than that"},
    };
    // Past minSpeed the share jumps to a quarter, then climbs linearly: 22.5 lies 17.5 / 35 = 0.5
    // of the way, giving 0.25 + 0.75 x 0.5 = 0.625. The tolerance covers 5.1, which works out at
    // about 0.252.
    for (const auto& r : rows) EXPECT_NEAR(DirtDust::rateShare(r.speed, 5.0f, 40.0f), r.share, 0.01f) << r.why;
}

struct DustTest : ::testing::Test {
    Rig rig{true, "Game"};
    Object* car = nullptr;
    RigidBody* body = nullptr;
    DirtDust* dust = nullptr;

    void SetUp() override {
        rig.build(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]})");
        // A copy, so that erasing components leaves the loaded asset as it was.
        Prefab bare = *Assets::require<Prefab>("car0");
        auto& comps = bare.data["components"];
        // No step in the loop header: erase already returns the next element, and stepping again
        // would skip one.
        for (auto it = comps.begin(); it != comps.end();)
            it = ((*it)["type"] == "SkidMarks" || (*it)["type"] == "CarEffects") ? comps.erase(it) : it + 1;
        car = instantiate(bare, {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(car);
        body = car->getComponent<RigidBody>();
        car->getComponent<Controller>()->speedNum.reset(rig.engine.createObject("Speed")->addComponent<Text>());
        dust = car->getComponent<DirtDust>();
        ASSERT_TRUE(dust) << "every car carries its dust";
        rig.frames(75, 0.02);  // settle on the springs
    }
    // Velocity is set again before each frame, so tyre forces and gravity cannot build up over the
    // n steps.
    void drive(glm::vec3 v, int n) {
        for (int i = 0; i < n; ++i) {
            body->setVelocity(v);
            body->setAngularVelocity(glm::vec3(0.0f));
            rig.engine.runFrame(0.02);
        }
    }
    // True only when every emitter plays; an empty list counts as not playing. False therefore
    // means at least one is stopped, not that all are.
    bool playing() const {
        for (const auto& e : dust->emitters)
            if (!e->isPlaying()) return false;
        return !dust->emitters.empty();
    }
};

TEST_F(DustTest, OnDirtOnTheGroundAndMovingOnly) {
    // The same speed as the passing case below, so only the terrain flag differs.
    drive({0, 0, 15}, 5);
    EXPECT_FALSE(playing()) << "asphalt raises no dust";

    SkidMarks::terraintrigged = true;  // inside a "Terrain" volume
    drive({0, 0, 0}, 5);
    EXPECT_FALSE(playing()) << "a car standing on dirt raises none";

    drive({0, 0, 15}, 5);  // 33.5 mph
    // Must hold before going on: it also proves the list is not empty, which front() needs.
    ASSERT_TRUE(playing());
    const ParticleSystem& e = *dust->emitters.front();
    EXPECT_EQ(e.startColor, dust->dustColor);
    // Taken by value, because e refers to the live emitter and its rate changes in the next drive.
    const float slow = e.emissionRate;
    drive({0, 0, 25}, 3);  // 56 mph
    EXPECT_GT(e.emissionRate, slow) << "thicker with speed";
    drive({8, 0, 8}, 3);
    EXPECT_TRUE(playing()) << "sliding sideways on dirt raises it too";
    rig.frames(20, 0.02);
    EXPECT_GT(e.particleCount(), 0);

    // The terrain flag and the speed still qualify, so only ground contact is missing. Two frames
    // with the fall reset each time keep the car near 6 m.
    body->teleport({0, 6, 0}, glm::quat(1, 0, 0, 0));
    drive({0, 0, 15}, 2);
    EXPECT_FALSE(playing()) << "in the air: no wheel on the ground";
    EXPECT_GT(e.particleCount(), 0) << "the dust already out settles on its own";

    // The flag is static and outlives this rig.
    SkidMarks::terraintrigged = false;
}

}  // namespace
}  // namespace sk::test
