// PauseMenu: Playing <-> Paused by buttons and the back key; time, sounds and physics held and given back; the
// loading cover; leaving for the garage and restarting the scene.
#include "PauseFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/io/FileSceneSource.h"

namespace sk::test {
namespace {

using PauseMenuTest = PauseFixture;

// Three sounds start in different states, one playing, one already paused and one stopped, so the
// test can tell what the menu itself held from what was silent before it; only the first may play
// after Resume.
TEST_F(PauseMenuTest, PauseHoldsTimeSoundAndPhysicsAndResumeGivesThemBack) {
    PauseMenu& pm = pauseMenu();
    AudioSource* music = loopingSound("Music");
    AudioSource* held = loopingSound("Held By Itself");
    held->pause();
    AudioSource* stopped = loopingSound("Stopped");
    stopped->stop();
    Object* ball = fallingBall();
    // Ten frames get the ball falling and the music moving, so the freeze checks below compare
    // values that would otherwise change.
    frames(10);

    pm.Pause();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(PauseMenu::gameIsPaused);
    EXPECT_TRUE(music->isPaused());
    EXPECT_TRUE(PauseMenu::audioSource->isPlaying()) << "the click is heard over the held scene";

    // Both are read after Pause and compared exactly, since a single physics step or a little more
    // sound would alter them.
    const float musicAt = music->time();
    const float ballAt = ball->transform().position().y;
    frames(30);
    EXPECT_EQ(music->time(), musicAt) << "a held sound keeps its place";
    EXPECT_EQ(ball->transform().position().y, ballAt) << "no physics steps while paused";

    pm.Resume();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(PauseMenu::gameIsPaused);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->time(), musicAt) << "resumes where it stopped";
    EXPECT_TRUE(held->isPaused()) << "a sound paused by something else is not the menu's to resume";
    EXPECT_FALSE(stopped->isPlaying()) << "a stopped sound stays stopped";
    frames(5);
    EXPECT_LT(ball->transform().position().y, ballAt);
    EXPECT_GT(music->time(), musicAt);
}

TEST_F(PauseMenuTest, BackKeyTogglesAndEachToggleClicksOnce) {
    pauseMenu();
    for (bool paused : {true, false, true}) {
        SCOPED_TRACE(paused ? "to Paused" : "to Playing");
        // Three frames carry the last click past one frame length, so the bound at the end of the
        // loop fails if that sound merely ran on instead of starting over.
        frames(3);  // the click of the last toggle is well under way
        Input::tapKey("Escape");
        frames(1);
        EXPECT_EQ(PauseMenu::gameIsPaused, paused);
        EXPECT_EQ(Time::timeScale(), paused ? 0.0f : 1.0f);
        EXPECT_EQ(panel->activeSelf(), paused);
        EXPECT_TRUE(PauseMenu::audioSource->isPlaying());
        EXPECT_LE(PauseMenu::audioSource->time(), static_cast<float>(kFrame) + 1e-4f) << "the click started over this frame";
    }
}

// The window losing focus pauses as the back key does, once; coming back does not resume by itself, and a game
// already paused stays as it is.
TEST_F(PauseMenuTest, LosingTheWindowPausesAndWaitsForThePlayer) {
    pauseMenu();
    frames(2);
    Input::setFocus(false);
    frames(1);
    EXPECT_TRUE(PauseMenu::gameIsPaused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(panel->activeSelf());
    frames(5);
    Input::setFocus(true);
    frames(5);
    EXPECT_TRUE(PauseMenu::gameIsPaused) << "the player resumes, not the window";
    Input::tapKey("Escape");
    frames(1);
    EXPECT_FALSE(PauseMenu::gameIsPaused);
    // Focus goes and returns before a frame runs, so looking at the current focus alone would show
    // no change; the loss has to be remembered until the next frame.
    Input::setFocus(false);
    Input::setFocus(true);
    frames(1);
    EXPECT_TRUE(PauseMenu::gameIsPaused) << "a moment away still counts";
    Input::setFocus(false);
    frames(1);
    EXPECT_TRUE(PauseMenu::gameIsPaused) << "no toggle back while paused";
    Input::setFocus(true);
}

TEST_F(PauseMenuTest, AMutedGameStaysMutedThroughPauseAndResume) {
    PauseMenu& pm = pauseMenu();
    AudioSource* music = loopingSound("Music");
    // This flag on the listener is separate from the pause state of each source, so holding and
    // resuming the sources has to leave it as it was.
    AudioListener::setPause(true);  // the player's mute
    frames(1);
    pm.Pause();
    EXPECT_TRUE(music->isPaused()) << "held even though the mute already silences it";
    pm.Resume();
    EXPECT_FALSE(music->isPaused());
    EXPECT_TRUE(AudioListener::paused()) << "resuming play must not unmute the game";
}

TEST_F(PauseMenuTest, LoadingCoverGoesAfterOneSecondOfGameTime) {
    // At 60 frames a second, 1 + 29 frames make 0.5 s; after the pause 25 more make 55 frames, or
    // 0.92 s, and the last 10 make 65, or 1.08 s, so the one-second mark is bracketed from both
    // sides.
    PauseMenu& pm = pauseMenu();  // 1 frame
    frames(29);                    // 0.5 s
    EXPECT_TRUE(loading->activeSelf());
    pm.Pause();
    frames(120);
    EXPECT_TRUE(loading->activeSelf()) << "2 s of real time paused are no game time";
    pm.Resume();
    frames(25);  // 0.92 s of game time
    EXPECT_TRUE(loading->activeSelf());
    frames(10);  // 1.08 s
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(PauseMenuTest, LeavingForTheGarageLoadsItWithTimeRunning) {
    engine.setSceneSource(std::make_unique<FileSceneSource>());
    PauseMenu& pm = pauseMenu();
    // 71 frames are about 1.18 s, past the cover's second, so its being up after LoadMenu can only
    // be LoadMenu's doing.
    frames(70);
    ASSERT_FALSE(loading->activeSelf());
    pm.Pause();
    pm.LoadMenu();
    // Read before a frame runs: the time scale is static and would carry over into the next scene,
    // so LoadMenu has to put it back itself.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(PauseMenu::gameIsPaused);
    EXPECT_TRUE(loading->activeSelf()) << "the cover stays up until the garage replaces the scene";
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu");
    EXPECT_TRUE(engine.findObject("Garage"));
    EXPECT_FALSE(engine.findObject("Pause Menu"));
}

TEST_F(PauseMenuTest, RestartReloadsTheSceneWithTimeRunning) {
    engine.setSceneSource(std::make_unique<FileSceneSource>());
    ASSERT_TRUE(engine.loadSceneNow("Demo"));
    PauseMenu& pm = pauseMenu();
    // The scene's file does not hold this object, so its absence later shows that the scene was
    // rebuilt, while Marker, which the test never makes, comes back with the load.
    engine.createObject("Made This Run");
    pm.Pause();
    pm.ResartPosition();
    EXPECT_EQ(Time::timeScale(), 1.0f) << "Resume runs in the old scene, before the load takes effect";
    EXPECT_FALSE(PauseMenu::gameIsPaused);
    EXPECT_TRUE(engine.findObject("Made This Run")) << "the load waits for the end of the frame";
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Demo");
    EXPECT_FALSE(engine.findObject("Made This Run"));
    EXPECT_TRUE(engine.findObject("Marker"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace sk::test
