// The platform services: which links open, the local advert service's outcomes, network override, the share
// sheet's clipboard and notice, and quitting with the store flushed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/LocalAdService.h"
#include "engine/services/Links.h"
#include "engine/services/Module.h"
#include "engine/services/Network.h"
#include "engine/services/Platform.h"
#include "engine/services/ShareSheet.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Module.h"

namespace sk::test {
namespace {

TEST(Links, OnlyWebAndStoreLinksPass) {
    struct Case {
        const char* url;
        bool allowed;
        const char* why;
    };
    const Case cases[] = {
        {"https://skidline.game/store", true, "the store page"},
        {"http://example.com/a?b=c", true, "plain web"},
        {"HTTPS://example.com", true, "schemes are case-insensitive"},
        {"market://details?id=game.skidline", true, "phone store"},
        {"itms-apps://apps.example.com/app/id1", true, "phone store"},
        {"file:///etc/passwd", false, "a local path"},
        {"javascript:alert(1)", false, "script"},
        {"https://example.com/a b", false, "a space"},
        {"https://example.com/;rm -rf", false, "shell characters"},
        {"https://example.com/$(id)", false, "command substitution"},
        {"https://example.com/`id`", false, "backquotes"},
        {"https://ex.com/\na", false, "a control character"},
        {"https:///path-only", false, "no host"},
        {"market:", false, "a store link naming nothing"},
        {"skidline.game/store", false, "no scheme"},
        {"", false, "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(Links::allowed(c.url), c.allowed) << c.url << " (" << c.why << ")";
}

TEST(Links, RefusedLinksAreLoggedAndNeverReachTheOpener) {
    // The list of requests is shared by the whole process, so it is emptied before the test for
    // the count of 3 to hold, and again at the end for the tests that follow.
    Links::clearRequests();
    std::vector<std::string> opened;
    Links::setBackend([&](const std::string& u) { opened.push_back(u); return true; });
    // Only log lines written from here on are searched, so an earlier warning with the same text
    // cannot satisfy the check.
    const std::size_t from = Log::count();
    EXPECT_FALSE(Links::open("file:///home"));
    EXPECT_TRUE(Links::open("https://skidline.game/store"));
    // The backend refers to the local vector above, so it has to be removed before the test
    // returns. Without one, open() returns false even for a permitted link.
    Links::setBackend(nullptr);
    EXPECT_FALSE(Links::open("https://skidline.game/headless")) << "headless opens nothing";
    EXPECT_EQ(opened, std::vector<std::string>{"https://skidline.game/store"});
    // Refused links are recorded as well. The allowed and opened flags are separate: the third
    // request passed the check but had nothing to open it.
    ASSERT_EQ(Links::requests().size(), 3u);
    EXPECT_FALSE(Links::requests()[0].allowed);
    EXPECT_TRUE(Links::requests()[2].allowed);
    EXPECT_FALSE(Links::requests()[2].opened);
    EXPECT_TRUE(Log::contains("Refused to open the link \"file:///home\"", from, LogLevel::Warning));
    Links::clearRequests();
}

// Records the service's events as strings in the order they arrive, so a test can compare a whole
// sequence at once. The callbacks hold this, so they are valid only as long as the fixture.
struct AdServiceTest : ::testing::Test {
    LocalAdService ads;
    std::vector<std::string> events;
    AdServiceTest() {
        ads.loadSeconds = 0.5f;
        ads.countdownSeconds = 5.0f;
        RewardedAdEvents e;
        e.loaded = [this] { events.push_back("loaded"); };
        e.loadFailed = [this](const std::string& m) { events.push_back("loadFailed:" + m); };
        e.opened = [this] { events.push_back("opened"); };
        e.openFailed = [this](const std::string& m) { events.push_back("openFailed:" + m); };
        e.closed = [this] { events.push_back("closed"); };
        e.earned = [this] { events.push_back("earned"); };
        ads.subscribe(e);
    }
    void run(float seconds, float step = 0.1f) {
        // Repeated adding of 0.1f drifts, and a sum just under the target would cause one step too
        // many. The small margin prevents that: run(0.4f) makes exactly four steps, at t = 0, 0.1,
        // 0.2 and 0.3.
        for (float t = 0; t < seconds - 1e-4f; t += step) ads.update(step);
    }
};

TEST_F(AdServiceTest, AFilledAdvertLoadsAfterItsTimeAndPaysAtTheEndOfTheCountdown) {
    ads.loadRewarded();
    run(0.4f);
    EXPECT_FALSE(ads.isRewardedLoaded()) << "loads take their time";
    // 0.4 and 0.2 make 0.6 seconds, past the load time of 0.5. Likewise 4.8 and then 0.3 below
    // fall on either side of the 5 second countdown.
    run(0.2f);
    ASSERT_TRUE(ads.isRewardedLoaded());
    ads.showRewarded();
    run(4.8f);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened"})) << "no reward before the countdown ends";
    run(0.3f);
    // The reward is earned while the advert is still open. Closing is a separate step, and its
    // event comes after the reward's.
    EXPECT_EQ(ads.state(), LocalAdService::State::Earned);
    ads.closeAdvert();
    // An update of zero length lets the service deliver what is waiting without moving any timer.
    ads.update(0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "earned", "closed"}));
    EXPECT_FALSE(ads.isRewardedLoaded()) << "an advert is shown once";
}

TEST_F(AdServiceTest, EachScriptedOutcomeGivesItsEvents) {
    struct Case {
        AdOutcome next;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {AdOutcome::NoFill, {"loadFailed:No fill"}},
        {AdOutcome::LoadFailure, {"loadFailed:Network error: the advert server cannot be reached"}},
        {AdOutcome::OpenFailure, {"loaded", "openFailed:The advert could not be shown"}},
        {AdOutcome::ClosedEarly, {"loaded", "opened", "closed"}},
        {AdOutcome::Reward, {"loaded", "opened", "earned", "closed"}},
    };
    for (const Case& c : cases) {
        events.clear();
        // The outcome has to be set before the load starts, because two of the outcomes already
        // end there.
        ads.setNext(c.next);
        ads.loadRewarded();
        run(0.6f);
        ads.showRewarded();  // without a loaded advert this fails to open, which the load-failure rows leave out
        // Only 0.3 seconds pass, far less than the countdown, and closeAdvert is not called: a
        // scripted outcome runs to its end by itself, the reward included.
        run(0.3f);
        // Drops the openFailed event from the call above. If no event had arrived, this would add
        // an empty string, which still differs from the expected text.
        if (c.next == AdOutcome::NoFill || c.next == AdOutcome::LoadFailure) events.resize(1);
        EXPECT_EQ(events, c.expected) << adOutcomeName(c.next);
        // All rows share one service, so each must leave it idle or the next load would start from
        // the wrong state.
        EXPECT_EQ(ads.state(), LocalAdService::State::Idle) << adOutcomeName(c.next);
    }
}

TEST_F(AdServiceTest, ClosingBeforeTheCountdownEndsEarnsNothing) {
    ads.loadRewarded();
    run(0.6f);
    ads.showRewarded();
    run(2.0f);
    ads.closeAdvert();
    ads.closeAdvert();  // a second tap on the closing button
    // With the 2 seconds before closing this makes 7, so a countdown that went on after the close
    // would pay out here and be caught.
    run(5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed"}));
    EXPECT_EQ(ads.rewards(), 0u);
}

TEST_F(AdServiceTest, ShowingWithNothingLoadedFailsToOpen) {
    ads.showRewarded();
    // A failed show is reported through the openFailed event, so the service gets an update before
    // the events are read.
    ads.update(0.0f);
    EXPECT_EQ(events, std::vector<std::string>{"openFailed:No advert is loaded"});
}

TEST(ServicesInEngine, ConsentIsAskedOnceAndRememberedInTheStore) {
    registerAllTypes();
    // The store lives in memory and starts empty, so no earlier answer can be found. The current
    // store is a plain pointer: prefs must outlive the engine in the inner block, and the pointer
    // is cleared before prefs goes away.
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    {
        Engine engine;
        installUi(engine);
        LocalAdService& ads = installServices(engine, true);
        ads.setConsentDialog(true);
        ads.initialize();
        EXPECT_TRUE(ads.consentPending());
        EXPECT_NE(engine.findObject("Advert Consent"), nullptr) << "the question is on screen";
        ads.answerConsent(false);
        // The answer is given between frames. One frame runs before the test expects the dialog to
        // be gone from the scene.
        engine.runFrame(1.0 / 60);
        // A refusal has a stored value of its own, so "no" counts as an answer and the second
        // initialize() does not ask again.
        EXPECT_EQ(prefs->getInt("ads.consent"), 2);
        EXPECT_EQ(engine.findObject("Advert Consent"), nullptr);
        ads.initialize();
        EXPECT_FALSE(ads.consentPending()) << "answered once, never asked again";
        EXPECT_EQ(ads.initializeCount(), 2);
    }
    Prefs::setCurrent(nullptr);
}

TEST(Network, TheOverrideWinsOverTheSystem) {
    Network::setOverride(false);
    EXPECT_FALSE(Network::reachable());
    Network::setOverride(true);
    EXPECT_TRUE(Network::reachable());
    // An empty override hands the answer back to the system, and keeps the forced state from
    // reaching later tests.
    Network::setOverride(std::nullopt);
    EXPECT_EQ(Network::reachable(), Network::systemReachable());
}

TEST(ShareSheetTest, SharingPutsTextAndLinkOnTheClipboardWithANoticeThatGoes) {
    ShareSheet::reset();
    // Text and link are joined with nothing between them. The space in the result is the one at
    // the end of the text.
    ShareSheet::share("Let's Ride! ", "https://skidline.game/store");
    EXPECT_EQ(ShareSheet::clipboard(), "Let's Ride! https://skidline.game/store");
    EXPECT_FALSE(ShareSheet::notice().empty());
    // Stops 0.1 seconds short of the notice's time. The next update of 0.2 goes 0.1 past it.
    ShareSheet::update(ShareSheet::kNoticeSeconds - 0.1f);
    EXPECT_FALSE(ShareSheet::notice().empty());
    ShareSheet::update(0.2f);
    EXPECT_TRUE(ShareSheet::notice().empty());
    ShareSheet::reset();
}

TEST(PlatformTest, QuitFlushesTheStoreFirst) {
    // The process id in the name keeps test runs at the same time from sharing one store file.
    const auto dir = std::filesystem::temp_directory_path() / ("skidline-quit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    {
        auto prefs = Prefs::open(path);
        Prefs::setCurrent(prefs.get());
        // Stays false if the handler is never called, so the check below covers both the call and
        // the flushed value. The handler refers to this variable and must not run after the block
        // ends.
        bool handled = false;
        Platform::setQuitHandler([&] {
            // Another process could read the store now: the balance must already be on disk.
            auto other = Prefs::open(path);
            handled = other->getInt("Currency") == 1234;
        });
        // Written just before quitting, with no explicit flush, so the handler's second connection
        // can read 1234 only if quit() flushes before it calls the handler.
        prefs->setInt("Currency", 1234);
        Platform::quit();
        EXPECT_TRUE(handled);
        EXPECT_TRUE(Platform::quitRequested());
        Prefs::setCurrent(nullptr);
    }
    // The quit request is state of the whole process and would otherwise still be set for later
    // tests. The directory goes only after the block above has closed the store.
    Platform::reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sk::test
