/*
 * Keeps one surviving wrapper between the game and the advert service. Creation settles which copy
 * survives, start initialises the service and subscribes, and from then on the service's events
 * drive the rest: an earned reward runs the stored action, while a closed advert or one that
 * failed to open requests the next.
 */
#include "game/ads/AdManager.h"

#include "engine/core/Log.h"

namespace sk {

void AdManager::describe(Builder<AdManager>& t) { t.staticField("instance", &AdManager::instance); }

void AdManager::onCreate() {
    if (AdManager* live = instance.get(); live && live != this) {
        // The garage loaded again: the first wrapper stays, with its one initialisation.
        duplicate_ = true;
        Object::destroy(&object());
        return;
    }
    instance.reset(this);
    object().keepAcrossLoads();
}

void AdManager::onStart() {
    // A copy already marked for destruction must not initialise the service a second time, should
    // its start still run.
    if (duplicate_ || service_) return;
    service_ = &AdService::current();
    service_->setConsentDialog(true);
    service_->initialize();
    InitializeRewardedAds();
}

void AdManager::onDestroy() {
    // The stored pointer is only compared until it proves to be the current service, so a service
    // that has been replaced is not called through it.
    if (service_ && AdService::tryCurrent() == service_) service_->unsubscribe(subscription_);
    service_ = nullptr;
}

void AdManager::ShowRewardedAds(std::function<void()> action) {
    // Stored before showing, so the action is in place whenever the earned event arrives.
    rewardMethod = std::move(action);
    AdService& s = service_ ? *service_ : AdService::current();
    if (s.isRewardedLoaded()) s.showRewarded();
}

void AdManager::InitializeRewardedAds() {
    // The callbacks hold a Ref and test it, so an event after this component is gone does nothing.
    Ref<AdManager> self(this);
    RewardedAdEvents ev;
    ev.loaded = [self] { if (auto* a = self.get()) a->OnRewardAdLoadedEvent(); };
    ev.loadFailed = [self](const std::string& e) { if (auto* a = self.get()) a->OnRewardAdLoadFailedEvent(e); };
    ev.opened = [self] { if (auto* a = self.get()) a->OnRewardAdOpenedEvent(); };
    ev.openFailed = [self](const std::string& e) { if (auto* a = self.get()) a->OnRewardAdOpenFailedEvent(e); };
    ev.closed = [self] { if (auto* a = self.get()) a->OnRewardAdClosedEvent(); };
    ev.earned = [self] { if (auto* a = self.get()) a->OnRewardAdEarnedEvent(); };
    // Subscribed before the first request, so that request's outcome already has a listener.
    subscription_ = service_->subscribe(std::move(ev));
    RequestRewardedAds();
}

void AdManager::RequestRewardedAds() { service_->loadRewarded(); }

void AdManager::OnRewardAdLoadedEvent() { Log::info("{} OnRewardAdLoadedEvent event received", kTag); }

void AdManager::OnRewardAdLoadFailedEvent(const std::string& error) {
    // The service retries by its own means; asking again here would hammer it.
    Log::info("{} OnRewardAdLoadFailedEvent event received with error: {}", kTag, error);
}

void AdManager::OnRewardAdOpenedEvent() { Log::info("{} OnRewardAdOpenedEvent event received", kTag); }

void AdManager::OnRewardAdOpenFailedEvent(const std::string& error) {
    Log::info("{} OnRewardAdOpenFailedEvent event received with error: {}", kTag, error);
    RequestRewardedAds();
}

void AdManager::OnRewardAdClosedEvent() {
    Log::info("{} OnRewardAdClosedEvent event received", kTag);
    RequestRewardedAds();
}

void AdManager::OnRewardAdEarnedEvent() {
    Log::info("{} OnRewardAdEarnedEvent event received", kTag);
    if (rewardMethod) rewardMethod();
}

}  // namespace sk
