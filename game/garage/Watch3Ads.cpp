/*
 * Counts adverts down from 3 and saves the count after each one, so progress carries over between
 * runs. The third reward takes it from 1 to 0 and sets rewarded, a static flag that carSelection
 * reads without needing an instance.
 */
#include "game/garage/Watch3Ads.h"

#include "engine/storage/Prefs.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"

namespace sk {

void Watch3Ads::describe(Builder<Watch3Ads>& t) {
    t.field("numberofAds", &Watch3Ads::numberofAds)
        .staticField("rewarded", &Watch3Ads::rewarded)
        .field("adsleftData", &Watch3Ads::adsleftData)
        .field("numberofadstxt", &Watch3Ads::numberofadstxt)
        .method("Show3RewardAd", &Watch3Ads::Show3RewardAd)
        .method("Watch3Ad", &Watch3Ads::Watch3Ad);
}

void Watch3Ads::onStart() {
    numberofAds = Prefs::current().getInt(adsleftData, 3);
    if (numberofAds <= 0) rewarded = true;
}

void Watch3Ads::Show3RewardAd() {
    // The reward may arrive later, so the callback holds a Ref and does nothing if get() returns
    // null.
    Ref<Watch3Ads> self(this);
    AdManager::instance->ShowRewardedAds([self] { if (auto* s = self.get()) s->Watch3Ad(); });
}

void Watch3Ads::Watch3Ad() {
    // Past the end the offer is already complete; the counter stays at 0 rather than running negative.
    if (numberofAds > 0) --numberofAds;
    if (Text* t = numberofadstxt.get()) t->text = std::to_string(numberofAds) + " Ads";
    Prefs::current().setInt(adsleftData, numberofAds);
    if (numberofAds <= 0) rewarded = true;
}

}  // namespace sk
