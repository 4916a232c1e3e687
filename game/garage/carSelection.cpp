/*
 * Runs the garage around one index, carCurrentIndex, which picks the car, its stats, its paint
 * controls and its blueprint. onStart restores the index from the store, and NextCharacter and
 * PreviousCharacter move it and save it at once. onFrame redraws the balance, buy button, Drive
 * and advert offers from the current state, so a method that changes ownership or money need not
 * update those widgets itself. StartGame and RewardTestDrive both go through loadPlayScene, whose
 * pending load onFrame watches for failure.
 */
#include "game/garage/carSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Network.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/garage/DialogPanel.h"
#include "game/garage/Watch3Ads.h"

namespace sk {

void carSelection::describe(Builder<carSelection>& t) {
    t.field("carposition", &carSelection::carposition)
        .field("Cars", &carSelection::Cars)
        .field("carStats", &carSelection::carStats)
        .field("colorUI", &carSelection::colorUI)
        .staticField("carCurrentIndex", &carSelection::carCurrentIndex)
        .field("BuyButton", &carSelection::BuyButton)
        .field("Drive", &carSelection::Drive)
        .field("Currency", &carSelection::Currency)
        .field("carBluePrints", &carSelection::carBluePrints)
        .field("selectedCarDataName", &carSelection::selectedCarDataName)
        .field("loadingScreen", &carSelection::loadingScreen)
        .field("Adsbuttons", &carSelection::Adsbuttons)
        .field("checknetworktxt", &carSelection::checknetworktxt)
        .field("testrtive", &carSelection::testrtive)
        .field("rewardPanel", &carSelection::rewardPanel)
        .field("watch3AdsButton", &carSelection::watch3AdsButton)
        .method("NextCharacter", &carSelection::NextCharacter)
        .method("PreviousCharacter", &carSelection::PreviousCharacter)
        .method("UnlockCar", &carSelection::UnlockCar)
        .method("StartGame", &carSelection::StartGame)
        .method("TestDriveAd", &carSelection::TestDriveAd)
        .method("Reward500CoinAds", &carSelection::Reward500CoinAds)
        .method("UpdateUI", &carSelection::UpdateUI)
        .method("CarAdsReward", &carSelection::CarAdsReward)
        .method("networkCheck", &carSelection::networkCheck)
        .method("RewardTestDrive", &carSelection::RewardTestDrive)
        .method("reward500", &carSelection::reward500);
}

// Switches everything that belongs to one car. Each list is range-checked separately, so a car
// without a stats panel or paint controls is still shown.
void carSelection::show(int index, bool visible) {
    auto set = [&](std::vector<Ref<Object>>& list) {
        if (index >= 0 && index < static_cast<int>(list.size()))
            if (Object* o = list[static_cast<std::size_t>(index)].get()) o->setActive(visible);
    };
    set(Cars);
    set(carStats);
    set(colorUI);
}

void carSelection::onStart() {
    for (CarBluePrints& b : carBluePrints) b.refreshOwnership();
    for (int i = 0; i < static_cast<int>(Cars.size()); ++i) show(i, false);
    // The loop above stops at the number of cars; these two also hide panels that lie beyond it
    // when the lists are longer.
    for (auto& o : carStats) if (o.get()) o->setActive(false);
    for (auto& o : colorUI) if (o.get()) o->setActive(false);
    carCurrentIndex = Prefs::current().getInt(selectedCarDataName, 0);
    if (carCurrentIndex < 0 || carCurrentIndex >= static_cast<int>(Cars.size())) {
        // A car removed from the list, or a hand-edited store: open on the first car.
        Log::warn("{} holds {}, but the garage has {} cars; showing car 0", selectedCarDataName, carCurrentIndex, Cars.size());
        // The replacement is not written back here; the store changes when the player next moves,
        // buys or drives.
        carCurrentIndex = 0;
    }
    show(carCurrentIndex, true);
    Time::setTimeScale(1.0f);
}

void carSelection::onFrame() {
    // A drive whose scene is missing: the error is in the log, and the garage stays usable.
    if (load_ && load_->failed) {
        // Dropping the handle makes this run once per failed load and not on each later frame.
        load_.reset();
        if (Object* l = loadingScreen.get()) l->setActive(false);
    }
    Currency->text = std::to_string(wallet::balance());
    UpdateUI();
}

void carSelection::UpdateUI() {
    // These two run ahead of the range check because the advert offers must stay current even when
    // the shown car has no blueprint.
    networkCheck();
    CarAdsReward();
    if (carCurrentIndex < 0 || carCurrentIndex >= static_cast<int>(carBluePrints.size())) return;
    const CarBluePrints& b = carBluePrints[static_cast<std::size_t>(carCurrentIndex)];
    if (b.isUnlocked) {
        BuyButton->object().setActive(false);
        Drive->interactable = true;
    } else {
        BuyButton->object().setActive(true);
        Drive->interactable = false;
        if (Text* label = BuyButton->getComponentInChildren<Text>(true)) label->text = "$" + std::to_string(b.Price);
        BuyButton->interactable = wallet::covers(b.Price);
    }
}

// Repeated through UpdateUI on every frame, so the offers close and reopen as the connection comes
// and goes. The label is written inside the loop and therefore changes only if the list holds at
// least one live button.
void carSelection::networkCheck() {
    const bool online = Network::reachable();
    for (Ref<Button>& r : Adsbuttons) {
        Button* b = r.get();
        if (!b) continue;
        b->interactable = online;
        if (Text* t = checknetworktxt.get()) t->text = online ? "Test Drive (AD)" : "Check Internet";
    }
}

void carSelection::CarAdsReward() {
    // Indices start at 0, so the offer belongs to the third car. It disappears on the first
    // refresh after Watch3Ads sets its flag.
    if (Button* b = watch3AdsButton.get()) b->object().setActive(carCurrentIndex == 2 && !Watch3Ads::rewarded);
}

void carSelection::NextCharacter() {
    if (Cars.empty()) return;
    // Hidden cars are moved too, so whichever one is shown next already stands on the display
    // spot. The spot itself must be set once there is a car to move.
    for (Ref<Object>& c : Cars)
        if (c.get()) c->transform().setPosition(carposition->transform().position());
    // The old car has to be hidden before the index changes, since show() works only on the index
    // it is given.
    show(carCurrentIndex, false);
    // Wraps at the end: with 3 cars the index goes 0, 1, 2 and back to 0.
    carCurrentIndex = carCurrentIndex + 1 >= static_cast<int>(Cars.size()) ? 0 : carCurrentIndex + 1;
    show(carCurrentIndex, true);
    Prefs::current().setInt(selectedCarDataName, carCurrentIndex);
}

void carSelection::PreviousCharacter() {
    if (Cars.empty()) return;
    for (Ref<Object>& c : Cars)
        if (c.get()) c->transform().setPosition(carposition->transform().position());
    show(carCurrentIndex, false);
    // Wraps the other way: with 3 cars, stepping back from 0 gives 2.
    carCurrentIndex = carCurrentIndex - 1 < 0 ? static_cast<int>(Cars.size()) - 1 : carCurrentIndex - 1;
    show(carCurrentIndex, true);
    Prefs::current().setInt(selectedCarDataName, carCurrentIndex);
}

void carSelection::UnlockCar() {
    if (carCurrentIndex < 0 || carCurrentIndex >= static_cast<int>(carBluePrints.size())) return;
    CarBluePrints& b = carBluePrints[static_cast<std::size_t>(carCurrentIndex)];
    // A second tap in the same frame, or a tap that reaches the button before its refresh, must not charge again.
    if (b.isUnlocked || !wallet::covers(b.Price)) return;
    // Both the ownership key and the selection are saved, so the bought car is the one the garage
    // opens on next time.
    Prefs::current().setInt(b.Name, 1);
    Prefs::current().setInt(selectedCarDataName, carCurrentIndex);
    b.isUnlocked = true;
    wallet::add(-static_cast<long long>(b.Price));
}

// The shared way into a play scene. The selection is saved before the load is requested, so the
// store already names the shown car while the scene loads.
void carSelection::loadPlayScene(const std::string& scene) {
    Prefs::current().setInt(selectedCarDataName, carCurrentIndex);
    if (Object* l = loadingScreen.get()) l->setActive(true);
    load_ = Engine::current().loadSceneAsync(scene);
    // A load that fails at once is cleared here; one that fails later is caught in onFrame. Either
    // way the loading screen comes down again.
    if (load_->failed) {
        load_.reset();
        if (Object* l = loadingScreen.get()) l->setActive(false);
    }
    if (DialogPanel* d = Engine::current().findFirst<DialogPanel>()) d->RateUsPanelShow();
}

void carSelection::StartGame(std::string gameScene) { loadPlayScene(gameScene); }

void carSelection::TestDriveAd() {
    // The advert's reward can come after this call has returned, so the callback goes through a
    // Ref and skips the reward when get() gives null.
    Ref<carSelection> self(this);
    AdManager::instance->ShowRewardedAds([self] { if (auto* s = self.get()) s->RewardTestDrive(); });
}

void carSelection::Reward500CoinAds() {
    Ref<carSelection> self(this);
    AdManager::instance->ShowRewardedAds([self] { if (auto* s = self.get()) s->reward500(); });
}

// Loads the scene for the shown car whether or not it is owned; no ownership changes.
void carSelection::RewardTestDrive() { loadPlayScene(testrtive); }

void carSelection::reward500() {
    wallet::add(500);
    if (RectTransform* p = rewardPanel.get()) {
        glm::vec3 s = p->localScale();
        // Full height opens the panel; its width and depth scales are kept as they were.
        p->setLocalScale({s.x, 1.0f, s.z});
    }
}

}  // namespace sk
