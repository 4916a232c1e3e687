// "Game" end to end, in this process as the program runs it headless: the traffic laps its loops, a few minutes
// of city lose no car or boat, a lamp the car knocks over stands up again, and the lamps go dark on the dirt lot.
#include <cmath>
#include <set>
#include <string>

#include "tests/arena/ArenaFixture.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "game/city/LampRePos.h"
#include "game/play/CoinManager.h"
#include "game/traffic/AIController.h"
#include "game/traffic/BoatAI.h"
#include "game/traffic/RandomColor.h"
#include "game/world/WaterCollision.h"

namespace sk::test {
namespace {


bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct City : ::testing::Test {
    Game g;
    Object* car = nullptr;

    void start() {
        ASSERT_TRUE(g.load("Game"));
        g.seconds(1.25);
        car = selectObject(*g.engine, "@Controller");
        ASSERT_TRUE(car);
    }
    std::vector<Object*> withComponent(const std::string& type) {
        nlohmann::json r = g.request({{"do", "find"}, {"type", type}});
        std::vector<Object*> out;
        for (const auto& p : r["objects"]) out.push_back(selectObject(*g.engine, p.get<std::string>()));
        return out;
    }
    // The player's car put somewhere at rest, facing along `heading` degrees.
    void place(glm::vec3 p, float heading) {
        auto* body = car->getComponent<RigidBody>();
        body->teleport(p, angleAxis(heading, {0, 1, 0}));
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    }
};

TEST_F(City, HasItsPieces) {
    start();
    EXPECT_GE(withComponent("AIController").size(), 8u);
    EXPECT_GE(withComponent("BoatAI").size(), 1u);
    std::vector<Object*> lamps = withComponent("LampRePos");
    EXPECT_GE(lamps.size(), 20u);
    // Standing on the "City" pavement does not count as a knock.
    for (Object* l : lamps) {
        EXPECT_FALSE(l->getComponent<LampRePos>()->collided) << l->name();
        EXPECT_GT(l->transform().up().y, 0.999f) << l->name() << " stands";
    }
    // The whole pool, most of it hidden: 35 draws with replacement show at most 35.
    auto* cm = car->getComponent<CoinManager>();
    ASSERT_TRUE(cm);
    EXPECT_GE(cm->coins.size(), 60u);
    std::size_t shown = 0;
    for (const Ref<Object>& c : cm->coins) shown += c->activeSelf() ? 1 : 0;
    EXPECT_GT(shown, 20u);
    EXPECT_LE(shown, 35u);
    for (const char* tag : {"Grass", "Tree", "Terrain", "Water", "City"})
        EXPECT_FALSE(g.request({{"do", "find"}, {"tag", tag}})["objects"].empty()) << tag;
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

TEST_F(City, TrafficPaintIsDrawnAfreshAtEachStart) {
    start();
    auto* rc = selectObject(*g.engine, "@RandomColor")->getComponent<RandomColor>();
    ASSERT_EQ(rc->aiMat.size(), 4u);
    std::shared_ptr<Material> paint = rc->aiMat[0];  // shared assets outlive the scene
    Color first = paint->color;
    ASSERT_TRUE(g.load("Game"));
    g.frames(2);
    EXPECT_NE(paint->color, first) << "the shared material took a new colour with the new start";
}

TEST_F(City, ATrafficCarLapsItsLoopInAFewMinutes) {
    start();
    std::vector<Object*> cars = withComponent("AIController");
    ASSERT_FALSE(cars.empty());
    auto* ai = cars[0]->getComponent<AIController>();
    const int n = static_cast<int>(ai->wayPoints.size());
    const int startIndex = ai->CurrentwaypointIndex;
    std::set<int> visited;
    double lapTime = -1;
    const double t0 = Time::time();
    for (int f = 0; f < 60 * 180 && lapTime < 0; ++f) {
        int before = ai->CurrentwaypointIndex;
        g.frames(1);
        if (ai->CurrentwaypointIndex != before) {
            visited.insert(before);
            if (ai->CurrentwaypointIndex == startIndex && static_cast<int>(visited.size()) == n) lapTime = Time::time() - t0;
        }
    }
    ASSERT_GT(lapTime, 0) << "reached " << visited.size() << " of " << n << " waypoints";
    EXPECT_LT(lapTime, 120.0);
    RecordProperty("lap_seconds", std::to_string(lapTime));
}

TEST_F(City, AFewMinutesLoseNoTrafficCarOrBoat) {
    start();
    std::vector<Object*> cars = withComponent("AIController"), boats = withComponent("BoatAI");
    std::vector<int> laps(cars.size(), 0);
    for (int s = 0; s < 180; ++s) {
        std::vector<int> before;
        for (Object* c : cars) before.push_back(c->getComponent<AIController>()->CurrentwaypointIndex);
        g.seconds(1);
        for (std::size_t i = 0; i < cars.size(); ++i)
            if (cars[i]->getComponent<AIController>()->CurrentwaypointIndex < before[i]) ++laps[i];
    }
    EXPECT_EQ(withComponent("AIController").size(), cars.size());
    EXPECT_EQ(withComponent("BoatAI").size(), boats.size());
    for (std::size_t i = 0; i < cars.size(); ++i) {
        glm::vec3 p = cars[i]->transform().position();
        ASSERT_TRUE(finite(p)) << cars[i]->name();
        EXPECT_NEAR(p.y, 0.0f, 0.5f) << cars[i]->name() << " stays on the road";
        EXPECT_GT(cars[i]->transform().up().y, 0.9f) << cars[i]->name() << " stays on its wheels";
        EXPECT_GE(laps[i], 3) << cars[i]->name() << " keeps going round";
    }
    // The traffic keeps to its lanes: round the block corners it never touches a lamp on the kerb.
    for (Object* l : withComponent("LampRePos")) EXPECT_FALSE(l->getComponent<LampRePos>()->collided) << l->name();
    for (Object* b : boats) {
        glm::vec3 p = b->transform().position();
        ASSERT_TRUE(finite(p));
        EXPECT_NEAR(p.y, 0.05f, 1e-3f);
    }
}

TEST_F(City, TrafficWaitsBehindACarParkedInItsLaneAndGoesOnWhenItLeaves) {
    start();
    std::vector<Object*> traffic = withComponent("AIController");
    auto* ai = traffic[0]->getComponent<AIController>();
    // Parked across the lane at the start of the next corner: the loop's cars come down the side up to it, stop
    // short of it and wait, rather than shoving it down the street.
    const int n = static_cast<int>(ai->wayPoints.size());
    const int ahead = (ai->CurrentwaypointIndex + 4) % n;
    const glm::vec3 spawn = car->transform().position();
    place(ai->wayPoints[static_cast<std::size_t>(ahead)]->transform().position() + glm::vec3(0, 0.05f, 0), 45);
    g.frames(30);
    const glm::vec3 parked = car->transform().position();
    float closest = 1e9f;
    Object* nearest = nullptr;
    std::string passedThrough;
    for (int f = 0; f < 60 * 20; ++f) {
        g.frames(1);
        for (Object* t : traffic) {
            glm::vec3 gap = car->transform().position() - t->transform().position();
            if (glm::length(gap) < closest) {
                closest = glm::length(gap);
                nearest = t;
            }
            // Once a traffic car is close, the parked car must stay ahead of it, never behind it.
            if (glm::length(gap) < 5.0f && glm::dot(gap, t->transform().forward()) < 0.0f) passedThrough = t->name();
        }
    }
    ASSERT_TRUE(nearest);
    EXPECT_LT(closest, 9.0f) << "a traffic car came up to it";
    EXPECT_LT(glm::length(car->transform().position() - parked), 0.05f) << "and did not shove it";
    EXPECT_EQ(passedThrough, "") << "nor pass through it";
    auto* waiting = nearest->getComponent<AIController>();
    EXPECT_TRUE(waiting->waiting()) << nearest->name() << " waits";
    EXPECT_LT(glm::length(waiting->body()->velocity()), 0.2f) << nearest->name() << " stands";

    // The way clear, it drives on round its loop.
    place(spawn, 0);
    const int at = waiting->CurrentwaypointIndex;
    g.seconds(10);
    EXPECT_FALSE(waiting->waiting());
    EXPECT_NE(waiting->CurrentwaypointIndex, at) << nearest->name() << " moved on";
}

TEST_F(City, AKnockedLampStandsUpAgain) {
    start();
    Object* lamp = selectObject(*g.engine, "Street Lamps/Lamp 0");
    ASSERT_TRUE(lamp);
    auto* rp = lamp->getComponent<LampRePos>();
    const glm::vec3 standing = rp->Lamp->transform().position();
    // On the road north of the lamp's corner, then straight at it over the kerb.
    place(glm::vec3(standing.x, 0.05f, standing.z + 12), 180);
    g.request({{"do", "key"}, {"key", "K"}, {"action", "tap"}});
    g.request({{"do", "axis"}, {"name", "Vertical"}, {"value", 1}});
    double hitAt = -1;
    for (int f = 0; f < 60 * 8 && hitAt < 0; ++f) {
        g.frames(1);
        if (rp->collided) hitAt = Time::time();
    }
    g.request({{"do", "axis"}, {"name", "Vertical"}, {"value", nullptr}});
    ASSERT_GT(hitAt, 0) << "the car never reached the lamp";
    place({0, 0.05f, -100}, 0);  // out of the way, so nothing hits it again
    g.seconds(3);
    EXPECT_LT(lamp->transform().up().y, 0.9f) << "knocked over";
    while (Time::time() < hitAt + 10.0 - 2 * Game::kFrame) g.frames(1);
    EXPECT_TRUE(rp->collided);
    g.frames(3);
    EXPECT_FALSE(rp->collided);
    EXPECT_LT(glm::length(lamp->transform().position() - standing), 0.05f);
    g.seconds(3);
    EXPECT_GT(lamp->transform().up().y, 0.99f) << "and stays up";
}

TEST_F(City, DrivingThroughACoinPays100AndShowsAnother) {
    start();
    auto* cm = car->getComponent<CoinManager>();
    ASSERT_TRUE(cm && cm->enabled());
    Object* coin = nullptr;
    for (const Ref<Object>& c : cm->coins)
        if (c->activeSelf()) { coin = c.get(); break; }
    ASSERT_TRUE(coin);
    auto shown = [&] {
        std::size_t n = 0;
        for (const Ref<Object>& c : cm->coins) n += c->activeSelf() ? 1 : 0;
        return n;
    };
    const std::size_t before = shown();
    const int balance = g.currency();
    // Roll slowly through it along the road it lies on.
    glm::vec3 p = coin->transform().position();
    bool alongZ = std::abs(std::remainder(p.x, 64.0f)) < 8.0f;
    place(p + (alongZ ? glm::vec3(0, 0.05f, -6) : glm::vec3(-6, 0.05f, 0)), alongZ ? 0.0f : 90.0f);
    car->getComponent<RigidBody>()->setVelocity((alongZ ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0)) * 4.0f);
    g.seconds(3);
    EXPECT_EQ(g.currency(), balance + 100) << "one coin, 100";
    // The coin went and a draw showed one in its place, possibly one already on show (or this one again).
    EXPECT_GE(shown() + 1, before);
    EXPECT_LE(shown(), before);
}

TEST_F(City, DrivingIntoTheLakeComesBackAtASpawnPoint) {
    start();
    Object* lake = selectObject(*g.engine, "Lake");
    ASSERT_TRUE(lake && lake->getComponent<WaterCollision>());
    // From the outer road, east across the grass and into the water.
    place({140, 0.05f, 20}, 90);
    g.request({{"do", "key"}, {"key", "K"}, {"action", "tap"}});
    g.request({{"do", "axis"}, {"name", "Vertical"}, {"value", 1}});
    g.seconds(1.5);
    g.request({{"do", "axis"}, {"name", "Vertical"}, {"value", nullptr}});
    bool back = false;
    for (int f = 0; f < 60 * 8 && !back; ++f) {
        g.frames(1);
        for (const Ref<Object>& s : lake->getComponent<WaterCollision>()->spawnPoints)
            back = back || glm::length(car->transform().position() - s->transform().position()) < 0.5f;
    }
    EXPECT_TRUE(back) << "the car is at " << car->transform().position().x << ", " << car->transform().position().y;
    EXPECT_EQ(withComponent("AIController").size(), 10u) << "the water took nothing else";
}

TEST_F(City, LampsGoDarkOnTheDirtLot) {
    start();
    Object* lamps = selectObject(*g.engine, "Street Lamps");
    Object* lot = g.request({{"do", "find"}, {"tag", "Terrain"}})["objects"].empty()
                      ? nullptr
                      : selectObject(*g.engine, g.request({{"do", "find"}, {"tag", "Terrain"}})["objects"][0].get<std::string>());
    ASSERT_TRUE(lamps && lot);
    EXPECT_TRUE(lamps->activeSelf());
    place(lot->transform().position() + glm::vec3(-18, 0.1f, 0), 0);
    g.frames(5);
    EXPECT_FALSE(lamps->activeSelf());
    place({4, 0.05f, -100}, 0);
    g.frames(5);
    EXPECT_TRUE(lamps->activeSelf());
}

}  // namespace
}  // namespace sk::test
