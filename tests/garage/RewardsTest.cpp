// The one-off rewards and the rate prompt: the welcome gift, share and its reward, and the dialog's states.
#include "GarageFixture.h"
#include "game/garage/RewardPlayer.h"
#include "game/garage/Share.h"

namespace sk::test {
namespace {

// Includes a Manager because an open welcome panel has to hold back its quit panel.
struct WelcomeTest : GarageFixture {
    RewardPlayer* reward = nullptr;
    Manager* menu = nullptr;
    void build() {
        Object* m = engine.createObject("Menu");
        menu = m->addComponent<Manager>();
        menu->checkActive = object("Main Panel");
        menu->QuitConfirm = object("Quit");
        menu->quitRectAnime = menu->QuitConfirm->getComponent<RectTransform>();
        menu->mat = material();
        Object* o = engine.createObject("Welcome");
        reward = o->addComponent<RewardPlayer>();
        // The panel starts at height 0, so height() reads 0 until the opening tween runs.
        reward->welcomerect = panel("Welcome Panel");
        frames(1);
    }
    float height() const { return reward->welcomerect->localScale().y; }
};

// The panel is flat after 54 frames and fully open after 84. Claiming twice still pays 1000 once,
// and the stored welcomePref keeps the panel closed at the next visit.
TEST_F(WelcomeTest, TheWelcomePanelOpensAfterASecondAndPaysOnce) {
    build();
    seconds(0.9);
    EXPECT_EQ(height(), 0.0f);
    seconds(0.5);
    EXPECT_EQ(height(), 1.0f);
    Input::tapKey("Escape");
    frames(1);
    EXPECT_FALSE(menu->QuitPanel) << "the back key waits for the panel";
    reward->WelcomeReward();
    reward->WelcomeReward();
    EXPECT_EQ(balance(), 1000);
    EXPECT_EQ(prefs->getInt("welcomePref"), 1);
    seconds(0.4);
    EXPECT_EQ(height(), 0.0f);
    // Both objects are removed to imitate leaving the garage; the store stays, so welcomePref is
    // still 1 for the rebuilt scene.
    Object::destroy(&reward->object());
    Object::destroy(&menu->object());
    frames(1);
    build();
    seconds(2);
    EXPECT_EQ(height(), 0.0f) << "never again";
}

// Stages repeated visits to the share screen, with the placement and the button state reset by
// each build and only the store carried over.
struct ShareTest : GarageFixture {
    Share* share = nullptr;
    void build() {
        Object* o = engine.createObject("Share");
        share = o->addComponent<Share>();
        share->mutePlacement = object("Mute Button")->getComponent<RectTransform>();
        share->mutePlacement->anchoredPosition = {60, -40};
        Button* b = button("Reward Button");
        b->interactable = false;
        // Becomes child 1, behind the label that button() adds; the test looks it up by that
        // index.
        object("Lock", &b->object());
        share->rewardbtn = b;
        share->Sharedpopup = object("Share Popup");
        frames(1);
    }
    void restart() {
        // These are separate root objects, so destroying the share object alone would leave the
        // other three behind.
        for (Object* o : {&share->object(), &share->rewardbtn->object(), share->Sharedpopup.get(), &share->mutePlacement->object()})
            Object::destroy(o);
        frames(1);
        build();
    }
};

// Sharing stores the fact at once, but the reward button is only enabled when the next visit
// starts. Claiming twice pays 1000 in total.
TEST_F(ShareTest, SharingEnablesTheRewardAtTheNextVisitAndItPaysOnce) {
    build();
    EXPECT_FALSE(share->rewardbtn->interactable);
    share->ShareGame();
    // The clipboard text ends with the store address that the fixture set.
    EXPECT_EQ(ShareSheet::clipboard(), "Let's Ride! Till We Burn The Tires!!! https://skidline.game/store");
    EXPECT_EQ(prefs->getInt("shared"), 1);
    EXPECT_FALSE(share->rewardbtn->interactable) << "not in the same visit";
    restart();
    EXPECT_TRUE(share->rewardbtn->interactable);
    EXPECT_FALSE(share->rewardbtn->object().child(1)->activeSelf());
    share->SharedReward();
    share->SharedReward();
    EXPECT_EQ(balance(), 1000);
    EXPECT_FALSE(share->Sharedpopup->activeSelf());
    restart();
    EXPECT_FALSE(share->Sharedpopup->activeSelf());
    // The build put the placement back at x 60, so the 180 is set by the visit itself once the
    // reward has been claimed.
    EXPECT_EQ(share->mutePlacement->anchoredPosition, glm::vec2(180, -40));
}

// Each visit replaces the dialog object, while the store and the static RateUsboolcheck carry over
// from one visit to the next.
struct DialogTest : GarageFixture {
    DialogPanel* dialog = nullptr;
    void visit() {
        if (dialog) Object::destroy(&dialog->object());
        frames(1);
        Object* o = object("Rate Dialog");
        // Starts flat, so reaching full height proves that the dialog opened in this visit.
        o->transform().setLocalScale({1, 0, 1});
        dialog = o->addComponent<DialogPanel>();
        dialog->rectTransform = o->getComponent<RectTransform>();
        dialog->nameString = "rateDialog";
        frames(1);
    }
    bool dropsIn() {
        // 102 frames, long enough for the dialog to open fully if it is going to.
        seconds(1.7);
        return dialog->rectTransform->localScale().y == 1.0f;
    }
};

// The dialog shows for state 0 and stays away for 1 and 2. Leaving for a play scene turns 1 back
// into 0, while 2 lasts unless the opt-out was taken back.
TEST_F(DialogTest, TheStateTableHolds) {
    struct Case {
        const char* what;
        std::function<void(DialogPanel&)> act;
        int stateAfterAct;
        int stateAfterLeaving;
        bool showsOnReturn;
    };
    // In the fourth row the second toggle leaves the stored 2 alone; the change of mind only
    // reaches the store on leaving, as 0.
    const Case cases[] = {
        {"ok", [](DialogPanel& d) { d.OkButton(); }, 1, 0, true},
        {"do not show", [](DialogPanel& d) { d.DontShowAgain(); }, 1, 0, true},
        {"opt out", [](DialogPanel& d) { d.RateUsBoolCheck(); }, 2, 2, false},
        {"opt out and back in", [](DialogPanel& d) { d.RateUsBoolCheck(); d.RateUsBoolCheck(); }, 2, 0, true},
        {"rate", [](DialogPanel& d) { d.RateUs(); }, 2, 2, false},
    };
    for (const Case& c : cases) {
        // Each case gets an empty store and a cleared static flag, so no state leaks from the row
        // before. The link requests are not cleared, which lets the check after the loop count
        // them across all rows.
        prefs = Prefs::open(":memory:");
        Prefs::setCurrent(prefs.get());
        DialogPanel::RateUsboolcheck = false;
        visit();
        EXPECT_TRUE(dropsIn()) << c.what << ": the key is absent, indexref 0";
        c.act(*dialog);
        EXPECT_EQ(prefs->getInt("rateDialog"), c.stateAfterAct) << c.what;
        dialog->RateUsPanelShow();  // the garage leaves for a play scene
        EXPECT_EQ(prefs->getInt("rateDialog"), c.stateAfterLeaving) << c.what;
        visit();
        EXPECT_EQ(dropsIn(), c.showsOnReturn) << c.what;
    }
    EXPECT_EQ(Links::requests().size(), 1u) << "only rating opened the store page";
    EXPECT_EQ(Links::requests()[0].url, "https://skidline.game/store");
}

TEST_F(DialogTest, ADismissalHoldsWithinTheVisit) {
    visit();
    dialog->DontShowAgain();
    // Returns without calling RateUsPanelShow, so nothing has reset the stored 1.
    visit();
    EXPECT_FALSE(dropsIn()) << "state 1 until the player next leaves for a play scene";
}

}  // namespace
}  // namespace sk::test
