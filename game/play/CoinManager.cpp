/*
 * Keeps a pool of tagged coins, shows a random part of it and swaps coins as the car touches them.
 * onCreate enables the component only in scenes with coins and prepares the sound; onStart gathers
 * the pool that later draws index into. Each pickup then hides a coin, draws a successor, saves
 * the new balance and plays the feedback.
 */
#include "game/play/CoinManager.h"

#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/storage/Prefs.h"
#include "game/effects/EffectAnimation.h"

namespace sk {

namespace {
constexpr const char* kCurrencyKey = "Currency";

// The balance after a pickup, held at the stored integer's top rather than wrapping to a debt.
std::int32_t paid(std::int32_t balance, std::int32_t price) {
    // Compares by subtraction because the sum could itself overflow: at price 100, a balance above
    // 2147483547 returns 2147483647.
    if (balance > std::numeric_limits<std::int32_t>::max() - price) return std::numeric_limits<std::int32_t>::max();
    return balance + price;
}
}  // namespace

void CoinManager::describe(Builder<CoinManager>& t) {
    t.field("coinFx", &CoinManager::coinFx)
        .field("audiosource", &CoinManager::audiosource)
        .field("coins", &CoinManager::coins)
        .field("anim", &CoinManager::anim)
        .property("coinPrice", &CoinManager::coinPriceValue)
        .property("ran", &CoinManager::ran);
}

bool CoinManager::hasCoins(const std::string& scene) { return scene == "Game" || scene == "TestDrive" || scene == "Stunt"; }

std::string CoinManager::Scenename() const { return Engine::current().activeScene().name(); }

void CoinManager::onCreate() {
    setEnabled(hasCoins(Scenename()));
    anim.reset(Engine::current().findFirst<EffectAnimation>());
    makeSource();
}

void CoinManager::onStart() {
    coins.clear();
    for (Object* coin : Engine::current().findWithTag("Coin")) coins.emplace_back(coin);
    for (const Ref<Object>& coin : coins) coin->setActive(false);
    // A scene without coins shows none rather than drawing from an empty pool.
    if (coins.empty()) return;
    // Repeated indices just show the same coin again, so a pool of 10 never shows more than 10
    // despite 35 draws.
    for (int i = 0; i < randomcoin; ++i) {
        ran_ = draw();
        coins[static_cast<std::size_t>(ran_)]->setActive(true);
    }
}

void CoinManager::onTriggerEnter(Component& other) {
    // Makes the source again if the reference is empty, since a pickup plays it below.
    if (!audiosource) makeSource();
    Object& coin = other.object();
    if (!coin.compareTag("Coin")) return;
    ran_ = draw();
    coin.setActive(false);
    // The draw can also hit a coin already on show, which leaves one fewer visible.
    if (!coins.empty()) {
        // Hidden first, so the draw may bring the same coin straight back.
        if (Object* next = coins[static_cast<std::size_t>(ran_)].get()) next->setActive(true);
    }
    Prefs& prefs = Prefs::current();
    prefs.setInt(kCurrencyKey, paid(prefs.getInt(kCurrencyKey, 0), coinPrice));
    audiosource->play();
    anim->CoinCollect();
}

void CoinManager::makeSource() {
    auto* source = object().addComponent<AudioSource>();
    source->clip = coinFx;
    source->playOnAwake = false;
    audiosource.reset(source);
}

int CoinManager::draw() const { return Random::global().range(0, static_cast<int>(coins.size())); }

}  // namespace sk
