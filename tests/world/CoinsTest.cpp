// Coin pickups: the scenes with coins, the draws from the pool at the start, and what a pickup pays and shows.
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "game/effects/EffectAnimation.h"
#include "game/play/CoinManager.h"

namespace sk::test {
namespace {

// Builds a small scene with a HUD, a row of coins and a car, and then lets the car's CoinManager
// set itself up in one frame. A copy of the random generator is taken just before that frame, so
// tests can replay the same draws and know which coins must be on show. Pickups are made by
// calling the trigger handler directly, and the results are read from the coins' active flags, the
// stored balance, the sound and the HUD's animation state.
struct CoinRig : WorldRig {
    std::vector<Object*> pool;
    Object* car = nullptr;
    CoinManager* coins = nullptr;
    Animator* hud = nullptr;
    Random before;  // the generator as the car's set-up will find it

    CoinRig(std::string scene, int poolSize) : WorldRig(false, std::move(scene)) {
        // The step is far longer than the few frames run here, so no physics step comes due and a
        // pickup happens only when a test calls touch.
        engine.time().fixedDeltaTime = 1e6f;
        Object* h = engine.createObject("HUD");
        hud = h->addComponent<Animator>();
        // Nothing leads out of "Coin", so once the trigger has fired the state stays there for a
        // test to read.
        hud->controller = AnimatorController::parse(nlohmann::json::parse(R"({
            "parameters": {"CollectCoin": "trigger"}, "states": [{"name": "Idle"}, {"name": "Coin"}],
            "transitions": [{"from": "Any", "to": "Coin", "conditions": [{"parameter": "CollectCoin"}]}]})"), "test HUD");
        h->addComponent<AudioSource>()->playOnAwake = false;
        h->addComponent<EffectAnimation>();
        for (int i = 0; i < poolSize; ++i) pool.push_back(place("coin", {static_cast<float>(i) * 3.0f, 0, 0}));
        car = build(R"({"name": "Car", "tag": "Player", "components": [{"type": "CoinManager", "coinFx": "coin"}]})");
        coins = car->getComponent<CoinManager>();
        // The copy must be taken after the scene is built and before the frame that runs the
        // set-up. A draw in between would make the replay differ.
        before = Random::global();
        frames(1);
    }
    // Collects the positions in the pool of the active coins, in the same form as drawn gives
    // them, so the two can be compared directly.
    std::set<int> shown() const {
        std::set<int> s;
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i]->activeSelf()) s.insert(static_cast<int>(i));
        return s;
    }
    // The indices the set-up's 35 draws gave, replayed from the same generator state.
    std::set<int> drawn(Random g) const {
        std::set<int> s;
        // A coin can be drawn more than once and the set keeps it once, so fewer than 35 may come
        // out. The upper bound is exclusive, which keeps each index inside the pool.
        for (int i = 0; i < CoinManager::kRandomCoins; ++i) s.insert(g.range(0, static_cast<int>(pool.size())));
        return s;
    }
    // Calls the handler without regard to whether the coin is on show, so a test can use any coin
    // of the pool.
    void touch(Object* coin) { coins->onTriggerEnter(*coin->getComponent<BoxCollider>()); }
    int balance() const { return prefs->getInt("Currency", 0); }
};

// In a scene without coins the component turns itself off and must not hide anything: all 60 coins
// stay as placed. In the others only the drawn ones remain.
TEST(Coins, OnlyInTheCityTheStuntParkAndTheTestDrive) {
    struct Case {
        const char* scene;
        bool coins;
    } cases[] = {{"Game", true}, {"Stunt", true}, {"TestDrive", true}, {"Drift", false}, {"Level 1", false}, {"Main Menu", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scene);
        CoinRig r(k.scene, 60);
        EXPECT_EQ(r.coins->enabled(), k.coins);
        if (k.coins) {
            EXPECT_EQ(r.coins->coins.size(), 60u) << "the pool is every coin of the scene";
            EXPECT_EQ(r.shown(), r.drawn(r.before)) << "exactly the coins drawn are on show";
            EXPECT_LE(r.shown().size(), 35u);
        } else {
            EXPECT_TRUE(r.coins->coins.empty()) << "no set-up, no draws";
            EXPECT_EQ(r.shown().size(), 60u) << "the scene's objects are left as they are";
        }
        EXPECT_EQ(r.errors(), 0u) << r.problems();
    }
}

// With 35 draws from 20 coins each one is missed with a chance of 0.95 to the power 35, about
// 0.17, so some three stay hidden on average. An empty pool has no index to draw and must still
// start without errors.
TEST(Coins, ASmallPoolShowsFewerThanItsDrawsAndAnEmptyOneNone) {
    CoinRig small("Game", 20);
    EXPECT_EQ(small.shown(), small.drawn(small.before));
    EXPECT_LT(small.shown().size(), 20u) << "35 draws with replacement from 20 miss some";
    CoinRig none("Stunt", 0);
    EXPECT_EQ(none.errors(), 0u) << none.problems();
}

TEST(Coins, APickupPaysAHundredAndShowsADrawnCoin) {
    CoinRig r("TestDrive", 40);
    r.prefs->setInt("Currency", 250);
    Object* taken = r.pool[static_cast<std::size_t>(*r.shown().begin())];
    // Copied before the pickup, so its next number is the one the pickup will draw. Copied
    // afterwards, it would already be one draw ahead.
    Random g = Random::global();
    const int next = g.range(0, 40);
    r.touch(taken);
    EXPECT_EQ(r.balance(), 350);
    EXPECT_EQ(r.coins->ran(), next);
    EXPECT_TRUE(r.pool[static_cast<std::size_t>(next)]->activeSelf()) << "the drawn coin is on show";
    EXPECT_EQ(taken->activeSelf(), taken == r.pool[static_cast<std::size_t>(next)]) << "the one taken is hidden unless drawn";
    EXPECT_TRUE(r.coins->audiosource->isPlaying());
    // The pickup only sets the trigger; the animator changes state when it updates in the next
    // frame.
    r.frames(1);
    EXPECT_EQ(r.hud->currentState(), "Coin") << "the HUD's coin animation";
}

// A pool of one can only draw index 0, the coin just taken. It stays visible only because hiding
// comes before showing; the other way round it would be lost after the first pickup.
TEST(Coins, TheSameCoinCanComeStraightBack) {
    CoinRig r("Game", 1);
    ASSERT_TRUE(r.pool[0]->activeSelf());
    for (int k = 1; k <= 3; ++k) {
        r.touch(r.pool[0]);
        EXPECT_TRUE(r.pool[0]->activeSelf()) << "hidden, then drawn again";
        EXPECT_EQ(r.balance(), 100 * k);
    }
}

// Ten frames move the playing position on past 0.1 s. The second pickup must bring it back towards
// the start instead of letting the first sound run to its end.
TEST(Coins, TheSoundStartsAgainOnEveryPickup) {
    CoinRig r("Game", 5);
    r.touch(r.pool[0]);
    r.frames(10);
    AudioSource& s = *r.coins->audiosource;
    const float heard = s.time();
    ASSERT_GT(heard, 0.1f);
    r.touch(r.pool[1]);
    EXPECT_LT(s.time(), heard);
    EXPECT_TRUE(s.isPlaying());
}

TEST(Coins, OtherVolumesChangeNothingButAMissingSourceComesBack) {
    CoinRig r("Game", 10);
    r.prefs->setInt("Currency", 40);
    const std::set<int> before = r.shown();
    Object::destroy(r.coins->audiosource.get());
    // The destroyed source goes in the next frame; until then the reference could still find it.
    r.frames(1);
    ASSERT_FALSE(r.coins->audiosource);
    Object* grass = r.build(R"({"name": "Grass", "tag": "Grass", "components": [{"type": "BoxCollider", "isTrigger": true}]})");
    // The handler replaces a missing source even when the volume is not a coin. The rest of the
    // pickup is skipped: no payment, no draw and no sound.
    r.coins->onTriggerEnter(*grass->getComponent<BoxCollider>());
    EXPECT_EQ(r.balance(), 40);
    EXPECT_EQ(r.shown(), before);
    ASSERT_TRUE(r.coins->audiosource) << "a fresh source on the car";
    EXPECT_FALSE(r.coins->audiosource->isPlaying());
    EXPECT_EQ(r.coins->audiosource->clip, Assets::require<AudioClip>("coin"));
}

// Only 50 of the 100 fit below INT_MAX. A plain int sum would overflow, which is undefined in C++
// and often ends in a negative balance, so the total has to be limited.
TEST(Coins, TheBalanceStopsAtTheTopOfTheStoredRange) {
    CoinRig r("Game", 3);
    r.prefs->setInt("Currency", INT_MAX - 50);
    r.touch(r.pool[0]);
    EXPECT_EQ(r.balance(), INT_MAX) << "not wrapped round to a debt";
}

}  // namespace
}  // namespace sk::test
