// A level's hints: exactly one hint object on show, the progress saved as each hint is taken, the hint button
// closing on the last one, no hints at all, and the hint panel opened by paying or by any advert outcome.
#include "LevelFixture.h"
#include "engine/core/Time.h"
#include "game/ads/AdManager.h"

namespace sk::test {
namespace {

// Lists the active flag of each hint in list order, so one comparison proves both which hint shows
// and that the others are hidden. It reads the object's own flag, not that of its parents.
std::vector<bool> shown(const LevelManager& m) {
    std::vector<bool> v;
    for (const Ref<Object>& h : m.Hints) v.push_back(h->activeSelf());
    return v;
}

// Child 0 of the button is the face shown while a hint can still be taken, child 1 the one shown
// on the last hint. The child is dereferenced unchecked, so i must name an existing one.
Object& face(Button& b, int i) { return *b.object().child(static_cast<std::size_t>(i)); }

TEST(LevelHints, EachHintTakenShowsTheNextAloneAndIsSavedAtOnce) {
    Game g;
    LevelRun run(g);
    ASSERT_TRUE(run.start(3));
    LevelManager& m = *run.goal;
    ASSERT_EQ(m.Hints.size(), 3u);
    EXPECT_EQ(shown(m), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(run.hintButton().interactable);
    EXPECT_TRUE(face(run.hintButton(), 0).activeSelf());

    ASSERT_TRUE(tap(g, "Level HUD/Hint"));
    EXPECT_EQ(shown(m), (std::vector<bool>{false, true, false}));
    // The stored number is the index of the hint now showing: 0 at the start, 1 after this press
    // and 2 at the last of three hints.
    EXPECT_EQ(g.prefs->getInt("Level3Hint", 0), 1) << "saved before any payment";
    EXPECT_EQ(m.hintRect[0]->localScale().y, 0.0f) << "the card is collapsed until paid for";
    g.seconds(0.5);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "the hint panel stopped time";
    g.request({{"do", "pointer"}, {"object", "Level HUD/Hint Panel/Window/Close"}, {"action", "click"}});
    g.frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // Called on the manager directly this time. The index goes from 1 to 2, the end of the three
    // hints, so this one step must also close the button and swap its faces.
    m.Hint();
    g.frames(1);
    EXPECT_EQ(shown(m), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(g.prefs->getInt("Level3Hint", 0), 2);
    EXPECT_FALSE(run.hintButton().interactable) << "no hint after the last";
    EXPECT_FALSE(face(run.hintButton(), 0).activeSelf());
    EXPECT_TRUE(face(run.hintButton(), 1).activeSelf());
    // The direct call goes past the closed button, so Hint itself has to hold the index at 2. An
    // index of 3 would be outside the list.
    m.Hint();  // a stale press has nothing further to show
    EXPECT_EQ(shown(m), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(g.prefs->getInt("Level3Hint", 0), 2);
}

TEST(LevelHints, TheStoredProgressDecidesTheStart) {
    struct Case {
        int stored;
        std::vector<bool> shown;
        bool open;
        const char* why;
    };
    const Case cases[] = {
        {1, {false, true, false}, true, "the second hint, one more to take"},
        {2, {false, false, true}, false, "already the last: the button starts closed, showing its second face"},
        {9, {false, false, true}, false, "an index past the list is held at the last hint"},
    };
    for (const Case& c : cases) {
        Game g;
        // The progress has to be stored before start, because the level picks its first hint and
        // the button's state from it while starting.
        g.prefs->setInt("Level4Hint", c.stored);
        LevelRun run(g);
        ASSERT_TRUE(run.start(4));
        EXPECT_EQ(shown(*run.goal), c.shown) << c.why;
        EXPECT_EQ(run.hintButton().interactable, c.open) << c.why;
        EXPECT_EQ(face(run.hintButton(), 1).activeSelf(), !c.open) << c.why;
        EXPECT_FALSE(g.loggedProblem()) << g.problems();
    }
}

TEST(LevelHints, ALevelWithoutHintsClosesTheButtonFromSetUp) {
    for (int stored : {0, 2}) {
        Game g;
        g.prefs->setInt("Level2Hint", stored);
        // The level is loaded by hand so that noHintForThisLevel is already set when the first
        // frame runs. Setting it after that frame would test a level that had started with hints.
        ASSERT_TRUE(g.load(levelName(2)));
        g.request({{"do", "set"}, {"object", "Goal"}, {"component", "LevelManager"}, {"field", "noHintForThisLevel"}, {"value", true}});
        LevelRun run(g);
        g.frames(1);
        ASSERT_TRUE(run.bind());
        EXPECT_FALSE(run.hintButton().interactable);
        EXPECT_FALSE(face(run.hintButton(), 0).activeSelf());
        // With 0 stored both faces are hidden. With 2 stored the second face still shows, although
        // the level has no hints.
        EXPECT_EQ(face(run.hintButton(), 1).activeSelf(), stored == 2) << "the second face only on the last hint";
    }
}

TEST(LevelHints, BuyingPaysThePriceOpensTheCardAndRestartsTime) {
    Game g;
    LevelRun run(g);
    ASSERT_TRUE(run.start(5));
    // One hint costs 500: 620 - 500 leaves the 120 expected below, which is too little for a
    // second. The amount is set after start, so a frame runs before the button is used.
    g.prefs->setInt("Currency", 620);
    g.frames(1);
    ASSERT_TRUE(tap(g, "Level HUD/Hint"));
    g.seconds(0.5);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    ASSERT_TRUE(tap(g, "Level HUD/Hint Panel/Window/Buy"));
    EXPECT_EQ(g.currency(), 120);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Time runs again as soon as the price is paid, while the card needs a moment to unfold from
    // height 0 to 1, so its scale is read only after this wait.
    g.seconds(0.4);
    EXPECT_NEAR(run.goal->hintRect[0]->localScale().y, 1.0f, 1e-4f);
    g.frames(1);
    EXPECT_FALSE(run.buyButton().interactable) << "120 no longer covers the next";
    // Calling UnlockHint directly shows that it checks the balance itself and does not rely on the
    // button being closed: 120 is below 500, so nothing is taken.
    run.goal->UnlockHint();  // a press the closed button would not pass on
    EXPECT_EQ(g.currency(), 120) << "never into debt";
}

TEST(LevelHints, TheHintAdvertOpensTheCardOnlyWhenTheRewardIsEarned) {
    struct Case {
        const char* next;
        bool opens;
    };
    const Case cases[] = {{"reward", true}, {"closed", false}, {"openfail", false}, {"nofill", false}};
    for (const Case& c : cases) {
        Game g;
        ASSERT_TRUE(g.load("Main Menu"));  // the advert wrapper lives from the garage on
        g.request({{"do", "ads"}, {"consent", true}});
        g.seconds(1.0);
        LevelRun run(g);
        ASSERT_TRUE(run.start(6));
        // With nothing to spend, the card can open through the advert alone, and a balance still
        // at 0 afterwards shows that no price was charged.
        g.prefs->setInt("Currency", 0);
        if (std::string(c.next) == "nofill") {
            // Use up the loaded advert; the next load finds none.
            g.request({{"do", "ads"}, {"next", "closed"}});
            // The callback is empty, so this advert gives the level nothing. The order matters:
            // "nofill" is set while the advert is still up, so that it is in force when closing it
            // leads to the next load.
            AdManager::instance->ShowRewardedAds([] {});
            g.request({{"do", "ads"}, {"next", "nofill"}});
            g.frames(1);
            g.request({{"do", "ads"}, {"close", true}});
            g.seconds(2.0);
        } else {
            g.request({{"do", "ads"}, {"next", c.next}});
        }
        ASSERT_TRUE(tap(g, "Level HUD/Hint"));
        g.seconds(0.5);
        ASSERT_EQ(Time::timeScale(), 0.0f);
        ASSERT_TRUE(tap(g, "Level HUD/Hint Panel/Window/Watch Ad"));
        g.seconds(3.0);
        g.request({{"do", "ads"}, {"close", true}});
        g.frames(2);
        EXPECT_EQ(run.goal->hintRect[0]->localScale().y > 0.99f, c.opens) << c.next;
        // Without a reward the card stays collapsed and time stays stopped.
        EXPECT_EQ(Time::timeScale(), c.opens ? 1.0f : 0.0f) << c.next;
        EXPECT_EQ(g.currency(), 0) << "an advert costs nothing";
        // The index was saved when the hint was taken, before the advert was asked for, so it is 1
        // whatever the outcome.
        EXPECT_EQ(g.prefs->getInt("Level6Hint", 0), 1) << c.next;
    }
}

}  // namespace
}  // namespace sk::test
