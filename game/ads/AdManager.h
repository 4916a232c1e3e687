#pragma once
// game/ads: the one contact with the advertising service. Lives for the whole run: initialises the service once,
// keeps a rewarded advert loaded, and runs the latest caller's reward action when the reward is earned.
#include <functional>

#include "engine/core/Component.h"
#include "engine/services/AdService.h"

namespace sk {

class AdManager : public Component {
    SK_COMPONENT(AdManager)
public:
    static inline Ref<AdManager> instance;  // the first wrapper created; later copies remove themselves

    static void describe(Builder<AdManager>& t);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    // Remembers action (replacing any earlier one) and shows the loaded advert, if there is one.
    void ShowRewardedAds(std::function<void()> action);

    // The log lines start with this tag.
    static constexpr const char* kTag = "[HouseAds]";

private:
    void InitializeRewardedAds();
    void RequestRewardedAds();
    void OnRewardAdLoadedEvent();
    void OnRewardAdLoadFailedEvent(const std::string& error);
    void OnRewardAdOpenedEvent();
    void OnRewardAdOpenFailedEvent(const std::string& error);
    void OnRewardAdClosedEvent();
    void OnRewardAdEarnedEvent();

    std::function<void()> rewardMethod;
    bool duplicate_ = false;
    AdService* service_ = nullptr;
    AdService::Subscription subscription_ = 0;
};

}  // namespace sk
