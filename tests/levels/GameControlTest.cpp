// The play scene's car creation: the stored car at the first start point when the start is not random, whatever
// the generator draws, and a random one otherwise.
#include "LevelFixture.h"

namespace sk::test {
namespace {

TEST(GameControlStart, WithoutRandomStartTheCarAlwaysStandsAtTheFirstPoint) {
    for (bool random : {false, true}) {
        int atFirst = 0;
        for (int seed = 1; seed <= 12; ++seed) {
            Game g;
            g.engine->random().setSeed(static_cast<std::uint32_t>(seed));
            g.engine->setActiveScene(std::make_unique<Scene>("Level", 3));
            Object* a = g.engine->createObject("A");
            a->transform().setPosition({-20, 0, 0});
            Object* b = g.engine->createObject("B");
            b->transform().setPosition({20, 0, 0});
            Object* gc = g.engine->createObject("Game Control");
            gc->setActive(false);
            auto* c = gc->addComponent<GameControl>();
            c->Car = {Assets::require<Prefab>("crate")};
            c->vehicleStartPosition = {Ref<Object>(a), Ref<Object>(b)};
            c->ranPos = random;
            gc->setActive(true);
            ASSERT_TRUE(c->playerObject);
            if (c->playerObject->transform().position().x < 0) ++atFirst;
        }
        if (!random) EXPECT_EQ(atFirst, 12);
        else EXPECT_LT(atFirst, 12) << "the random start does use the second point";
    }
}

}  // namespace
}  // namespace sk::test
