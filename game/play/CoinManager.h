#pragma once
// game/play: coin pickups in the city, the stunt park and the test drive — a random selection of the scene's coins
// on show, 100 for each one driven through, and another coin shown in its place.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioClip;
class AudioSource;
class EffectAnimation;

// On the player car, so its trigger contacts are the coins the car touches. Coins are objects tagged "Coin" with a
// trigger volume; the pool is fixed at set-up and coins are only ever shown and hidden.
class CoinManager : public Component {
    SK_COMPONENT(CoinManager)
public:
    std::shared_ptr<AudioClip> coinFx;   // the coin sound
    Ref<AudioSource> audiosource;        // made on the car at creation; plays coinFx
    std::vector<Ref<Object>> coins;      // the pool: every active object tagged "Coin" at set-up
    Ref<EffectAnimation> anim;           // the HUD's effects, looked up at creation

    static constexpr std::int32_t kCoinPrice = 100;  // currency per coin
    static constexpr int kRandomCoins = 35;          // draws at set-up, with replacement

    static void describe(Builder<CoinManager>& t);

    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(Component& other) override;

    // The active scene's name.
    std::string Scenename() const;
    // The scenes with coins.
    static bool hasCoins(const std::string& scene);

    int ran() const { return ran_; }
    std::int32_t coinPriceValue() const { return coinPrice; }

private:
    void makeSource();
    int draw() const;

    std::int32_t coinPrice = kCoinPrice;
    int randomcoin = kRandomCoins;
    int ran_ = 0;
};

}  // namespace sk
