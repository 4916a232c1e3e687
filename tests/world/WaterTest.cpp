// Water volumes: the starter car sinks through an open-floored lake and comes back at a spawn point, at rest, with a
// splash; anything else that sinks through is gone; a lake without spawn points is one error, not a crash.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "game/vehicle/Controller.h"
#include "game/world/WaterCollision.h"

namespace sk::test {
namespace {

// A 20 m lake 4 m deep with nothing under it, in a gap of the ground, and three spawn points on the bank.
struct Lake : ::testing::Test {
    // The rig runs real physics, because sinking and leaving the water depend on actual movement
    // and contacts.
    WorldRig r{true, "Game"};
    Object* car = nullptr;
    RigidBody* body = nullptr;
    WaterCollision* water = nullptr;
    // In the same order as A, B and C in make(), since spawnAt() returns an index into this list.
    // The two sets of positions must be changed together.
    const std::vector<glm::vec3> spawns{{30, 0.05f, 0}, {40, 0.05f, 12}, {40, 0.05f, -12}};

    // spawnPoints is pasted into the scene as raw JSON, so it must be a complete array such as
    // ["/Spawns/A"] or []. The banks end at x = 20 and x = -20, and the water fills x from -10 to
    // 10 and y from -4 to 0, so nothing stops a body from falling out of the bottom.
    void make(const std::string& spawnPoints, bool ranPos) {
        r.build(R"({"name": "East Bank", "position": [40, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 60]}]})");
        r.build(R"({"name": "West Bank", "position": [-40, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 60]}]})");
        r.build(R"({"name": "Spawns", "children": [
            {"name": "A", "position": [30, 0.05, 0], "rotation": [0, -90, 0]},
            {"name": "B", "position": [40, 0.05, 12], "rotation": [0, 180, 0]},
            {"name": "C", "position": [40, 0.05, -12], "rotation": [0, 0, 0]}]})");
        Object* lake = r.build(std::string(R"({"name": "Lake", "tag": "Water", "position": [0, -2, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [20, 4, 60]},
            {"type": "WaterCollision", "waterSplash": "splash", "ranPos": )") + (ranPos ? "true" : "false") +
                               R"(, "spawnPoints": )" + spawnPoints + "}]}");
        car = r.place("car0", {0, 2, 0});
        // A failed ASSERT returns from make() at once, before the null car can be dereferenced.
        ASSERT_TRUE(car) << r.problems();
        body = car->getComponent<RigidBody>();
        ASSERT_TRUE(lake) << r.problems();
        water = lake->getComponent<WaterCollision>();
    }
    // Drops the car into the lake and waits for it to come back (or not).
    bool sinkAndReturn() {
        // Starts each fall from the same place above the water, wherever the previous one ended.
        body->teleport({0, 1, 0}, glm::quat(1, 0, 0, 0));
        bool under = false;
        for (int i = 0; i < 300; ++i) {
            r.frames(1);
            const float y = body->position().y;
            if (y < -0.5f) under = true;
            // Coming back counts only after the car has been below -0.5, otherwise the start at y
            // = 1 would pass at once. The limit of -0.1 sits just under the bank's surface at 0,
            // where the spawn points are.
            if (under && y > -0.1f) return true;
        }
        // 300 frames, or 6 s, went by without a return.
        return false;
    }
    int spawnAt() const {
        const glm::vec3 p = body->position();
        // Compares x and z only, as the height changes while the car settles. The points are more
        // than 15 m apart, so at most one lies within 0.3 m. -1 means the car is at none of them.
        for (std::size_t i = 0; i < spawns.size(); ++i)
            if (glm::length(glm::vec2(p.x - spawns[i].x, p.z - spawns[i].z)) < 0.3f) return static_cast<int>(i);
        return -1;
    }
};

// Falls three times, so a spawn point that moved on with each return would show up as an index
// other than 0.
TEST_F(Lake, TheCarComesBackAtRestAtTheFirstSpawnPointWithoutRanPos) {
    make(R"(["/Spawns/A", "/Spawns/B", "/Spawns/C"])", false);
    r.frames(1);
    EXPECT_EQ(water->controller.get(), car->getComponent<Controller>());
    // The splash source is a static member of WaterCollision, so the test checks that it belongs
    // to this lake before relying on it.
    AudioSource* splash = WaterCollision::audioSource.get();
    ASSERT_TRUE(splash);
    EXPECT_EQ(&splash->object(), &water->object()) << "the splash plays from the lake";
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(sinkAndReturn()) << "fall " << k;
        EXPECT_EQ(spawnAt(), 0) << "fall " << k;
        EXPECT_LT(glm::length(body->velocity()), 0.5f) << "it comes back at rest, not with the speed it sank with";
        EXPECT_TRUE(splash->isPlaying());
        const glm::vec3 nose = car->transform().forward();
        // Spawn A is turned -90 degrees about Y, which takes the forward axis from +Z to -X.
        EXPECT_NEAR(nose.x, -1.0f, 1e-3f) << "facing as the spawn point does";
    }
    EXPECT_EQ(r.errors(), 0u) << r.problems();
}

// Two different points in eight falls are enough. If the three are equally likely, the chance that
// all eight land on the same one is 3 / 3^8, or 1 in 2187.
TEST_F(Lake, WithRanPosTheSpawnPointIsDrawnEachTime) {
    make(R"(["/Spawns/A", "/Spawns/B", "/Spawns/C"])", true);
    std::set<int> seen;
    for (int k = 0; k < 8; ++k) {
        ASSERT_TRUE(sinkAndReturn()) << "fall " << k;
        const int at = spawnAt();
        ASSERT_GE(at, 0) << "fall " << k << " ends on a spawn point";
        seen.insert(at);
    }
    EXPECT_GE(seen.size(), 2u);
    EXPECT_EQ(r.errors(), 0u) << r.problems();
}

TEST_F(Lake, AnythingElseThatSinksThroughIsGone) {
    make(R"(["/Spawns/A"])", true);
    Ref<Object> crate(r.build(R"({"name": "Crate", "tag": "Crate", "position": [0, 1, 10], "components": [
        {"type": "RigidBody", "mass": 50}, {"type": "BoxCollider"}],
        "children": [{"name": "Lid", "position": [0, 0.6, 0]}]})"));
    // Taken while the crate still exists, as the child cannot be looked up through it afterwards.
    Ref<Object> lid(crate->find("Lid"));
    // Hangs without gravity at the middle of the water's depth, so it touches the volume for the
    // whole run but never leaves it.
    Ref<Object> buoy(r.build(R"({"name": "Buoy", "position": [5, -2, 20], "components": [{"type": "RigidBody", "useGravity": false}, {"type": "SphereCollider"}]})"));
    // 3 s is ample for the crate, which needs only about 1 s to fall the 5 m from y = 1 to the
    // bottom at -4.
    r.frames(150);
    EXPECT_FALSE(crate) << "the crate left the water through its floor";
    EXPECT_FALSE(lid) << "with everything on it";
    EXPECT_TRUE(buoy) << "what stays inside the water stays";
    EXPECT_TRUE(car) << "the car is put back, never destroyed";
}

// The error is counted after the first frame and again after the fall. It is reported once at
// set-up, and sinking adds no second one.
TEST_F(Lake, WithoutSpawnPointsOneErrorAndNoCrash) {
    make("[]", true);
    r.frames(1);
    EXPECT_EQ(r.errors(), 1u) << r.problems();
    EXPECT_NE(r.problems().find("spawnPoints"), std::string::npos) << r.problems();
    EXPECT_FALSE(sinkAndReturn()) << "nowhere to come back to";
    EXPECT_TRUE(car);
    EXPECT_EQ(r.errors(), 1u) << r.problems();
}

}  // namespace
}  // namespace sk::test
