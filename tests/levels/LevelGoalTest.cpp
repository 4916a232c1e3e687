// The level goal on a real level: the reward paid once per completion (bigger the first time, in any run), only
// for the player's car, the label counting up in scaled time with halves to even, the goal turning, the buy button
// following the balance, and the level progress the complete panel writes.
#include "LevelFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/io/Prefab.h"

namespace sk::test {
namespace {

struct LevelGoal : ::testing::Test {
    Game g;
    // Declared after g because members are built in order and run keeps a reference to g.
    LevelRun run{g};
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the goal,
    // car and body without checking them again.
    void SetUp() override { ASSERT_TRUE(run.start(1)) << g.problems(); }
    // A failed ASSERT in here ends only this helper, not the test that called it.
    void complete() {
        run.putShortOfGoal();
        ASSERT_TRUE(run.waitCompleted()) << "the car reached the goal";
    }
};

TEST_F(LevelGoal, TheFirstCompletionPaysTheBigRewardAndEveryLaterOneTheSmall) {
    // A balance other than zero shows that the reward is added and not stored over it: 100 + 5000
    // = 5100, and 5100 + 2000 = 7100 after the retry.
    g.prefs->setInt("Currency", 100);
    complete();
    EXPECT_EQ(g.currency(), 5100);
    EXPECT_EQ(run.goal->reward, 5000);
    EXPECT_EQ(g.prefs->getInt("Level1Completed", 0), 1);
    EXPECT_TRUE(run.panel()->activeSelf());
    g.frames(2);
    EXPECT_FALSE(g.engine->findObject("Goal/Beacon")) << "the marker is gone";

    // Again in the same run, through the panel's Retry.
    g.seconds(0.5);  // the panel grows open
    ASSERT_TRUE(tap(g, "Level HUD/Level Complete/Window/Retry"));
    g.frames(2);
    // Retry loads the scene afresh, so the car, body and goal found before belong to the old one
    // and have to be looked up again.
    ASSERT_TRUE(run.bind());
    ASSERT_FALSE(run.goal->completed()) << "a fresh scene";
    g.frames(1);
    complete();
    EXPECT_EQ(g.currency(), 7100);
    EXPECT_EQ(run.goal->reward, 2000);
}

TEST(LevelGoalLaterRun, ALevelCompletedInAnEarlierRunPaysTheSmallReward) {
    Game g;
    g.prefs->setInt("Level1Completed", 1);  // what the earlier run left in the store
    LevelRun run(g);
    ASSERT_TRUE(run.start(1));
    run.putShortOfGoal();
    ASSERT_TRUE(run.waitCompleted());
    // The store held no currency, so the balance is the small reward alone.
    EXPECT_EQ(g.currency(), 2000);
}

TEST_F(LevelGoal, OnlyThePlayersCarCompletesItAndOnlyOnce) {
    // A crate shoved into the goal is not the player.
    Object* crate = instantiate(*Assets::require<Prefab>("crate"), run.goal->object().transform().position() + glm::vec3(0, 1.5f, 0),
                                glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(crate);
    // Gives the crate a second to fall from 1.5 above the goal's position and settle there.
    g.seconds(1.0);
    EXPECT_FALSE(run.goal->completed());
    EXPECT_FALSE(run.panel()->activeSelf());
    EXPECT_EQ(g.currency(), 0);
    EXPECT_FALSE(g.prefs->hasKey("Level1Completed"));

    complete();
    const int paid = g.currency();
    ASSERT_EQ(paid, 5000);
    // Out of the goal and in again.
    run.body->teleport(run.goal->object().transform().position() + glm::vec3(0, 0.1f, -15), glm::quat(1, 0, 0, 0));
    g.frames(4);
    run.putShortOfGoal();
    // A fixed time, because waitCompleted returns at once for a goal that has already completed.
    g.seconds(2.0);
    EXPECT_EQ(g.currency(), paid) << "a second entry pays nothing";
    // Had the second entry counted as a completion, the reward would now be the small one, 2000.
    EXPECT_EQ(run.goal->reward, 5000);
}

TEST_F(LevelGoal, TheLabelCounts25AFrameAtSixtyFramesASecondTo5000WithItsSound) {
    complete();
    // The completion frame counted its first step already.
    float last = run.goal->rewardFloat;
    // Exact comparison is fine here, as multiples of 25 up to 5000 have no rounding error in a
    // float.
    ASSERT_EQ(last, 25.0f);
    EXPECT_TRUE(run.goal->scoreSoundPlaying());
    // Starts at 1 for the step taken in the completion frame, so 5000 / 25 gives 200 in all.
    int frames = 1, sounding = 0;
    // The cap of 400 ends the loop if the count never arrives.
    while (run.goal->rewardFloat < 5000.0f && frames < 400) {
        g.frames(1);
        ++frames;
        ASSERT_EQ(run.goal->rewardFloat - last, 25.0f) << "frame " << frames;
        last = run.goal->rewardFloat;
        if (run.goal->scoreSoundPlaying()) ++sounding;
    }
    EXPECT_EQ(frames, 200);
    // Fewer than the 199 frames looked at, which leaves room for short gaps between one playing
    // and the next.
    EXPECT_GT(sounding, 180) << "the ticks are played again whenever they run out";
    EXPECT_EQ(run.goal->rewardText->text, "5000");
    // One frame more must neither carry the count past 5000 nor keep the sound going.
    g.frames(1);
    EXPECT_EQ(run.goal->rewardFloat, 5000.0f);
    EXPECT_FALSE(run.goal->scoreSoundPlaying()) << "the count is done";
}

TEST_F(LevelGoal, TheCountStepRoundsHalvesToEven) {
    complete();
    struct Case {
        double frame;
        float step;
        const char* why;
    };
    // The unrounded step is 1500 times the frame's length: 1/3000 s gives 0.5, 1/1000 s gives 1.5,
    // 1/600 s gives 2.5 and 1/30 s gives 50. Rounding halves up would turn the first into 1 and
    // the third into 3.
    const Case cases[] = {
        {1.0 / 3000.0, 0.0f, "0.5 rounds down to 0"},
        {1.0 / 1000.0, 2.0f, "1.5 rounds up to 2"},
        {1.0 / 600.0, 2.0f, "2.5 rounds down to 2"},
        {1.0 / 30.0, 50.0f, "a whole step is kept"},
    };
    for (const Case& c : cases) {
        // Set back for each case, so that the step is measured from a known value well below the
        // end of the count.
        run.goal->rewardFloat = 100.0f;
        g.engine->runFrame(c.frame);
        EXPECT_EQ(run.goal->rewardFloat, 100.0f + c.step) << c.why;
    }
}

TEST_F(LevelGoal, TheGoalTurnsAndTheLabelCountsOnlyWhileTimeRuns) {
    Object& goal = run.goal->object();
    const float yaw0 = yawOf(goal.transform().rotation());
    g.frames(30);
    // 30 frames are half a second, so 15 degrees. The remainder keeps a turn across the half
    // circle right: from 179 to -166 is -345, which comes out as 15.
    EXPECT_NEAR(std::remainder(yawOf(goal.transform().rotation()) - yaw0, 360.0f), 15.0f, 0.05f) << "30 degrees a second";

    complete();
    g.frames(10);
    Time::setTimeScale(0.0f);
    // The readings are taken after one frame at scale 0, so that they hold the stopped state.
    g.frames(1);
    const float counted = run.goal->rewardFloat;
    const glm::quat still = goal.transform().rotation();
    g.frames(60);
    EXPECT_EQ(run.goal->rewardFloat, counted);
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_GT(std::abs(glm::dot(still, goal.transform().rotation())), 0.99999f);
    // Shows that the count stood still because time did, and not because it had reached its end.
    EXPECT_LT(counted, 5000.0f);
    Time::setTimeScale(1.0f);
    g.frames(1);
    EXPECT_GT(run.goal->rewardFloat, counted);
}

TEST_F(LevelGoal, TheBuyButtonFollowsTheBalanceInTheFrameItCrossesThePrice) {
    // The balances below are chosen around this price, 499 and 500 being its two sides.
    ASSERT_EQ(run.goal->hintPrice, 500);
    const struct {
        int balance;
        bool open;
    } steps[] = {{0, false}, {499, false}, {500, true}, {2000, true}, {499, false}, {-5, false}};
    for (const auto& s : steps) {
        g.prefs->setInt("Currency", s.balance);
        g.frames(1);
        EXPECT_EQ(run.buyButton().interactable, s.open) << "balance " << s.balance;
    }
}

TEST_F(LevelGoal, TheCompletePanelRaisesTheProgressAndPullsTheHandbrake) {
    const int b = g.engine->activeScene().buildIndex();
    ASSERT_GE(b, 1);
    complete();
    g.frames(1);
    EXPECT_EQ(g.prefs->getInt("Level", 0), b - 1);
    EXPECT_EQ(run.panel()->getComponent<LevelUnlock>()->currentLevelValue(), b);
    EXPECT_EQ(run.car->getComponent<InputManager>()->Brake, 1.0f);
    // The panel opens over time, so its height is checked only after half a second.
    g.seconds(0.5);
    EXPECT_NEAR(run.panel()->transform().localScale().y, 1.0f, 1e-4f) << "grown open";
}

// The progress table, by the active scene's position in the scene list.
TEST(LevelProgress, OnlyEverRisesToThePositionBeforeTheFinishedLevel) {
    struct Case {
        int stored;  // -1: absent
        int position;
        int expected;
    };
    // The expected value is the larger of the stored one and position - 1: with 3 stored, position
    // 4 gives 3 and changes nothing, position 5 gives 4, and 12 stays 12 at position 4.
    const Case cases[] = {{-1, 3, 2}, {-1, 7, 6}, {3, 3, 3}, {3, 4, 3}, {3, 5, 4}, {12, 4, 12}};
    for (const Case& c : cases) {
        Game g;
        // Leaves the key out of the store for -1, so that a first run is covered too.
        if (c.stored >= 0) g.prefs->setInt("Level", c.stored);
        g.engine->setActiveScene(std::make_unique<Scene>("Level", c.position));
        Object* im = g.engine->createObject("Car");
        im->addComponent<InputManager>();
        Object* panel = g.engine->createObject("Panel");
        // Kept inactive until the component is on it. Activating it then does the work at once, as
        // the results are checked without running a frame, so the car with its InputManager has to
        // exist before that.
        panel->setActive(false);
        panel->addComponent<LevelUnlock>();
        panel->setActive(true);
        EXPECT_EQ(g.prefs->getInt("Level", 0), c.expected) << "stored " << c.stored << ", position " << c.position;
        EXPECT_EQ(im->getComponent<InputManager>()->Brake, 1.0f);
    }
}

}  // namespace
}  // namespace sk::test
