#pragma once
// game/garage: the watch-three-adverts offer — a counter of adverts still to watch, kept in the store; once it
// reaches 0 the offer is complete for good and its button (laid over car 2's drive control) goes away.
#include <string>

#include "engine/core/Component.h"

namespace sk {

class Text;

class Watch3Ads : public Component {
    SK_COMPONENT(Watch3Ads)
public:
    int numberofAds = 3;                // adverts still to watch
    static inline bool rewarded = false;  // the offer is complete; only ever set
    std::string adsleftData = "adsLeft";  // store key of the counter
    Ref<Text> numberofadstxt;

    static void describe(Builder<Watch3Ads>& t);
    void onStart() override;

    void Show3RewardAd();
    // Reward action: one advert fewer to watch.
    void Watch3Ad();
};

}  // namespace sk
