// "Rush Hour" (level 6): traffic cars on closed loops across the way. Setting off across the first lane without
// looking gets the car hit at some moments and through at others, so the gaps are worth waiting for.
#include "LevelFixture.h"
#include "game/traffic/AIController.h"

namespace sk::test {
namespace {

// Counts the player car's new contacts with traffic cars.
class TrafficHits : public Component {
    SK_COMPONENT(TrafficHits)
public:
    int hits = 0;
    void onCollisionEnter(const Collision& c) override {
        Object* o = c.otherBody.get();
        if (o && o->getComponent<AIController>()) ++hits;
    }
};

TEST(LevelTraffic, CrossingTheFirstLaneWithoutWaitingIsHitSometimesAndClearAtOthers) {
    int hit = 0, through = 0;
    // Set off at one-second steps over about a third of the loop's lap.
    for (int wait = 0; wait < 12; ++wait) {
        Game g;
        LevelRun run(g);
        ASSERT_TRUE(run.start(6));
        Object* w0 = g.engine->findObject("Traffic Paths/Loop 0/W0");
        ASSERT_NE(w0, nullptr);
        const float lane = w0->transform().position().z;
        // Standing on the way, 9 m short of the lane's middle, facing it.
        run.body->teleport({0.0f, 0.1f, lane - 9.0f}, glm::quat(1, 0, 0, 0));
        run.body->setVelocity(glm::vec3(0.0f));
        g.seconds(wait);
        auto* hits = run.car->addComponent<TrafficHits>();
        g.request({{"do", "key"}, {"key", "K"}, {"action", "tap"}});
        g.request({{"do", "axis"}, {"name", "Vertical"}, {"value", 1}});
        g.seconds(3.0);
        if (hits->hits > 0) {
            ++hit;
        } else if (run.car->transform().position().z > lane + 6.0f) {
            ++through;
        }
    }
    EXPECT_GT(hit, 0) << "the traffic is dense enough to hit a car that does not wait (" << through << " of 12 got through)";
    EXPECT_GT(through, 0) << "and leaves gaps to get through (" << hit << " of 12 were hit)";
}

}  // namespace
}  // namespace sk::test
