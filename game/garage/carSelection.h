#pragma once
// game/garage: the garage — one car at a time on the display spot with its stats and paint controls; next and
// previous, buying, driving it in a play scene, and the advert offers (test drive, 500 gift, watch three).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/garage/CarBluePrints.h"

namespace sk {

class Button;
class RectTransform;
class Text;
struct SceneLoad;

class carSelection : public Component {
    SK_COMPONENT(carSelection)
public:
    Ref<Object> carposition;                 // the display spot
    std::vector<Ref<Object>> Cars;           // display cars, index = car index
    std::vector<Ref<Object>> carStats;       // stats panel per car
    std::vector<Ref<Object>> colorUI;        // paint controls per car
    static inline int carCurrentIndex = 0;   // the car shown
    Ref<Button> BuyButton;                   // a label below it shows the price
    Ref<Button> Drive;                       // follows ownership
    Ref<Text> Currency;                      // the balance
    std::vector<CarBluePrints> carBluePrints;  // one per car
    std::string selectedCarDataName = "SelectedVehicle";
    Ref<Object> loadingScreen;
    std::vector<Ref<Button>> Adsbuttons;     // the offers that need the network
    Ref<Text> checknetworktxt;               // the test-drive offer's label
    std::string testrtive = "TestDrive";
    Ref<RectTransform> rewardPanel;          // confirms the 500 gift
    Ref<Button> watch3AdsButton;

    static void describe(Builder<carSelection>& t);

    void onStart() override;
    void onFrame() override;

    void NextCharacter();
    void PreviousCharacter();
    void UnlockCar();
    void StartGame(std::string gameScene);
    void TestDriveAd();
    void Reward500CoinAds();
    void UpdateUI();
    void CarAdsReward();
    void networkCheck();
    // Reward actions.
    void RewardTestDrive();
    void reward500();

private:
    void show(int index, bool visible);
    void loadPlayScene(const std::string& scene);
    std::shared_ptr<SceneLoad> load_;
};

}  // namespace sk
