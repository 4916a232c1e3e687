// The ten levels from an empty store, through the garage's level select: only level 1 open at first; each level
// reached from its button, completed with the car put down short of its goal, paid once, and the next one open in
// the garage afterwards. Positions come from the scene list, so the test holds wherever the levels stand in it.
#include "LevelFixture.h"

namespace sk::test {
namespace {

constexpr int kLevels = 10;

// The garage's level select, opened as its Levels button does.
LevelSelection* levelSelect(Game& g) {
    Object* panel = g.engine->findObject("UI/Safe Area/Level Panel");
    if (!panel) return nullptr;
    panel->setActive(true);
    g.frames(1);
    return panel->getComponent<LevelSelection>();
}

std::vector<bool> openButtons(Game& g) {
    std::vector<bool> v;
    auto* sel = levelSelect(g);
    if (!sel) return v;
    for (const Ref<Button>& b : sel->LevelButton) v.push_back(b->interactable);
    return v;
}

// Scenes load beside the frames: the driver's wait runs frames until the scene is in.
bool runUntilScene(Game& g, const std::string& name) {
    g.request({{"do", "until"}, {"scene", name}, {"seconds", 20}});
    return g.engine->activeScene().name() == name;
}

TEST(LevelChain, FromAnEmptyStoreEachFinishedLevelOpensTheNext) {
    Game g;
    for (int n = 1; n <= kLevels; ++n) {
        const int position = g.engine->buildIndexOf(levelName(n));
        ASSERT_GT(position, 0) << levelName(n) << " is in the scene list";
        ASSERT_EQ(position, n + 2) << "finishing level n stores n + 1, the count of open buttons";

        ASSERT_TRUE(g.load("Main Menu"));
        g.frames(2);
        const std::vector<bool> open = openButtons(g);
        ASSERT_EQ(open.size(), static_cast<std::size_t>(kLevels));
        for (int k = 1; k <= kLevels; ++k) EXPECT_EQ(open[k - 1], k <= n) << "button " << k << " before level " << n;

        ASSERT_TRUE(levelSelect(g)->LevelButton[n - 1]->click());
        ASSERT_TRUE(runUntilScene(g, levelName(n))) << "the button loads its level";
        g.frames(2);
        LevelRun run(g);
        ASSERT_TRUE(run.bind());
        const int before = g.currency();
        run.putShortOfGoal();
        ASSERT_TRUE(run.waitCompleted()) << levelName(n);
        g.seconds(1.0);
        EXPECT_EQ(g.currency(), before + 5000) << levelName(n) << " pays once";
        EXPECT_EQ(g.prefs->getInt("Level", 0), position - 1);
        EXPECT_EQ(g.prefs->getInt("Level" + std::to_string(n) + "Completed", 0), 1);
        EXPECT_FALSE(g.loggedProblem()) << levelName(n) << "\n" << g.problems();
    }
    ASSERT_TRUE(g.load("Main Menu"));
    g.frames(2);
    EXPECT_EQ(openButtons(g), std::vector<bool>(kLevels, true));
}

TEST(LevelChain, NextLoadsTheFollowingLevelAndTheLastGoesBackToTheGarage) {
    const struct {
        int level;
        const char* next;
    } cases[] = {{4, "Level 5"}, {kLevels, "Main Menu"}};
    for (const auto& c : cases) {
        Game g;
        LevelRun run(g);
        ASSERT_TRUE(run.start(c.level));
        run.putShortOfGoal();
        ASSERT_TRUE(run.waitCompleted());
        g.seconds(0.5);
        ASSERT_TRUE(tap(g, "Level HUD/Level Complete/Window/Next"));
        EXPECT_TRUE(runUntilScene(g, c.next));
    }
}

}  // namespace
}  // namespace sk::test
