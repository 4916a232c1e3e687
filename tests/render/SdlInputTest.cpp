// SDL events into Input: what a frame sees when presses, clicks and touches are quicker than a frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace sk::test {
namespace {

// The helpers feed hand-made events and nothing is checked until frame() has passed them on. Input
// and SdlInput are both static, so they are cleared before and after each test, or a held key or
// finger would leak into the next one.
struct SdlInputTest : ::testing::Test {
    SdlInputTest() {
        Input::reset();
        SdlInput::close();
        SdlInput::setSurface({640, 360}, {1280, 720});  // a high-DPI window: two pixels per point
    }
    ~SdlInputTest() override {
        SdlInput::close();
        Input::reset();
    }
    // The event is zeroed first, so the fields a helper does not set have a known value.
    static void key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        SdlInput::feed(e);
    }
    // Positions are in window points with y growing downwards, as SDL gives them, not in the
    // pixels that Input reports.
    static void mouseButton(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SdlInput::feed(e);
    }
    static void mouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SdlInput::feed(e);
    }
    // SDL gives finger positions as fractions of the window, so these are scaled by the surface
    // size and not by the pixel density.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SdlInput::feed(e);
    }
    // One frame: the events so far reach Input.
    static void frame() {
        // This has to come before beginFrame: it hands over the gathered events, and beginFrame
        // then makes them the state that the checks read. The fixed step also drives the easing of
        // the keyboard tilt.
        SdlInput::endOfEvents(1.0f / 60.0f);
        Input::beginFrame();
    }
};

TEST_F(SdlInputTest, AKeyTappedWithinOneFrameIsDownForThatFrame) {
    key(SDLK_k, true);
    // Press and release arrive in the same frame. The release is held back, so the next frame,
    // which gets no events at all, is the one that sees the key go up.
    key(SDLK_k, false);
    frame();
    EXPECT_TRUE(Input::getKeyDown("K"));
    EXPECT_TRUE(Input::getKey("K"));
    frame();
    EXPECT_FALSE(Input::getKey("K"));
    EXPECT_TRUE(Input::getKeyUp("K"));

    key(SDLK_AC_BACK, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown("Escape")) << "Android's back key is the back key";
    key(SDLK_AC_BACK, false);
    key(SDLK_LSHIFT, true);
    frame();
    EXPECT_TRUE(Input::getKey("Left Shift"));
    EXPECT_FALSE(Input::getKey("Escape"));
}

TEST_F(SdlInputTest, TheMouseIsThePointerAndTheFirstFinger) {
    // (100, 60) in points is (200, 120) in pixels from the top. With a height of 720 the y from
    // the bottom is 720 - 120 = 600.
    mouseMove(100, 60);
    frame();
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_EQ(Input::mousePosition(), glm::vec2(200, 600)) << "pixels, from the lower left";
    EXPECT_EQ(Input::touchCount(), 0u);

    mouseButton(true, 100, 60);
    frame();
    ASSERT_EQ(Input::touchCount(), 1u);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    mouseMove(110, 60);
    // From (100, 60) to (120, 50) is 20 points right and 10 up, so 40 and 20 pixels. Keeping only
    // the last move would give 20 and 20.
    mouseMove(120, 50);
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touch(0).deltaPosition, glm::vec2(40, 20)) << "both moves of the frame add up";
    mouseButton(false, 120, 50);
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    // An ended touch is reported for one frame and is gone in the next.
    frame();
    EXPECT_EQ(Input::touchCount(), 0u);
}

TEST_F(SdlInputTest, AClickQuickerThanAFrameBeginsThenEnds) {
    mouseButton(true, 10, 10);
    // Both halves of the click come before the frame, yet they are spread over two, so code that
    // polls once per frame sees a beginning and an end.
    mouseButton(false, 10, 10);
    frame();
    ASSERT_EQ(Input::touchCount(), 1u);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    frame();
    ASSERT_EQ(Input::touchCount(), 1u);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    frame();
    EXPECT_EQ(Input::touchCount(), 0u);
    EXPECT_FALSE(Input::getMouseButton(0));
}

TEST_F(SdlInputTest, FingersTakeTheLowestFreeId) {
    // SDL's own ids can be any number, so they are mapped to small ones from 0. The second finger
    // is at 0.75 * 1280 = 960 and 0.5 * 720 = 360.
    finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 502, 0.75f, 0.5f);
    frame();
    ASSERT_EQ(Input::touchCount(), 2u);
    EXPECT_EQ(Input::touch(0).fingerId, 0);
    EXPECT_EQ(Input::touch(1).fingerId, 1);
    EXPECT_EQ(Input::touch(1).position, glm::vec2(960, 360));
    finger(SDL_FINGERUP, 501, 0.25f, 0.5f);
    // The first frame reports the lifted finger as ended and the second drops it, which leaves id
    // 0 free. The other finger keeps id 1 throughout.
    frame();
    frame();
    finger(SDL_FINGERDOWN, 503, 0.5f, 0.1f);
    frame();
    ASSERT_EQ(Input::touchCount(), 2u);
    EXPECT_EQ(Input::touch(0).fingerId, 0) << "the freed id is taken again";
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::touch(1).phase, TouchPhase::Stationary);
}

TEST_F(SdlInputTest, KeysTiltADesktopWithoutAnAccelerometer) {
    // The keys stand in for a missing sensor, so the rest of the test means nothing if there is
    // one.
    ASSERT_FALSE(SdlInput::hasAccelerometer());
    key(SDLK_e, true);
    // Sixty frames of 1/60 s make one second, long enough for the tilt to settle at its end value.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(Input::acceleration().x, 1.0f, 1e-5f) << "held: full tilt to the right";
    key(SDLK_e, false);
    // The target swings from +1 to -1 within one frame, but x must still be above 0.9 after it.
    key(SDLK_q, true);
    frame();
    EXPECT_GT(Input::acceleration().x, 0.9f) << "eases over, not a jump";
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(Input::acceleration().x, -1.0f, 1e-5f);
    key(SDLK_q, false);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(Input::acceleration().x, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(Input::acceleration()), 1.0f, 1e-5f) << "one g, as a device at rest reads";

    // Left alone, the stand-in does not overwrite a tilt set by someone else (the scripted driver).
    Input::setAcceleration({0.3f, 0.0f, -0.95f});
    // No tilt key is down and the tilt has already settled at zero, so this frame must leave the
    // value as it was set.
    frame();
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.3f);
}

}  // namespace
}  // namespace sk::test
