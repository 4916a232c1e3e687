// "Drift"'s HUD notice: a line that fades in and out after the player switches the control scheme or repairs the
// car, and says nothing at the start of the scene.
#include "ArenaFixture.h"
#include "engine/ui/Text.h"
#include "game/play/HudNotice.h"
#include "game/play/PauseMenu.h"

namespace sk::test {
namespace {

struct Notice {
    HudNotice* notice;
    Text* text;
};

Notice noticeOf(Game& g) {
    Object* o = selectObject(*g.engine, "HUD/HUD Canvas/Notice");
    EXPECT_TRUE(o);
    auto* n = o ? o->getComponent<HudNotice>() : nullptr;
    EXPECT_TRUE(n);
    return {n, o ? selectObject(*g.engine, "HUD/HUD Canvas/Notice/Text")->getComponent<Text>() : nullptr};
}

TEST(HudNotice, SchemeSwitchesAndRepairsShowALineThatFadesAway) {
    Game g;
    ASSERT_TRUE(g.load("Drift"));
    g.seconds(1.25);
    Notice n = noticeOf(g);
    ASSERT_TRUE(n.notice && n.text);
    EXPECT_EQ(n.notice->opacity(), 0.0f) << "the scheme the scene starts in is no switch";
    EXPECT_EQ(n.text->color.a, 0.0f);

    const struct {
        const char* why;
        nlohmann::json request;  // what the player does
        const char* line;
    } rows[] = {
        {"the K key", {{"do", "key"}, {"key", "K"}, {"action", "tap"}}, "SCHEME SWITCHED: KEYS"},
        {"the HUD's wrench", {{"do", "pointer"}, {"object", "HUD/HUD Canvas/Buttons/Repair"}, {"action", "click"}}, "CAR REPAIRED"},
        {"the R key", {{"do", "key"}, {"key", "R"}, {"action", "tap"}}, "CAR REPAIRED"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ASSERT_TRUE(g.request(r.request)["ok"].get<bool>());
        g.frames(2);
        EXPECT_EQ(n.text->text, r.line);
        EXPECT_GT(n.text->color.a, 0.0f);
        EXPECT_LT(n.text->color.a, 1.0f) << "it fades in";
        g.seconds(0.5);
        EXPECT_EQ(n.text->color.a, 1.0f);
        g.seconds(1.2);
        EXPECT_EQ(n.text->color.a, 0.0f) << "gone 1.5 s after it came";
        EXPECT_EQ(n.notice->opacity(), 0.0f);
    }
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

// The pause window's TILT button switches the scheme and resumes in one press; the notice comes with it. A notice
// shown while paused still fades, since the pause stops game time only.
TEST(HudNotice, ThePauseWindowsSchemeButtonsAndAPausedNotice) {
    Game g;
    ASSERT_TRUE(g.load("Drift"));
    g.seconds(1.25);
    Notice n = noticeOf(g);
    ASSERT_TRUE(n.notice && n.text);
    auto* pause = selectObject(*g.engine, "@PauseMenu")->getComponent<PauseMenu>();
    pause->Pause();
    g.frames(1);
    EXPECT_TRUE(g.click("HUD/Pause Canvas/Pause Panel/Window/Tilt Controls").value("clicked", false));
    g.frames(2);
    EXPECT_EQ(n.text->text, "SCHEME SWITCHED: TILT");
    g.seconds(2);
    pause->Pause();
    g.frames(1);
    n.notice->Show("HELLO");
    g.seconds(2);
    EXPECT_EQ(n.text->color.a, 0.0f) << "faded while paused";
    EXPECT_FALSE(g.loggedProblem()) << g.problems();
}

}  // namespace
}  // namespace sk::test
