// The advert wrapper: one initialisation per run, the latest action runs once per earned reward, and every other
// outcome runs nothing, logs its line and asks for the next advert as the service expects.
#include "GarageFixture.h"

namespace sk::test {
namespace {

// Plays scripted advert outcomes through the rewarded-advert wrapper and checks what reaches the
// caller's action, the log and the service's counters. SetUp takes the wrapper from the fixture; a
// test then sets the next outcome on the service, asks for a show and lets frames or seconds pass
// so that the outcome and any following load can arrive. Order matters: an outcome has to be set
// before the time in which it is used.
struct AdManagerTest : GarageFixture {
    AdManager* wrapper = nullptr;
    int first = 0, second = 0;
    void SetUp() override { wrapper = &adManager(); }
};

TEST_F(AdManagerTest, OnlyTheLatestActionRunsOnceWhenItsRewardIsEarned) {
    // Use up the loaded advert and let the next load fail, so nothing is loaded.
    ads->setNext(AdOutcome::ClosedEarly);
    wrapper->ShowRewardedAds([] {});
    frames(1);
    // Closing the first advert has already asked for another load. Its answer is scripted here,
    // before the 0.3 s in which it arrives, otherwise an advert could be ready for the next show.
    ads->setNext(AdOutcome::NoFill);
    seconds(0.3);
    ASSERT_FALSE(ads->isRewardedLoaded());
    wrapper->ShowRewardedAds([&] { ++first; });
    EXPECT_EQ(ads->shows(), 1u) << "nothing loaded: nothing shown";
    ads->setNext(AdOutcome::Reward);
    ads->loadRewarded();
    seconds(0.2);
    ASSERT_TRUE(ads->isRewardedLoaded());
    wrapper->ShowRewardedAds([&] { ++second; });
    seconds(0.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    seconds(0.5);
    EXPECT_EQ(second, 1) << "one earned event, one run";
}

TEST_F(AdManagerTest, FailuresAndEarlyClosesRunNothing) {
    struct Case {
        AdOutcome outcome;
        const char* line;
        bool newLoad;
    };
    const Case cases[] = {
        {AdOutcome::OpenFailure, "[HouseAds] OnRewardAdOpenFailedEvent event received with error: The advert could not be shown", true},
        {AdOutcome::ClosedEarly, "[HouseAds] OnRewardAdClosedEvent event received", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ads->isRewardedLoaded());
        int ran = 0;
        // The load count and log position are taken before the show, so the checks below see this
        // case's own load and line, not those of the case before.
        const auto loads = ads->loadRequests();
        const std::size_t from = Log::count();
        ads->setNext(c.outcome);
        wrapper->ShowRewardedAds([&] { ++ran; });
        seconds(0.05);
        EXPECT_EQ(ran, 0) << adOutcomeName(c.outcome);
        EXPECT_TRUE(Log::contains(c.line, from, LogLevel::Info)) << c.line;
        EXPECT_EQ(ads->loadRequests(), loads + 1) << "a new load after " << adOutcomeName(c.outcome);
        // The failed show has asked for a load. Letting it fill here is what makes the assertion
        // at the top of the next pass hold.
        ads->setNext(AdOutcome::Fill);
        seconds(0.2);
    }
}

TEST_F(AdManagerTest, AfterAFailedLoadNothingShowsUntilTheServiceLoadsByItself) {
    ads->setNext(AdOutcome::ClosedEarly);
    wrapper->ShowRewardedAds([] {});
    frames(1);
    ads->setNext(AdOutcome::LoadFailure);
    seconds(0.3);
    ASSERT_TRUE(logged("[HouseAds] OnRewardAdLoadFailedEvent event received with error: Network error"));
    // Counted after the failure has been logged, so a retry by the wrapper during the next second
    // would show as a difference.
    const auto loads = ads->loadRequests();
    int ran = 0;
    wrapper->ShowRewardedAds([&] { ++ran; });
    seconds(1.0);
    EXPECT_EQ(ads->loadRequests(), loads) << "the wrapper asks for no new load after a failed one";
    // The one show is the advert closed early at the start; the request made with nothing loaded
    // adds none.
    EXPECT_EQ(ads->shows(), 1u);
    ads->setNext(AdOutcome::Reward);
    ads->loadRewarded();  // the service's own retry
    seconds(0.2);
    EXPECT_EQ(ran, 0) << "a request while nothing was loaded is not kept for later";
}

TEST_F(AdManagerTest, ASecondWrapperRemovesItselfAndTheServiceIsInitialisedOnce) {
    Object* copy = engine.createObject("Ad Manager");
    copy->addComponent<AdManager>();
    frames(2);
    EXPECT_EQ(engine.findAll<AdManager>().size(), 1u);
    EXPECT_EQ(AdManager::instance.get(), wrapper);
    EXPECT_EQ(ads->initializeCount(), 1);
    int ran = 0;
    ads->setNext(AdOutcome::Reward);
    wrapper->ShowRewardedAds([&] { ++ran; });
    seconds(0.1);
    EXPECT_EQ(ran, 1) << "subscribed once: one earned event runs the action once";
}

}  // namespace
}  // namespace sk::test
