// The garage's car list: wrapping, ownership by price and key, the buy button's threshold, buying once, the
// watch-three offer, the 500 gift through adverts, the network check and leaving for a play scene.
#include "GarageFixture.h"

namespace sk::test {
namespace {

// Builds a four-car garage by hand and drives its methods directly, checking selection, ownership,
// money and adverts against the objects and the saved keys. SetUp makes the advert wrapper first
// and then calls build, which wires a new garage and runs a frame. A test that needs a fresh start
// changes the store and calls restart, which replaces the garage but keeps the store. The garage,
// watch3 and loading pointers are set again by each build, so a pointer copied out of them earlier
// must not be used after a restart.
struct CarSelectionTest : GarageFixture {
    carSelection* garage = nullptr;
    Watch3Ads* watch3 = nullptr;
    Object* loading = nullptr;
    // Cars 0 and 2 cost nothing and so count as owned from the start; cars 1 and 3 have to be
    // bought. Car 2 is also the one that carries the watch-three offer.
    static constexpr int kPrices[] = {0, 1500, 0, 3000};

    void SetUp() override {
        adManager();
        build();
    }
    // The garage as a fresh run finds it (the store is kept).
    void build() {
        // This flag is static and outlives the destroyed objects. Clearing it means that a true
        // value after a restart must have come from the store.
        Watch3Ads::rewarded = false;
        Object* root = engine.createObject("Garage " + std::to_string(++builds));
        auto* g = root->addComponent<carSelection>();
        g->carposition = engine.createObject("Spot", root);
        g->carposition->transform().setPosition({0, 0.5f, 0});
        for (int i = 0; i < 4; ++i) {
            Object* car = engine.createObject("Car " + std::to_string(i), root);
            // The cars start at x = 0, 5, 10 and 15, away from the spot at (0, 0.5, 0), so a test
            // can tell that one has been moved there.
            car->transform().setPosition({5.0f * i, 0, 0});
            g->Cars.emplace_back(car);
            g->carStats.emplace_back(engine.createObject("Stats " + std::to_string(i), root));
            g->colorUI.emplace_back(engine.createObject("Paint " + std::to_string(i), root));
            // Each blueprint starts as not unlocked, whatever its price, so the ownership a test
            // reads has been worked out by the garage from the price and the stored key.
            g->carBluePrints.push_back({"car" + std::to_string(i), i, kPrices[i], false});
        }
        g->BuyButton = button("Buy", root);
        g->Drive = button("Drive", root);
        g->Currency = label("Balance", root);
        loading = engine.createObject("Loading", root);
        loading->setActive(false);
        g->loadingScreen = loading;
        Button* test = button("Test Drive", root);
        g->Adsbuttons.emplace_back(test);
        g->checknetworktxt = test->object().child(0)->getComponent<Text>();
        g->rewardPanel = panel("Gift Panel " + std::to_string(builds));
        Button* offer = button("Watch Three", root);
        g->watch3AdsButton = offer;
        watch3 = root->addComponent<Watch3Ads>();
        watch3->adsleftData = "adsLeft";
        watch3->numberofadstxt = offer->object().child(0)->getComponent<Text>();
        garage = g;
        // The new components get one frame to start before a test reads or calls them.
        frames(1);
    }
    // Stands for closing and reopening the game within one process. The frame between destroy and
    // build lets the old garage go before its successor appears. Keys to be read at the start must
    // be set before this call.
    void restart() {
        Object::destroy(&garage->object());
        frames(1);
        build();
    }
    bool shown(int i) const { return garage->Cars[static_cast<std::size_t>(i)]->activeInHierarchy(); }
    bool buyShown() const { return garage->BuyButton->object().activeInHierarchy(); }
    int builds = 0;
};

TEST_F(CarSelectionTest, NextAndPreviousWrapAndSaveTheChoice) {
    struct Step {
        bool next;
        int expected;
    };
    // From car 0, previous wraps to 3 and then gives 2; next gives 3, wraps to 0 and gives 1. Both
    // ends of the list are crossed, once in each direction.
    const Step steps[] = {{false, 3}, {false, 2}, {true, 3}, {true, 0}, {true, 1}};
    for (const Step& s : steps) {
        s.next ? garage->NextCharacter() : garage->PreviousCharacter();
        EXPECT_EQ(carSelection::carCurrentIndex, s.expected);
        EXPECT_EQ(prefs->getInt("SelectedVehicle"), s.expected);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shown(i), i == s.expected) << "car " << i;
            EXPECT_EQ(garage->carStats[static_cast<std::size_t>(i)]->activeInHierarchy(), i == s.expected);
        }
    }
    EXPECT_EQ(garage->Cars[3]->transform().position(), glm::vec3(0, 0.5f, 0)) << "every car moves to the spot";
}

TEST_F(CarSelectionTest, OwnershipIsThePriceOrAnyNonZeroKey) {
    prefs->setInt("car1", 7);
    prefs->setInt("car2", 0);
    restart();
    // Car 0 is free, car 1 has the key value 7, car 2 is free although its key is 0, and car 3
    // costs 3000 and has no key.
    const bool owned[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(garage->carBluePrints[static_cast<std::size_t>(i)].isUnlocked, owned[i]) << "car " << i;
}

TEST_F(CarSelectionTest, AnUnownedCarShowsItsPriceAndTheBalanceDecidesTheBuyButton) {
    garage->NextCharacter();
    struct Case {
        int balance;
        bool pressable;
    };
    // The balances are exactly the price of car 1, one below it, a negative amount, and one close
    // to the top of a 32-bit int.
    for (Case c : {Case{1500, true}, Case{1499, false}, Case{-20, false}, Case{2000000000, true}}) {
        setBalance(c.balance);
        // The button and the balance text follow the store on the next frame, not at the moment
        // the balance is set.
        frames(1);
        EXPECT_TRUE(buyShown());
        EXPECT_EQ(garage->BuyButton->interactable, c.pressable) << c.balance;
        EXPECT_FALSE(garage->Drive->interactable);
        EXPECT_EQ(garage->BuyButton->object().child(0)->getComponent<Text>()->text, "$1500");
        EXPECT_EQ(garage->Currency->text, std::to_string(c.balance));
    }
}

TEST_F(CarSelectionTest, BuyingChargesOnceEvenForTwoTapsInOneFrame) {
    garage->NextCharacter();
    setBalance(4000);  // enough for two
    // No frame runs between the two calls, so the second cannot rely on the button having been
    // hidden. 4000 - 1500 leaves 2500; a second charge would leave 1000.
    garage->UnlockCar();
    garage->UnlockCar();
    EXPECT_EQ(balance(), 2500);
    EXPECT_EQ(prefs->getInt("car1"), 1);
    frames(1);
    EXPECT_FALSE(buyShown());
    EXPECT_TRUE(garage->Drive->interactable);
    restart();
    EXPECT_TRUE(shown(1)) << "the garage opens on the bought car";
    EXPECT_FALSE(buyShown());
}

TEST_F(CarSelectionTest, ABuyTheBalanceDoesNotCoverDoesNothing) {
    garage->PreviousCharacter();  // car 3, 3000
    // One below the price of 3000, the closest balance that must be refused.
    setBalance(2999);
    garage->UnlockCar();
    EXPECT_EQ(balance(), 2999);
    EXPECT_EQ(prefs->hasKey("car3"), false);
}

TEST_F(CarSelectionTest, AStoredCarOutsideTheListOpensOnCarZero) {
    // 4 is the first index past the four cars, and the negative values check the lower end.
    for (int stored : {4, 99, -1, -2147483647}) {
        prefs->setInt("SelectedVehicle", stored);
        restart();
        EXPECT_EQ(carSelection::carCurrentIndex, 0) << stored;
        EXPECT_TRUE(shown(0));
    }
}

TEST_F(CarSelectionTest, AnUnownedCarChosenBeforeARestartOpensWithItsBuyButton) {
    // Stepping to a car saves it as the choice without buying it, so the restart opens on car 1
    // while it is still for sale.
    garage->NextCharacter();
    restart();
    EXPECT_TRUE(shown(1));
    EXPECT_TRUE(buyShown());
    EXPECT_FALSE(garage->Drive->interactable);
}

TEST_F(CarSelectionTest, TheWatchThreeOfferNeedsThreeAdvertsAndStaysDoneAfterARestart) {
    Object* offer = &garage->watch3AdsButton->object();
    // The walk uses NextCharacter, so going from 1 to 3 passes through car 2. The offer must be
    // hidden again by the time car 3 is shown.
    for (int i : {0, 1, 3}) {
        while (carSelection::carCurrentIndex != i) garage->NextCharacter();
        frames(1);
        EXPECT_FALSE(offer->activeSelf()) << "car " << i;
    }
    garage->PreviousCharacter();
    frames(1);
    ASSERT_TRUE(offer->activeSelf()) << "car 2";
    // With no count stored the offer begins at three, so three rewarded adverts leave 2, 1 and 0.
    for (int left : {2, 1, 0}) {
        ads->setNext(AdOutcome::Reward);
        watch3->Show3RewardAd();
        seconds(0.3);
        EXPECT_EQ(prefs->getInt("adsLeft"), left);
        EXPECT_EQ(watch3->numberofadstxt->text, std::to_string(left) + " Ads");
    }
    EXPECT_TRUE(Watch3Ads::rewarded);
    EXPECT_FALSE(offer->activeSelf());
    // One more advert after completion, closed early, must leave the count at 0 rather than start
    // it again or take it below zero.
    ads->setNext(AdOutcome::ClosedEarly);
    watch3->Show3RewardAd();
    seconds(0.3);
    EXPECT_EQ(prefs->getInt("adsLeft"), 0);
    restart();
    EXPECT_TRUE(Watch3Ads::rewarded);
    // Read through garage again, because the offer pointer above belongs to the garage that
    // restart destroyed.
    EXPECT_FALSE(garage->watch3AdsButton->object().activeSelf());
}

TEST_F(CarSelectionTest, TheGiftPaysFiveHundredPerCompletedAdvertOnly) {
    setBalance(100);
    const AdOutcome outcomes[] = {AdOutcome::Reward, AdOutcome::Reward, AdOutcome::ClosedEarly, AdOutcome::OpenFailure,
                                  AdOutcome::Reward};
    // Starting from 100, the two rewards give 600 and 1100, the early close and the failed opening
    // change nothing, and the last reward gives 1600.
    const int after[] = {600, 1100, 1100, 1100, 1600};
    for (int i = 0; i < 5; ++i) {
        ads->setNext(outcomes[i]);
        seconds(0.2);  // a loaded advert each time
        garage->Reward500CoinAds();
        seconds(0.2);
        EXPECT_EQ(balance(), after[i]) << adOutcomeName(outcomes[i]);
    }
    // The gift panel is opened by its scale, so a height of 1 means that it is showing.
    EXPECT_EQ(garage->rewardPanel->localScale().y, 1.0f);
}

TEST_F(CarSelectionTest, WithoutNetworkTheAdvertButtonsCannotBePressed) {
    Button* test = garage->Adsbuttons[0].get();
    Network::setOverride(false);
    frames(1);
    EXPECT_FALSE(test->interactable);
    EXPECT_EQ(garage->checknetworktxt->text, "Check Internet");
    Network::setOverride(true);
    // The network state is picked up on the next frame, which must both enable the button and put
    // its usual label back.
    frames(1);
    EXPECT_TRUE(test->interactable);
    EXPECT_EQ(garage->checknetworktxt->text, "Test Drive (AD)");
}

TEST_F(CarSelectionTest, AMissingPlaySceneIsLoggedAndTheGarageGoesOn) {
    garage->NextCharacter();
    ads->setNext(AdOutcome::Reward);
    garage->TestDriveAd();
    seconds(0.2);
    EXPECT_EQ(prefs->getInt("SelectedVehicle"), 1);
    // The advert was paid and the choice saved, but ownership must still come from a purchase:
    // neither the flag nor the key may change.
    EXPECT_FALSE(garage->carBluePrints[1].isUnlocked) << "a test drive grants nothing";
    EXPECT_EQ(prefs->hasKey("car1"), false);
    frames(1);
    EXPECT_FALSE(loading->activeSelf()) << "no cover left over a garage that stays";
    garage->StartGame("Nowhere");
    frames(2);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(garage->object().activeInHierarchy());
}

}  // namespace
}  // namespace sk::test
